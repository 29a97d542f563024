#include "platform/system_error.h"

#include <cerrno>
#include <cstring>

namespace platform {

SystemError TranslateSystemError(std::uint32_t code) {
    switch (static_cast<int>(code)) {
    case 0:
        return SystemError::kNone;
    case ENOENT:
    case ENXIO: // a FIFO with no writer opened without waiting, a device that is not there
        return SystemError::kNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return SystemError::kAccessDenied;
    case EEXIST:
    case ENOTEMPTY:
        return SystemError::kExists;
    case ENOTDIR:
    case EISDIR:
        return SystemError::kNotAFolder;
    case ELOOP:
        return SystemError::kLoop;
    case ENOSPC:
    case EDQUOT:
        return SystemError::kNoSpace;
    case ENAMETOOLONG:
        return SystemError::kTooLong;
    case EBUSY:
    case ETXTBSY:
    case EAGAIN:
    case EINTR:
        return SystemError::kBusy;
    case EINVAL:
    case EBADF:
    case EFAULT:
        return SystemError::kInvalid;
    default:
        return SystemError::kOther;
    }
}

std::uint32_t LastSystemErrorCode() {
    return static_cast<std::uint32_t>(errno);
}

std::string SystemErrorText(std::uint32_t code) {
    char buffer[256];
    // GNU strerror_r returns the text, which may or may not be in buffer.
    const char* text = strerror_r(static_cast<int>(code), buffer, sizeof buffer);
    return text ? std::string(text) + "\n" : std::string();
}

} // namespace platform
