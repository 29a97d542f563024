// The trust rule for files beside the application, on real files of this machine.
#include "core/trusted_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

namespace {

struct FactsCase {
    const char* name;
    platform::FileTrustFacts facts;
    bool trusted;
};

class TrustRule : public testing::TestWithParam<FactsCase> {};

TEST_P(TrustRule, OwnerAndWriters) {
    EXPECT_EQ(TrustRefusal(GetParam().facts).empty(), GetParam().trusted);
}

INSTANTIATE_TEST_SUITE_P(
    Facts, TrustRule,
    testing::Values(FactsCase{"user", {true, true, true, false, false, false}, true},
                    FactsCase{"administrators", {true, true, false, true, false, false}, true},
                    FactsCase{"other_owner", {true, true, false, false, false, false}, false},
                    FactsCase{"others_write", {true, true, true, false, true, false}, false},
                    FactsCase{"not_regular", {true, false, true, false, false, false}, false},
                    FactsCase{"not_opened", {false, false, false, false, false, false}, false},
                    FactsCase{"too_large", {true, true, true, false, false, true}, false},
                    FactsCase{"link", {true, false, false, false, false, false, true}, false}),
    [](const auto& info) { return std::string(info.param.name); });

class TrustedFileOnDisk : public testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(folder);
        std::ofstream(file) << "-Xmx2g\n";
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("wendmoor-trust-" + std::to_string(getpid()));
    std::filesystem::path file = folder / "app.vmoptions";
};

TEST_F(TrustedFileOnDisk, OwnFileIsReadWritableByOthersIsRefused) {
    chmod(file.c_str(), 0644);
    std::string refusal;
    EXPECT_EQ(ReadTrustedFile(file.c_str(), 100, &refusal).value_or("refused"), "-Xmx2g\n");
    chmod(file.c_str(), 0666);
    EXPECT_FALSE(ReadTrustedFile(file.c_str(), 100, &refusal));
    EXPECT_EQ(refusal, "others may write it");
    chmod(file.c_str(), 0664);
    EXPECT_FALSE(ReadTrustedFile(file.c_str(), 100, &refusal));
}

TEST_F(TrustedFileOnDisk, FifoFolderAndLargeFileAreRefusedWithoutWaiting) {
    const auto fifo = folder / "fifo.vmoptions";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string refusal;
    EXPECT_FALSE(ReadTrustedFile(fifo.c_str(), 100, &refusal));
    EXPECT_EQ(refusal, "not a regular file");
    EXPECT_FALSE(ReadTrustedFile(folder.c_str(), 100, &refusal));
    chmod(file.c_str(), 0600);
    EXPECT_FALSE(ReadTrustedFile(file.c_str(), 3, &refusal));
    EXPECT_EQ(refusal, "larger than the limit");
    EXPECT_FALSE(ReadTrustedFile((folder / "missing").c_str(), 100, &refusal));
}

TEST_F(TrustedFileOnDisk, LinkIsNotFollowedWhereverItLeads) {
    chmod(file.c_str(), 0644);
    const auto link = folder / "link.vmoptions";
    std::filesystem::create_symlink(file, link);
    std::string refusal;
    EXPECT_FALSE(ReadTrustedFile(link.c_str(), 100, &refusal));
    EXPECT_EQ(refusal, "a symbolic link");
}

} // namespace
