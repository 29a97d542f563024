#include "payload/class_cache_store.h"

#include "platform/cache_files.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <thread>
#include <unistd.h>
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
        path_ = (folder_ / kName).string();
        std::mt19937 random(7);
        payload_.resize(300 * 1024 + 17); // more than one comparison chunk, not a multiple of it
        for (char& c : payload_)
            c = static_cast<char>(random());
    }
    void TearDown() override { fs::remove_all(folder_); }

    static constexpr const char* kName = "App.0123.dat";

    Payload ThePayload() const {
        return {payload_.data(), static_cast<std::uint32_t>(payload_.size())};
    }
    CheckedFolder Folder() const {
        auto folder = platform::OpenFolderByPath(folder_.c_str());
        EXPECT_TRUE(folder.HasValue());
        return {*folder, *platform::InspectOpenFile(folder->handle), false};
    }
    // Checks the file; what the check held open closes with it.
    CacheFileContent Check(const Payload& payload) const {
        return CheckCacheFile(Folder(), kName, payload).content;
    }
    CacheFileContent Check() const { return Check(ThePayload()); }
    // Finds or places the payload, as a launch does; the failure text when it cannot.
    std::optional<std::string> Place() const {
        const CheckedFolder folder = Folder();
        const CacheFileCheck found = CheckCacheFile(folder, kName, ThePayload());
        if (IsUsable(found.content))
            return std::nullopt;
        const CachePlacement placed = PlaceCacheFile(folder, kName, ThePayload());
        if (IsUsable(placed.check.content))
            return std::nullopt;
        return placed.failure;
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
    EXPECT_EQ(Check(), CacheFileContent::kMissing);
    ASSERT_EQ(Place(), std::nullopt);
    EXPECT_EQ(Content(), payload_);
    EXPECT_TRUE(Leftovers().empty());
}

TEST_F(CacheStore, KeepsAFileThatHoldsThePayload) {
    ASSERT_EQ(Place(), std::nullopt);
    const ino_t written = Inode();
    EXPECT_EQ(Check(), CacheFileContent::kTrusted) << "our own file of the payload's size";
    ASSERT_EQ(Place(), std::nullopt);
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
        chmod(path_.c_str(), 0666); // so that only the content can tell
        ASSERT_EQ(Place(), std::nullopt) << planted.size();
        EXPECT_EQ(Content(), payload_) << planted.size();
    }
    EXPECT_TRUE(Leftovers().empty());
}

TEST_F(CacheStore, EndsWithAReasonWhenSomethingThatCannotBeReplacedHoldsTheName) {
    fs::create_directory(path_);
    const std::string errors = Place().value_or("");
    EXPECT_NE(errors.find("Cache file " + path_ +
                          " cannot be read to check it and cannot be "
                          "replaced\n"),
              std::string::npos)
        << errors;
    EXPECT_TRUE(Leftovers().empty()) << "the temporary file is removed";
}

TEST_F(CacheStore, ReportsAWriteThatCannotStart) {
    const CheckedFolder folder = Folder();
    fs::remove_all(folder_); // the folder is gone: the temporary file cannot be created
    const std::string errors = PlaceCacheFile(folder, kName, ThePayload()).failure;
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
            if (Place().has_value())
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

// The trust rules on the open file: what is taken unread, what is compared, what is refused.
struct TrustCase {
    const char* name;
    mode_t mode;
    int sizeChange; // bytes added to (or taken from) the payload
    bool flipByte;  // same size, one byte differs
    CacheFileContent expected;
    bool namedByItsDigest = false; // else the name is an MD5-SUM text that others may share
};

class CacheTrust : public CacheStore, public testing::WithParamInterface<TrustCase> {};

TEST_P(CacheTrust, DecidesOnTheOpenFile) {
    const TrustCase& c = GetParam();
    std::string content = payload_;
    if (c.sizeChange < 0)
        content.resize(content.size() - static_cast<std::size_t>(-c.sizeChange));
    content.append(c.sizeChange > 0 ? static_cast<std::size_t>(c.sizeChange) : 0, 'x');
    if (c.flipByte)
        content[content.size() / 2] ^= 1;
    Plant(content);
    chmod(path_.c_str(), c.mode);
    Payload payload = ThePayload();
    payload.namedByItsDigest = c.namedByItsDigest;
    EXPECT_EQ(Check(payload), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CacheTrust,
    testing::Values(
        TrustCase{"OwnFileRightSize", 0644, 0, false, CacheFileContent::kTrusted},
        TrustCase{"OwnFileRightSizeByDigest", 0644, 0, false, CacheFileContent::kTrusted, true},
        // Trusted by owner, mode and size, without reading, when the name is the payload's
        // digest: a same-size file of our own with other bytes is ours to have put there.
        TrustCase{"OwnFileRightSizeOtherBytesByDigest", 0600, 0, true, CacheFileContent::kTrusted,
                  true},
        // Under an MD5-SUM text another application of the same base name may have put its
        // payload of the same size there.
        TrustCase{"OwnFileRightSizeOtherBytes", 0600, 0, true, CacheFileContent::kOther},
        TrustCase{"OwnFileWrongSize", 0644, -1, false, CacheFileContent::kOther},
        // Others could change these after any check, and the VM would run what they wrote.
        TrustCase{"GroupWritable", 0664, 0, false, CacheFileContent::kUntrusted},
        TrustCase{"WorldWritable", 0666, 0, false, CacheFileContent::kUntrusted},
        TrustCase{"WorldWritableOtherBytes", 0666, 0, true, CacheFileContent::kUntrusted}),
    [](const testing::TestParamInfo<TrustCase>& info) { return std::string(info.param.name); });

TEST_F(CacheStore, AnotherUsersFileIsNeverUsedInPlace) {
    if (geteuid() != 0)
        GTEST_SKIP() << "changing a file's owner needs root";
    Plant(payload_);
    ASSERT_EQ(chown(path_.c_str(), 12345, 12345), 0);
    // Its owner could swap it for another file at any moment, even while the VM starts.
    EXPECT_EQ(Check(), CacheFileContent::kUntrusted);
}

TEST_F(CacheStore, WithoutPayloadOnlyATrustedFileIsTaken) {
    Plant("installed by an installer");
    EXPECT_EQ(Check(Payload{}), CacheFileContent::kTrusted) << "any size: there is none to compare";
    chmod(path_.c_str(), 0666);
    EXPECT_EQ(Check(Payload{}), CacheFileContent::kUntrusted);
}

TEST_F(CacheStore, NoFileKindButARegularFileIsEverRead) {
    fs::create_directory(path_);
    EXPECT_EQ(Check(), CacheFileContent::kUnreadable) << "a folder";
    fs::remove(path_);
    ASSERT_EQ(mkfifo(path_.c_str(), 0644), 0);
    EXPECT_EQ(Check(), CacheFileContent::kUnreadable) << "a FIFO, and the open does not block";
    fs::remove(path_);
    const std::string target = (folder_ / "elsewhere.jar").string();
    std::ofstream(target, std::ios::binary) << payload_;
    fs::create_symlink(target, path_);
    EXPECT_EQ(Check(), CacheFileContent::kUnreadable) << "a link, even to the payload";
    fs::remove(path_);
    fs::create_symlink("/dev/null", path_);
    EXPECT_EQ(Check(), CacheFileContent::kUnreadable) << "a link to a device";
    EXPECT_EQ(Check(Payload{}), CacheFileContent::kUnreadable);
}

TEST_F(CacheStore, TellsWhetherTheFolderChangedSinceTheFileWasPlaced) {
    ASSERT_EQ(Place(), std::nullopt);
    const CacheFileCheck placed = CheckCacheFile(Folder(), kName, ThePayload());
    ASSERT_TRUE(IsUsable(placed.content));
    EXPECT_TRUE(platform::FolderUnchangedSince(Folder().folder, placed.file.Get()));
    // File times advance by the kernel's clock tick: an entry made within the same tick as the
    // move into place looks as old as it (and is found by the next change's search instead).
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ofstream(folder_ / "App.OLD.dat") << "a stale file that came later";
    EXPECT_FALSE(platform::FolderUnchangedSince(Folder().folder, placed.file.Get()));
}

TEST_F(CacheStore, AFolderOthersMayChangeTrustsNothingUnread) {
    Plant(payload_);
    chmod(folder_.c_str(), 0777); // writable by all, not sticky: others may move files
    CheckedFolder folder = Folder();
    EXPECT_FALSE(platform::IsUsableFolder(folder.facts));
    chmod(folder_.c_str(), 01777);
    folder = Folder();
    EXPECT_TRUE(platform::IsUsableFolder(folder.facts));
    EXPECT_TRUE(folder.KeepsOwnFilesInPlace());
}

} // namespace
