/*
 * Checks the memo that saves computing a payload's digest again: one line of text that ties the
 * digest to the executable file and to the payload's place in it. The first tests only format and
 * parse in memory; the fixture's tests store and recall through a real folder. A memo counts only
 * if its text is intact, its origin is equal in every field, and neither the file nor its folder
 * could have been changed by another user. In each other case the expected answer is no digest.
 */
#include "payload/digest_memo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// 32 upper-case hex digits. The cuts in the damaged texts count on this length: the last 33
// characters of a memo are the digest and its line end.
constexpr char kDigest[] = "0123456789ABCDEF0123456789ABCDEF";

// The numbers fit together: offset 10400000 plus size 85760 is 10485760, the size of the file, so
// the payload ends where the file ends.
CarriedBytesOrigin AnOrigin() {
    return {{64769, 1234567, 10485760, 1767000000123456789, 1767000000223456789}, 10400000, 85760};
}

TEST(DigestMemoText, ReadsBackTheDigestOnlyForTheSameOrigin) {
    const CarriedBytesOrigin origin = AnOrigin();
    const std::string text = FormatDigestMemo(origin, kDigest);
    // The unchanged origin has to be accepted first; otherwise the refusals below would prove
    // nothing.
    EXPECT_EQ(ParseDigestMemo(text, origin), std::optional<std::string>(kDigest));

    // Any field of the executable's identity or of the payload's place that differs means
    // another file (replaced, rewritten, touched, repacked): the memo does not count for it.
    struct Change {
        const char* what;
        void (*apply)(CarriedBytesOrigin&);
    };
    // Each change moves a single field by one, down to a single nanosecond, so a comparison that
    // rounds times or skips a field fails here.
    const Change changes[] = {
        {"device", [](CarriedBytesOrigin& o) { ++o.file.device; }},
        {"inode", [](CarriedBytesOrigin& o) { ++o.file.inode; }},
        {"file size", [](CarriedBytesOrigin& o) { ++o.file.size; }},
        {"modification time", [](CarriedBytesOrigin& o) { ++o.file.modifiedNs; }},
        {"change time", [](CarriedBytesOrigin& o) { ++o.file.changedNs; }},
        {"payload offset", [](CarriedBytesOrigin& o) { ++o.offset; }},
        {"payload size", [](CarriedBytesOrigin& o) { --o.size; }},
    };
    for (const Change& change : changes) {
        // A fresh copy for every change keeps the differences from adding up, so each refusal is
        // due to one field.
        CarriedBytesOrigin other = origin;
        change.apply(other);
        EXPECT_FALSE(ParseDigestMemo(text, other)) << change.what;
    }
}

TEST(DigestMemoText, RefusesDamagedTexts) {
    const CarriedBytesOrigin origin = AnOrigin();
    const std::string good = FormatDigestMemo(origin, kDigest);
    // Each text is a good memo with one defect. Cutting 5 characters removes "CDEF" and the line
    // end, and adding "DEF" with a line end leaves 31 digits. The last entry puts an extra space
    // before the digest, so spacing has to match exactly too.
    const std::string damaged[] = {
        "",
        good.substr(0, good.size() - 1),                                         // no line end
        good.substr(0, good.size() - 5) + "DEF\n",                               // digest cut short
        good.substr(0, good.size() - 33) + std::string(32, 'g') + "\n",          // no hex digits
        good.substr(0, good.size() - 33) + "0123456789abcdef0123456789abcdef\n", // lower case
        good + good,                                                             // two lines
        "x" + good,
        "wendmoor-digest-memo 2" + good.substr(std::string("wendmoor-digest-memo 1").size()),
        std::string(good).insert(good.size() - 33, " "),
    };
    for (const std::string& text : damaged)
        EXPECT_FALSE(ParseDigestMemo(text, origin)) << text;
}

// Gives each test an empty folder named after the process and the test, so parallel runs do not
// meet. The mode is set explicitly because the umask might leave the folder writable by the group.
class DigestMemoFile : public testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("wendmoor-digest-memo-" + std::to_string(::getpid()) + "-" +
                   testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        ::chmod(folder_.c_str(), 0700);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Opens and inspects the folder anew on each call, so the facts match its present mode. Tests
    // that change the mode or recreate the folder must call it afterwards.
    CheckedFolder Folder() const {
        auto folder = platform::OpenFolderByPath(folder_.c_str());
        EXPECT_TRUE(folder.HasValue());
        return {*folder, *platform::InspectOpenFile(folder->handle), true};
    }
    // Has to be the very file that RecallDigest looks for under "App"; with any other name the
    // planted files would be refused merely because no memo was found.
    fs::path MemoPath() const { return folder_ / (std::string("App") + kDigestMemoSuffix); }

    fs::path folder_;
};

TEST_F(DigestMemoFile, RemembersAndRecallsForTheSameOrigin) {
    const CheckedFolder folder = Folder();
    // No memo yet is an ordinary empty answer.
    EXPECT_FALSE(RecallDigest(folder, "App", AnOrigin()));
    ASSERT_TRUE(RememberDigest(folder, "App", AnOrigin(), kDigest));
    EXPECT_EQ(RecallDigest(folder, "App", AnOrigin()), std::optional<std::string>(kDigest));
    CarriedBytesOrigin touched = AnOrigin();
    touched.file.modifiedNs += 1000;
    EXPECT_FALSE(RecallDigest(folder, "App", touched));
    // The next memo replaces the last one whole; no temporary file is left beside it.
    ASSERT_TRUE(RememberDigest(folder, "App", touched, "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"));
    EXPECT_EQ(RecallDigest(folder, "App", touched),
              std::optional<std::string>("FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"));
    // One entry after two writes: the memo itself.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

TEST_F(DigestMemoFile, DistrustsAMemoOthersCouldHaveWritten) {
    const std::string text = FormatDigestMemo(AnOrigin(), kDigest);
    struct Plant {
        const char* what;
        void (*make)(const fs::path& path, const std::string& text);
    };
    // Where a plant has content, it is a valid memo for the right origin, so only kind, mode or
    // owner can be the reason to refuse it. The FIFO has no writer: a plain blocking open for
    // reading would hang the test.
    const Plant plants[] = {
        {"writable by the group",
         [](const fs::path& p, const std::string& t) {
             std::ofstream(p) << t;
             ::chmod(p.c_str(), 0664);
         }},
        {"writable by others",
         [](const fs::path& p, const std::string& t) {
             std::ofstream(p) << t;
             ::chmod(p.c_str(), 0646);
         }},
        {"a link to a good memo",
         [](const fs::path& p, const std::string& t) {
             std::ofstream(p.string() + ".target") << t;
             fs::create_symlink(p.string() + ".target", p);
         }},
        {"a folder", [](const fs::path& p, const std::string&) { fs::create_directory(p); }},
        {"a FIFO", [](const fs::path& p, const std::string&) { ::mkfifo(p.c_str(), 0600); }},
        {"another user's file",
         [](const fs::path& p, const std::string& t) {
             std::ofstream(p) << t;
             // Only root may give a file away.
             if (::geteuid() == 0)
                 EXPECT_EQ(::chown(p.c_str(), 54321, 54321), 0);
             else
                 ::chmod(p.c_str(), 0666); // without root, another user's write stands in
         }},
    };
    for (const Plant& plant : plants) {
        // All plants use the same path, and some are not regular files, so the folder is rebuilt
        // before each one.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        ::chmod(folder_.c_str(), 0700);
        plant.make(MemoPath(), text);
        // The folder is opened after planting, since an earlier handle would still refer to the
        // removed one.
        EXPECT_FALSE(RecallDigest(Folder(), "App", AnOrigin())) << plant.what;
    }
}

// Mode 0777 without the sticky bit lets any user rename or replace entries, so both directions are
// refused.
TEST_F(DigestMemoFile, IsNotKeptInAFolderOthersMayChange) {
    ::chmod(folder_.c_str(), 0777);
    EXPECT_FALSE(RememberDigest(Folder(), "App", AnOrigin(), kDigest));
    // Planted by hand, because RememberDigest wrote nothing: a valid memo already lying in such a
    // folder must be ignored as well.
    std::ofstream(MemoPath()) << FormatDigestMemo(AnOrigin(), kDigest);
    EXPECT_FALSE(RecallDigest(Folder(), "App", AnOrigin()));
}

} // namespace
