#include "platform/system_error.h"

namespace platform {

SystemFailure SystemFailureOf(std::uint32_t code) {
    return SystemFailure{.error = TranslateSystemError(code),
                         .code = code,
                         .text = SystemErrorText(code),
                         .path = {}};
}

SystemFailure LastSystemFailure() {
    return SystemFailureOf(LastSystemErrorCode());
}

std::string DescribeSystemFailure(const SystemFailure& failure) {
    std::string line = failure.text;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    if (failure.code == 0)
        return line.empty() ? "no reason given" : line;
    const std::string code = "error code " + std::to_string(failure.code);
    return line.empty() ? code : line + " (" + code + ")";
}

} // namespace platform
