#include "platform/system_error.h"

#include "platform/win32/wide_text.h"

#include <windows.h>

namespace platform {

SystemError TranslateSystemError(std::uint32_t code) {
    switch (code) {
    case ERROR_SUCCESS:
        return SystemError::kNone;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_MOD_NOT_FOUND:
    case ERROR_PROC_NOT_FOUND:
        return SystemError::kNotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
    case ERROR_WRITE_PROTECT:
        return SystemError::kAccessDenied;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
    case ERROR_DIR_NOT_EMPTY:
        return SystemError::kExists;
    case ERROR_DIRECTORY:
        return SystemError::kNotAFolder;
    case ERROR_CANT_RESOLVE_FILENAME:
        return SystemError::kLoop;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return SystemError::kNoSpace;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW:
        return SystemError::kTooLong;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_BUSY:
    case ERROR_PIPE_BUSY:
        return SystemError::kBusy;
    case ERROR_INVALID_PARAMETER:
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_HANDLE:
    case ERROR_BAD_PATHNAME:
    case ERROR_BAD_EXE_FORMAT:
        return SystemError::kInvalid;
    default:
        return SystemError::kOther;
    }
}

std::uint32_t LastSystemErrorCode() {
    return GetLastError();
}

std::string SystemErrorText(std::uint32_t code) {
    wchar_t* text = nullptr;
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS |
                                      FORMAT_MESSAGE_ALLOCATE_BUFFER,
                                  nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                                  reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string result =
        (length > 0 && text) ? Narrow(std::wstring_view(text, length)) : std::string();
    if (text)
        LocalFree(text);
    return result;
}

} // namespace platform
