// The bitness of a library file, read from its header (the PE machine type, the ELF class),
// so that a VM library of the other bitness is named as such instead of failing to load.
#pragma once

#include <string>
#include <string_view>

enum class LibraryBitness { Unknown, Bits32, Bits64 };

inline constexpr LibraryBitness kLauncherBitness =
    sizeof(void*) == 8 ? LibraryBitness::Bits64 : LibraryBitness::Bits32;

// The bitness a header says; Unknown for one that is cut short, of another format, or names a
// machine this check does not know. An ELF file says it at its start; a PE file in the header
// whose offset its DOS header names (peHeader holds the bytes from that offset on).
LibraryBitness BitnessOfElfHeader(std::string_view fileStart);
LibraryBitness BitnessOfPeHeader(std::string_view peHeader);

// The PE header's offset named by an executable's DOS header, or 0 when fileStart is no such file.
unsigned PeHeaderOffset(std::string_view fileStart);

// Reads the header of the file at path.
LibraryBitness ReadLibraryBitness(const char* path);

// "32-bit" or "64-bit".
const char* BitnessText(LibraryBitness bitness);

// What to do about a runtime of the other bitness, for the reports that refuse it: "use the
// 64-bit launcher" where that launcher exists, "use a 64-bit Java runtime" where it does not.
std::string OtherBitnessAdvice(LibraryBitness runtimeBitness);
