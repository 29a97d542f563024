#include "instance/instance_args_block.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

Bytes BytesOf(std::initializer_list<int> values) {
    Bytes bytes;
    for (int v : values)
        bytes.push_back(static_cast<unsigned char>(v));
    return bytes;
}

std::vector<std::string> Split(const Bytes& block) {
    std::vector<const char*> texts;
    EXPECT_TRUE(SplitInstanceArgsBlock(block.data(), block.size(), &texts));
    return {texts.begin(), texts.end()};
}

TEST(InstanceArgsBlock, TwoArgumentsMakeFourteenBytes) {
    const char* argv[] = {"a", "bc"};
    EXPECT_EQ(BuildInstanceArgsBlock(2, argv),
              BytesOf({2, 0, 0, 0, 'a', 0, 'b', 'c', 0, 0, 0, 0, 0, 0}));
}

TEST(InstanceArgsBlock, NoArgumentsMakeNineZeroBytes) {
    EXPECT_EQ(BuildInstanceArgsBlock(0, nullptr), Bytes(9, 0));
}

TEST(InstanceArgsBlock, TextsRoundTripByteForByte) {
    // ANSI bytes travel unconverted; empty texts keep their place.
    const std::vector<std::string> cases[] = {
        {}, {""}, {"", "x", ""}, {"caf\xe9", "with blank", "-Xmx1g"}, {std::string(70000, 'z')},
    };
    for (const auto& texts : cases) {
        std::vector<const char*> argv;
        for (const auto& t : texts)
            argv.push_back(t.c_str());
        const Bytes block = BuildInstanceArgsBlock(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(Split(block), texts);
    }
}

TEST(InstanceArgsBlock, CountAboveTwoHundredFiftyFiveIsLittleEndian) {
    std::vector<std::string> texts(300, "q");
    std::vector<const char*> argv;
    for (const auto& t : texts)
        argv.push_back(t.c_str());
    const Bytes block = BuildInstanceArgsBlock(300, argv.data());
    EXPECT_EQ(block[0], 300 % 256);
    EXPECT_EQ(block[1], 1);
    EXPECT_EQ(Split(block).size(), 300u);
}

TEST(InstanceArgsBlock, PointersStayInsideTheBlock) {
    const Bytes block = BytesOf({2, 0, 0, 0, 'a', 0, 'b', 'c', 0, 0, 0, 0, 0, 0});
    std::vector<const char*> texts;
    ASSERT_TRUE(SplitInstanceArgsBlock(block.data(), block.size(), &texts));
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(texts[0]), block.data() + 4);
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(texts[1]), block.data() + 6);
}

struct RejectedBlock {
    const char* why;
    Bytes bytes;
};

TEST(InstanceArgsBlock, RejectsBlocksThatDoNotHoldWhatTheyClaim) {
    const RejectedBlock cases[] = {
        {"empty", {}},
        {"shorter than nine bytes", BytesOf({0, 0, 0, 0, 0, 0, 0, 0})},
        {"negative count", BytesOf({0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0, 0})},
        {"most negative count", BytesOf({0, 0, 0, 0x80, 0, 0, 0, 0, 0, 0})},
        {"huge count", BytesOf({0xff, 0xff, 0xff, 0x7f, 'a', 0, 0, 0, 0, 0, 0})},
        {"more texts than fit before the closing bytes", BytesOf({5, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"count one more than the texts",
         BytesOf({3, 0, 0, 0, 'a', 0, 'b', 'c', 0, 0, 0, 0, 0, 0})},
        {"last text without its NUL", BytesOf({1, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 'f'})},
        {"text running into the closing bytes",
         BytesOf({1, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0})},
    };
    for (const auto& c : cases) {
        std::vector<const char*> texts = {"left over"};
        EXPECT_FALSE(SplitInstanceArgsBlock(c.bytes.data(), c.bytes.size(), &texts)) << c.why;
        EXPECT_TRUE(texts.empty()) << c.why;
    }
}

TEST(InstanceArgsBlock, ReadsNothingBeyondTheGivenSize) {
    // The bytes after the size would complete the text; a parser that looks there accepts.
    const Bytes memory = BytesOf({1, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 0, 0, 0, 0, 0, 0});
    std::vector<const char*> texts;
    for (std::size_t size = 0; size < 11; ++size)
        EXPECT_FALSE(SplitInstanceArgsBlock(memory.data(), size, &texts)) << size;
    EXPECT_TRUE(SplitInstanceArgsBlock(memory.data(), memory.size(), &texts));
}

TEST(InstanceArgsBlock, EveryCutOfAValidBlockIsRejectedOrWithinBounds) {
    const char* argv[] = {"first", "", "third argument"};
    const Bytes block = BuildInstanceArgsBlock(3, argv);
    for (std::size_t size = 0; size < block.size(); ++size) {
        // A heap copy of exactly size bytes, so that a sanitizer sees any read past it.
        std::vector<unsigned char> cut(block.begin(), block.begin() + size);
        std::vector<const char*> texts;
        EXPECT_FALSE(SplitInstanceArgsBlock(cut.data(), cut.size(), &texts)) << size;
    }
}

TEST(InstanceArgsBlock, NullDataIsRejected) {
    std::vector<const char*> texts;
    EXPECT_FALSE(SplitInstanceArgsBlock(nullptr, 9, &texts));
}

} // namespace
