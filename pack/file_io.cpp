#include "pack/file_io.h"

#include "pack/launcher_format.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::vector<unsigned char> ReadWholeFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        throw PackError("cannot read " + path + ": " + std::strerror(errno));
    std::vector<unsigned char> bytes;
    struct stat info;
    if (fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode))
        bytes.reserve(static_cast<std::size_t>(info.st_size));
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
    struct stat source;
    mode_t mode = 0755;
    if (stat(modeSource.c_str(), &source) == 0)
        mode = source.st_mode & 07777;
    std::string temporary = path + ".partial-XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0)
        throw PackError("cannot write beside " + path + ": " + std::strerror(errno));
    std::size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    const bool ok = written == bytes.size() && fchmod(fd, mode) == 0 && fsync(fd) == 0;
    const int saved = errno;
    close(fd);
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
        const int reason = ok ? errno : saved;
        unlink(temporary.c_str());
        throw PackError("cannot write " + path + ": " + std::strerror(reason));
    }
}
