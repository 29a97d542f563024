#include "platform/ansi_text.h"

#include "platform/win32/wide_text.h"

#include <windows.h>

namespace platform {
namespace {

// WC_NO_BEST_FIT_CHARS keeps "Ω" from becoming "O" and "ü" from becoming "u"; the used-default
// flag tells whether any character had no exact form.
std::string ToAnsi(const std::wstring& wide, bool* lossless) {
    BOOL usedDefault = FALSE;
    if (wide.empty()) {
        *lossless = true;
        return {};
    }
    const int length =
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(),
                            static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0)
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(),
                            static_cast<int>(wide.size()), ansi.data(), length, nullptr,
                            &usedDefault);
    *lossless = length > 0 && !usedDefault;
    return ansi;
}

} // namespace

std::uint32_t AnsiCodePage() {
    return GetACP();
}

bool Utf8ToAnsiExactly(const std::string& utf8, std::string* ansi) {
    bool lossless = false;
    std::string converted = ToAnsi(Wide(utf8), &lossless);
    if (!lossless)
        return false;
    // A lone surrogate converts "exactly" to "?" on some systems: check by converting back.
    if (AnsiToUtf8(converted) != utf8)
        return false;
    *ansi = std::move(converted);
    return true;
}

std::string Utf8ToAnsiOrQuestionMarks(const std::string& utf8) {
    bool lossless = false;
    return ToAnsi(Wide(utf8), &lossless);
}

std::string AnsiToUtf8(const std::string& ansi) {
    if (ansi.empty())
        return {};
    const int length =
        MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
    if (length <= 0)
        return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), wide.data(), length);
    return Narrow(wide);
}

std::string ShortPathOf(const std::string& utf8Path) {
    const std::wstring path = FileCallPath(utf8Path.c_str());
    const DWORD length = GetShortPathNameW(path.c_str(), nullptr, 0);
    if (length == 0)
        return {};
    std::wstring shortPath(length, L'\0');
    const DWORD written = GetShortPathNameW(path.c_str(), shortPath.data(), length);
    if (written == 0 || written >= length)
        return {};
    shortPath.resize(written);
    // The long form was only for the call: hand back the form the caller gave.
    if (utf8Path.compare(0, 4, "\\\\?\\") != 0) {
        if (shortPath.compare(0, 8, L"\\\\?\\UNC\\") == 0)
            shortPath = L"\\\\" + shortPath.substr(8);
        else if (shortPath.compare(0, 4, L"\\\\?\\") == 0)
            shortPath.erase(0, 4);
    }
    return Narrow(shortPath);
}

} // namespace platform
