// UTF-8 text as the Windows resources store it (UTF-16).
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The UTF-16 form of a UTF-8 text, or none when the bytes are not UTF-8 (overlong forms,
// surrogates and values beyond U+10FFFF are not).
std::optional<std::u16string> Utf8ToUtf16(std::string_view text);
