#include "runtime/library_bitness.h"

#include "core/build_variant.h"
#include "platform/file_bytes.h"
#include "platform/launcher_builds.h"

#include <cstdint>

namespace {

constexpr std::size_t kFileStartSize = 64; // the DOS header and the ELF identification
constexpr std::size_t kPeHeaderSize = 6;   // "PE\0\0" and the machine type
constexpr unsigned kLargestPeOffset = 1u << 20;

unsigned LittleEndian(std::string_view bytes, std::size_t at, std::size_t width) {
    unsigned value = 0;
    for (std::size_t i = 0; i < width; ++i)
        value |= static_cast<unsigned>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

} // namespace

LibraryBitness BitnessOfElfHeader(std::string_view fileStart) {
    constexpr std::size_t kClassByte = 4;
    if (fileStart.size() <= kClassByte || !fileStart.starts_with("\x7f"
                                                                 "ELF"))
        return LibraryBitness::Unknown;
    switch (fileStart[kClassByte]) {
    case 1:
        return LibraryBitness::Bits32;
    case 2:
        return LibraryBitness::Bits64;
    default:
        return LibraryBitness::Unknown;
    }
}

unsigned PeHeaderOffset(std::string_view fileStart) {
    constexpr std::size_t kOffsetField = 0x3c;
    if (fileStart.size() < kOffsetField + 4 || !fileStart.starts_with("MZ"))
        return 0;
    const unsigned offset = LittleEndian(fileStart, kOffsetField, 4);
    return offset < kLargestPeOffset ? offset : 0;
}

LibraryBitness BitnessOfPeHeader(std::string_view peHeader) {
    if (peHeader.size() < kPeHeaderSize || !peHeader.starts_with(std::string_view("PE\0\0", 4)))
        return LibraryBitness::Unknown;
    switch (LittleEndian(peHeader, 4, 2)) {
    case 0x014c: // x86
    case 0x01c4: // ARM Thumb-2
        return LibraryBitness::Bits32;
    case 0x8664: // x64
    case 0xaa64: // ARM64
    case 0x0200: // Itanium
        return LibraryBitness::Bits64;
    default:
        return LibraryBitness::Unknown;
    }
}

LibraryBitness ReadLibraryBitness(const char* path) {
    const auto start = platform::ReadFileBytes(path, 0, kFileStartSize);
    if (!start)
        return LibraryBitness::Unknown;
    if (const unsigned offset = PeHeaderOffset(*start); offset != 0) {
        const auto header = platform::ReadFileBytes(path, offset, kPeHeaderSize);
        return header ? BitnessOfPeHeader(*header) : LibraryBitness::Unknown;
    }
    return BitnessOfElfHeader(*start);
}

const char* BitnessText(LibraryBitness bitness) {
    switch (bitness) {
    case LibraryBitness::Bits32:
        return "32-bit";
    case LibraryBitness::Bits64:
        return "64-bit";
    default:
        return "unknown";
    }
}

std::string OtherBitnessAdvice(LibraryBitness runtimeBitness) {
    if (!platform::kLaunchersOfBothBitnesses)
        return std::string("use a ") + BitnessText(kLauncherBitness) + " Java runtime";
    // The launcher of the same subsystem in the runtime's bitness, as the vendor knows it.
    const char* bits = BitnessText(runtimeBitness);
    return std::string("use the ") + bits + " launcher (the " + bits + " " +
           (IsWindowedBuild() ? "Wendmoor.exe" : "Wendmoor_d.exe") + ")";
}
