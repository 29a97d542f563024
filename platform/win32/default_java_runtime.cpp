#include "platform/default_java_runtime.h"

namespace platform {

std::optional<DefaultJavaRuntime> FindDefaultJavaRuntime() {
    return std::nullopt;
}

} // namespace platform
