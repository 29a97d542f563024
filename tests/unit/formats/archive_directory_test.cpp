#include "formats/archive_directory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

void Append(std::vector<unsigned char>& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

struct Tail {
    std::uint32_t directoryOffset = 40;
    std::uint32_t directorySize = 30;
    std::string comment;
    std::uint16_t commentLengthField = 0xFFFF; // 0xFFFF: the comment's own length
};

// Entries (filler), a central directory (filler), the end record and its comment.
std::vector<unsigned char> Archive(const Tail& tail) {
    std::vector<unsigned char> bytes(40, 'e');
    bytes.insert(bytes.end(), 30, 'd');
    bytes.insert(bytes.end(), {'P', 'K', 5, 6});
    Append(bytes, 0, 4); // this disk, the directory's disk
    Append(bytes, 1, 2);
    Append(bytes, 1, 2);
    Append(bytes, tail.directorySize, 4);
    Append(bytes, tail.directoryOffset, 4);
    Append(bytes, tail.commentLengthField == 0xFFFF ? tail.comment.size() : tail.commentLengthField,
           2);
    bytes.insert(bytes.end(), tail.comment.begin(), tail.comment.end());
    return bytes;
}

std::optional<std::uint32_t> OffsetIn(const std::vector<unsigned char>& bytes) {
    return ArchiveDirectoryOffset(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

TEST(ArchiveDirectory, FoundThroughTheEndRecordWithOrWithoutAComment) {
    EXPECT_EQ(OffsetIn(Archive({})), 40u);
    EXPECT_EQ(OffsetIn(Archive({.comment = "built by hand"})), 40u);
    // A comment that holds the record's signature is no record.
    EXPECT_EQ(OffsetIn(Archive({.comment = std::string("x PK\x05\x06 and more bytes after it")})),
              40u);
}

TEST(ArchiveDirectory, NoneWhereTheRecordCannotBeTrusted) {
    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"not an archive", std::vector<unsigned char>(100, 'x')},
        {"shorter than a record", {'P', 'K', 5, 6}},
        {"ZIP64", Archive({.directoryOffset = 0xFFFFFFFF})},
        {"directory past the record", Archive({.directoryOffset = 60, .directorySize = 30})},
        {"comment length that does not fit", Archive({.comment = "abc", .commentLengthField = 2})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OffsetIn(c.bytes), std::nullopt) << c.name;
    EXPECT_EQ(ArchiveDirectoryOffset(nullptr, 0), std::nullopt);
}

} // namespace
