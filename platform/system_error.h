// What a failed system call tells its caller: one small set of kinds that both backends map their
// codes onto (errno on POSIX, GetLastError on Windows), so that callers decide on the kind
// alone, and the system's own code and text, kept for messages.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

enum class SystemError {
    kNone,
    kNotFound,     // no file, folder, key or library of that name (also a missing parent)
    kAccessDenied, // the caller may not do that there
    kExists,       // the name is taken
    kNotAFolder,   // a level of the path is no folder, or a folder was asked for and is none
    kLoop,         // a link where none is followed, or too many levels of links
    kNoSpace,      // the disk or a quota is full
    kTooLong,      // a path or name longer than the system takes
    kBusy,         // another process holds it (a sharing violation, a lock, a busy file)
    kInvalid,      // the system refused an argument
    kOther,
};

// The kind of a system error code of this platform.
SystemError TranslateSystemError(std::uint32_t code);

// The calling thread's last system error code (GetLastError on Windows, errno elsewhere).
std::uint32_t LastSystemErrorCode();

// The system's message text for an error code, or an empty text when the system has none.
std::string SystemErrorText(std::uint32_t code);

struct SystemFailure {
    SystemError error = SystemError::kOther;
    std::uint32_t code = 0; // the system's own code; 0 when it gave none
    std::string text;       // the system's text as it gives it, or a loader's own words
    std::string path;       // what failed, where a call goes through several paths
};

// The failure the calling thread's last system error describes.
SystemFailure LastSystemFailure();

// The failure of a system error code.
SystemFailure SystemFailureOf(std::uint32_t code);

// The failure on one line, for a trace: the text without its line end, and the code.
std::string DescribeSystemFailure(const SystemFailure& failure);

} // namespace platform
