#include "platform/cache_files.h"
#include "platform/resources.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A new cache file is copied from the executable inside the kernel, but only from the very file
// that was mapped; anything else leaves the new file empty for the caller to write.
class OwnExecutableCopy : public testing::Test {
  protected:
    void SetUp() override {
        std::FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        file_ = file;
        own_ = platform::MapOwnExecutableFile();
        ASSERT_TRUE(own_.identity);
        ASSERT_GT(own_.size, 5000u);
    }
    void TearDown() override { std::fclose(file_); }
    platform::FileHandle Handle() const { return ::fileno(file_); }
    std::vector<unsigned char> Written() const {
        std::vector<unsigned char> bytes(own_.size);
        const ssize_t count = ::pread(::fileno(file_), bytes.data(), bytes.size(), 0);
        bytes.resize(count < 0 ? 0 : static_cast<std::size_t>(count));
        return bytes;
    }

    std::FILE* file_ = nullptr;
    platform::OwnFileBytes own_;
};

TEST_F(OwnExecutableCopy, CopiesTheBytesAtTheOffset) {
    ASSERT_TRUE(platform::CopyFromOwnExecutable(Handle(), *own_.identity, 1000, 4000));
    const std::vector<unsigned char> written = Written();
    ASSERT_EQ(written.size(), 4000u);
    EXPECT_EQ(std::memcmp(written.data(), own_.data + 1000, 4000), 0);
}

TEST_F(OwnExecutableCopy, RefusesAnotherFileOrARangeBeyondItsEnd) {
    platform::FileIdentity other = *own_.identity;
    other.changedNs += 1;
    EXPECT_FALSE(platform::CopyFromOwnExecutable(Handle(), other, 0, 4000));
    EXPECT_TRUE(Written().empty());
    EXPECT_FALSE(platform::CopyFromOwnExecutable(Handle(), *own_.identity, own_.size - 100, 4000));
    EXPECT_TRUE(Written().empty()) << "a partial copy is taken back";
}

} // namespace
