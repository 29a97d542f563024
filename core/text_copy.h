// The one copy of a text into a C string that the caller owns (release it with std::free).
#pragma once

#include <string_view>

char* CopyText(std::string_view text);
