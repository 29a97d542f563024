#include "payload/class_cache_store.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

class CacheStore : public testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("wendmoor-cache-store-" + std::to_string(::getpid()) + "-" +
                   testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        path_ = (folder_ / "App.0123.dat").string();
        std::mt19937 random(7);
        payload_.resize(300 * 1024 + 17); // more than one comparison chunk, not a multiple of it
        for (char& c : payload_)
            c = static_cast<char>(random());
    }
    void TearDown() override { fs::remove_all(folder_); }

    bool Place(bool probedPresent) {
        return PlaceCacheFile(path_.c_str(), payload_.data(),
                              static_cast<std::uint32_t>(payload_.size()), probedPresent);
    }
    void Plant(const std::string& bytes) { std::ofstream(path_, std::ios::binary) << bytes; }
    std::string Content() const {
        std::ifstream in(path_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    ino_t Inode() const {
        struct stat info {};
        stat(path_.c_str(), &info);
        return info.st_ino;
    }
    // Everything in the folder apart from the cache file (a temporary file left behind).
    std::vector<std::string> Leftovers() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_))
            if (entry.path().string() != path_)
                names.push_back(entry.path().filename().string());
        return names;
    }

    fs::path folder_;
    std::string path_;
    std::string payload_;
};

TEST_F(CacheStore, WritesAMissingFileWholeAndLeavesNoTemporaryFile) {
    ASSERT_TRUE(Place(false));
    EXPECT_EQ(Content(), payload_);
    EXPECT_TRUE(Leftovers().empty());
}

TEST_F(CacheStore, KeepsAFileThatHoldsThePayload) {
    ASSERT_TRUE(Place(false));
    const ino_t written = Inode();
    ASSERT_TRUE(Place(true));
    EXPECT_EQ(Inode(), written) << "an intact cache file is not written again";
}

TEST_F(CacheStore, ReplacesAFileWithOtherContent) {
    std::string flipped = payload_;
    flipped[flipped.size() - 1] ^= 1; // same size, last byte differs (the last, partial chunk)
    const std::string cases[] = {
        "planted code",
        payload_.substr(0, payload_.size() / 2), // a write cut short
        payload_ + "x",
        flipped,
        "",
    };
    for (const std::string& planted : cases) {
        Plant(planted);
        ASSERT_TRUE(Place(true)) << planted.size();
        EXPECT_EQ(Content(), payload_) << planted.size();
    }
    EXPECT_TRUE(Leftovers().empty());
}

TEST_F(CacheStore, EndsWithAReasonWhenSomethingThatCannotBeReplacedHoldsTheName) {
    fs::create_directory(path_);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Place(true));
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("Cache file " + path_ +
                          " cannot be read to check it and cannot be "
                          "replaced\n"),
              std::string::npos)
        << errors;
    EXPECT_TRUE(Leftovers().empty()) << "the temporary file is removed";
}

TEST_F(CacheStore, ReportsAWriteThatCannotStart) {
    fs::remove_all(folder_); // no folder: the temporary file cannot be created
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Place(false));
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("Error: "), std::string::npos) << errors;
    EXPECT_NE(errors.find("Unable to write cache buffer\n"), std::string::npos) << errors;
}

TEST_F(CacheStore, SimultaneousFirstLaunchesAllSucceedAndNeverSeeAPartialFile) {
    constexpr int kLaunches = 16;
    std::atomic<int> ready{0};
    std::atomic<int> failures{0};
    std::atomic<bool> partialSeen{false};
    std::atomic<bool> done{false};
    // A reader that watches the path the whole time: whatever it finds must be whole.
    std::thread watcher([&] {
        while (!done) {
            std::ifstream in(path_, std::ios::binary);
            if (!in)
                continue;
            std::string seen(std::istreambuf_iterator<char>(in), {});
            if (seen != payload_)
                partialSeen = true;
        }
    });
    std::vector<std::thread> launches;
    for (int i = 0; i < kLaunches; ++i)
        launches.emplace_back([&] {
            ++ready;
            while (ready < kLaunches) {
            }
            if (!Place(fs::exists(path_)))
                ++failures;
        });
    for (std::thread& t : launches)
        t.join();
    done = true;
    watcher.join();
    EXPECT_EQ(failures, 0);
    EXPECT_FALSE(partialSeen);
    EXPECT_EQ(Content(), payload_);
    EXPECT_TRUE(Leftovers().empty());
}

} // namespace
