#include "pack/input_file.h"

#include "pack/launcher_format.h"

#include "platform/file_status.h"
#include "platform/system_error.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

std::shared_ptr<const InputFile> InputFile::Open(const std::string& path) {
    errno = 0;
    platform::OwnedFile file = platform::OpenRegularFileForReading(path.c_str());
    const int reason = errno;
    if (!file) {
        const bool exists = platform::PathHasFileStatus(path.c_str());
        throw PackError("cannot read " + path + ": " +
                        (reason != 0 ? std::strerror(reason)
                         : exists    ? "it is no regular file"
                                     : std::strerror(ENOENT)));
    }
    const std::optional<platform::FileStamp> stamp = platform::StampOfOpenFile(file.Get());
    if (!stamp)
        throw PackError("cannot read " + path + ": " + std::strerror(errno));
    if (stamp->size >= SIZE_MAX)
        throw PackError("cannot read " + path + ": it is too large");
    return std::shared_ptr<const InputFile>(new InputFile(path, std::move(file), *stamp));
}

void InputFile::ReadAt(std::uint64_t offset, unsigned char* into, std::size_t size) const {
    if (offset > Size() || size > Size() - offset)
        FailChanged();
    while (size > 0) {
        const std::uint32_t part = size < (1u << 30) ? static_cast<std::uint32_t>(size) : 1u << 30;
        const std::int64_t count =
            platform::ReadFileAt(file_.Get(), into, part, static_cast<std::int64_t>(offset));
        if (count < 0)
            FailReading();
        if (count == 0)
            FailChanged(); // shorter than when it was opened
        into += count;
        offset += static_cast<std::uint64_t>(count);
        size -= static_cast<std::size_t>(count);
    }
}

void InputFile::RequireUnchanged() const {
    const std::optional<platform::FileStamp> now = platform::StampOfOpenFile(file_.Get());
    if (!now)
        FailReading();
    if (!(*now == stamp_))
        FailChanged();
}

void InputFile::FailChanged() const {
    throw PackError("cannot read " + path_ + ": it changed while it was read");
}

void InputFile::FailReading() const {
    std::string reason = platform::SystemErrorText(platform::LastSystemErrorCode());
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r'))
        reason.pop_back();
    throw PackError("cannot read " + path_ + ": " + reason);
}
