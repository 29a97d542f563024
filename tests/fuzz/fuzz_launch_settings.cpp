// The LAUNCH-SETTINGS text: any bytes are read without fault, and any value written by the
// packer's formatter reads back byte for byte.
#include "formats/launch_settings.h"

#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    ReadLaunchSettings(input);

    const std::string text =
        FormatLaunchSettings({{"quiet", std::nullopt}, {"no-java-message", std::string(input)}});
    const LaunchSettingsReading reading = ReadLaunchSettings(text);
    if (!reading.ignored.empty() || !reading.settings.quiet ||
        reading.settings.noJavaMessage != input)
        std::abort();
    return 0;
}
