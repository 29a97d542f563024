#include "pack/file_io.h"

#include "pack/launcher_format.h"

#include "platform/open_file.h"
#include "platform/whole_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

std::vector<unsigned char> ReadWholeFile(const std::string& path) {
    std::FILE* file = platform::OpenFileForReading(path.c_str(), "rb");
    if (!file)
        throw PackError("cannot read " + path + ": " + std::strerror(errno));
    std::vector<unsigned char> bytes;
    if (const std::int64_t size = platform::RegularFileSize(path.c_str()); size > 0)
        bytes.reserve(static_cast<std::size_t>(size));
    unsigned char chunk[1 << 16];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    const bool failed = std::ferror(file);
    std::fclose(file);
    if (failed)
        throw PackError("cannot read " + path);
    return bytes;
}

void WriteFileAtomically(const std::string& path, const std::vector<unsigned char>& bytes,
                         const std::string& modeSource) {
    const std::string failure =
        platform::ReplaceFileWhole(path.c_str(), bytes.data(), bytes.size(), modeSource.c_str());
    if (!failure.empty())
        throw PackError("cannot write " + path + ": " + failure);
}

void RequireRegularFileOrNothing(const std::string& path) {
    if (const std::string other = platform::NonRegularFileAt(path.c_str()); !other.empty())
        throw PackError("OUTPUT " + path + " is " + other +
                        "; the packer writes a regular file or nothing");
}
