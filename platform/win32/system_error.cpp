#include "platform/system_error.h"

#include "platform/win32/wide_text.h"

#include <windows.h>

namespace platform {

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
