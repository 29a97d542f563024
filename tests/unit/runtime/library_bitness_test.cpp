// The bitness of VM libraries from their headers: the PE machine type, the ELF class.
#include "runtime/library_bitness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

std::string PeFile(unsigned machine, unsigned peOffset = 0x80) {
    std::string bytes(peOffset + 6, '\0');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    for (int i = 0; i < 4; ++i)
        bytes[0x3c + i] = static_cast<char>((peOffset >> (8 * i)) & 0xff);
    bytes.replace(peOffset, 4, std::string("PE\0\0", 4));
    bytes[peOffset + 4] = static_cast<char>(machine & 0xff);
    bytes[peOffset + 5] = static_cast<char>(machine >> 8);
    return bytes;
}

std::string ElfFile(char elfClass) {
    std::string bytes = "\x7f"
                        "ELF";
    bytes += elfClass;
    bytes += std::string(59, '\0');
    return bytes;
}

struct FileCase {
    const char* name;
    std::string bytes;
    LibraryBitness expected;
};

class LibraryFileBitness : public testing::TestWithParam<FileCase> {
  protected:
    void TearDown() override { std::filesystem::remove(path); }
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("wendmoor-bitness-" + std::to_string(getpid()));
};

TEST_P(LibraryFileBitness, ReadFromTheHeader) {
    std::ofstream(path, std::ios::binary) << GetParam().bytes;
    EXPECT_EQ(ReadLibraryBitness(path.c_str()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Headers, LibraryFileBitness,
    testing::Values(FileCase{"pe-x86", PeFile(0x014c), LibraryBitness::Bits32},
                    FileCase{"pe-x64", PeFile(0x8664), LibraryBitness::Bits64},
                    FileCase{"pe-arm64", PeFile(0xaa64), LibraryBitness::Bits64},
                    // A PE header past the first page is still found.
                    FileCase{"pe-far-header", PeFile(0x8664, 0x2000), LibraryBitness::Bits64},
                    FileCase{"pe-unknown-machine", PeFile(0x1234), LibraryBitness::Unknown},
                    FileCase{"pe-cut-short", PeFile(0x8664).substr(0, 0x84),
                             LibraryBitness::Unknown},
                    FileCase{"pe-offset-past-end", PeFile(0x8664, 0x80).substr(0, 0x40),
                             LibraryBitness::Unknown},
                    FileCase{"elf-32", ElfFile(1), LibraryBitness::Bits32},
                    FileCase{"elf-64", ElfFile(2), LibraryBitness::Bits64},
                    FileCase{"elf-bad-class", ElfFile(7), LibraryBitness::Unknown},
                    FileCase{"text", "not a library at all", LibraryBitness::Unknown},
                    FileCase{"empty", "", LibraryBitness::Unknown}),
    [](const auto& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

TEST(LibraryBitness, MissingFileAndFolderAreUnknown) {
    EXPECT_EQ(ReadLibraryBitness("/nonexistent/libjvm.so"), LibraryBitness::Unknown);
    EXPECT_EQ(ReadLibraryBitness(std::filesystem::temp_directory_path().c_str()),
              LibraryBitness::Unknown);
}

TEST(LibraryBitness, ThisTestProgramIsOfTheLauncherBitness) {
    EXPECT_EQ(ReadLibraryBitness("/proc/self/exe"), kLauncherBitness);
}

} // namespace
