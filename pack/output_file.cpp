#include "pack/output_file.h"

#include "pack/launcher_format.h"

#include "platform/system_error.h"

OutputFile::OutputFile(const std::string& path, const std::string& modeSource) : path_(path) {
    if (const std::string failure = file_.Begin(path.c_str(), modeSource.c_str()); !failure.empty())
        throw PackError("cannot write " + path + ": " + failure);
}

void OutputFile::Commit() {
    if (const std::string failure = file_.Commit(); !failure.empty())
        throw PackError("cannot write " + path_ + ": " + failure);
}

void OutputFile::Put(const unsigned char* bytes, std::size_t size) {
    if (!file_.Append(bytes, size))
        FailWriting();
}

void OutputFile::PutAt(std::uint64_t at, const unsigned char* bytes, std::size_t size) {
    if (!file_.WriteAt(at, bytes, size))
        FailWriting();
}

bool OutputFile::PutCopyOf(const FileSpan& span) {
    const std::int64_t copied = file_.AppendCopyOf(span.file->Handle(), span.offset, span.size);
    if (copied == 0)
        return false; // not here: the bytes are read and written instead
    if (copied < 0)
        FailWriting();
    if (static_cast<std::uint64_t>(copied) != span.size)
        span.file->FailChanged();
    return true;
}

void OutputFile::FailWriting() const {
    std::string reason = platform::SystemErrorText(platform::LastSystemErrorCode());
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r'))
        reason.pop_back();
    throw PackError("cannot write " + path_ + ": " + reason);
}
