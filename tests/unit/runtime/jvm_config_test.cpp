// jvm.cfg: the line grammar, reading pieces of a real file, the table it fills and the VM choice.
#include "runtime/jvm_config.h"
#include "runtime/jvm_config_lines.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Action = JvmConfigLine::Action;

struct LineCase {
    const char* line;
    Action action;
    const char* entry;
    std::vector<std::string> warnings;
};

const std::string kNoDash = "Warning: no leading - on line 7 of Config File\n";
const std::string kNoType = "Warning: missing VM type on line 7 of Config File\n";

TEST(JvmConfigLine, HandlesEachKindOfLine) {
    const LineCase cases[] = {
        {"-server KNOWN", Action::kStore, "-server", {}},
        {"-client IGNORE", Action::kStore, "-client", {}},
        {"-hotspot ALIASED_TO -client", Action::kStore, "-client", {}},
        {"-server", Action::kStore, "-server", {kNoType}},
        {"-server ", Action::kDrop, "", {kNoType}},
        {"-server BOGUS",
         Action::kStore,
         "-server",
         {"Warning: unknown VM type on line 7 (BOGUS) of Config File\n"}},
        {"server KNOWN", Action::kStore, "server", {kNoDash}},
        {"# comment", Action::kSkip, "", {}},
        // Beyond the examples: prefix keywords, tabs, trailing text, alias without target.
        {"-server KNOWNX", Action::kStore, "-server", {}},
        {"-server\t \tWARN extra words", Action::kStore, "-server", {}},
        {"-server ERROR", Action::kStore, "-server", {}},
        {"-hotspot ALIASED_TOO\t-server trailing", Action::kStore, "-server", {}},
        {"-hotspot ALIASED_TO",
         Action::kDrop,
         "",
         {"Warning: missing VM alias on line 7 of Config File\n"}},
        {"-hotspot ALIASED_TO  ",
         Action::kDrop,
         "",
         {"Warning: missing VM alias on line 7 of Config File\n"}},
        {"-server known",
         Action::kStore,
         "-server",
         {"Warning: unknown VM type on line 7 (known) of Config File\n"}},
        {"", Action::kStore, "", {kNoDash, kNoType}},
        {" KNOWN", Action::kStore, "", {kNoDash}},
        {"#-server KNOWN", Action::kSkip, "", {}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(std::string("line: '") + c.line + "'");
        JvmConfigLine line = HandleJvmConfigLine(c.line, 7, 3);
        EXPECT_EQ(line.action, c.action);
        if (c.action == Action::kStore)
            EXPECT_EQ(line.entry, c.entry);
        EXPECT_EQ(line.warnings, c.warnings);
    }
}

TEST(JvmConfigLine, FullTableStopsAfterTheLeadingDashTestButNotForComments) {
    EXPECT_EQ(HandleJvmConfigLine("# late comment", 12, 10).action, Action::kSkip);
    JvmConfigLine line = HandleJvmConfigLine("server KNOWN", 12, 10);
    EXPECT_EQ(line.action, Action::kStop);
    EXPECT_FALSE(line.traced);
    EXPECT_EQ(line.warnings, (std::vector<std::string>{
                                 "Warning: no leading - on line 12 of Config File\n",
                                 "Warning: can't read more than 10 entries from config file\n"}));
}

TEST(JvmConfigLine, TracesTheNameWordAlsoForDroppedLines) {
    JvmConfigLine alias = HandleJvmConfigLine("-hotspot ALIASED_TO", 1, 0);
    EXPECT_TRUE(alias.traced);
    EXPECT_EQ(alias.tracedName, "-hotspot");
    EXPECT_EQ(HandleJvmConfigLine("-server", 1, 0).tracedName, "-server");
    EXPECT_FALSE(HandleJvmConfigLine("# x", 1, 0).traced);
}

class TempFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("wendmoor-jvmcfg-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }
    void Write(const fs::path& relative, const std::string& bytes) {
        fs::create_directories((root / relative).parent_path());
        std::ofstream(root / relative, std::ios::binary) << bytes;
    }
    std::vector<std::string> Pieces(const std::string& bytes) {
        Write("pieces.cfg", bytes);
        std::FILE* stream = std::fopen((root / "pieces.cfg").c_str(), "r");
        JvmConfigPieceReader reader(stream);
        std::vector<std::string> pieces;
        std::string piece;
        while (reader.Next(piece))
            pieces.push_back(piece);
        std::fclose(stream);
        return pieces;
    }
    // Reads the runtime's jvm.cfg into the table, its warnings and its report; the number of
    // entries.
    int Read(const fs::path& home) {
        Result<KnownVmTable> read = ReadJvmConfig(home.c_str());
        warnings.clear();
        for (const Report& note : read.Notes()) {
            EXPECT_EQ(note.channel, ReportChannel::kErrorLine) << note.text;
            EXPECT_FALSE(note.endsLaunch) << note.text;
            warnings += note.text;
        }
        report = read ? std::string() : read.GetReport().text;
        if (!read)
            EXPECT_EQ(read.GetReport().exitCode, ExitCode::kNoVmConfig);
        table = read ? std::move(read).Value() : KnownVmTable{};
        return static_cast<int>(table.size());
    }
    const KnownVmTable& Table() const { return table; }
    fs::path root;
    KnownVmTable table;
    std::string warnings; // the warning lines, in order
    std::string report;   // the report that ends the launch; empty with a table
};

using JvmConfigPieces = TempFolder;

TEST_F(JvmConfigPieces, SplitsLinesAndLongLines) {
    const std::string full(1043, 'a');
    struct Case {
        std::string bytes;
        std::vector<std::string> pieces;
    } cases[] = {
        {"-a KNOWN\n-b KNOWN", {"-a KNOWN", "-b KNOWN"}}, // last line without line end
        {"-a KNOWN\r\n\r\n", {"-a KNOWN", ""}},           // CR before LF is line end
        {"-a\rKNOWN\n", {"-a\rKNOWN"}},                   // a lone CR is text
        {full + "\n-b", {full, "-b"}},                    // exactly one piece
        {full + "\r\n-b", {full, "-b"}},
        {full + "xy\n", {full, "xy"}},
        {full + "\rz\n", {full, "\rz"}},
        {full + full + "\n", {full, full}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 40));
        EXPECT_EQ(Pieces(c.bytes), c.pieces);
    }
}

using ReadJvmConfigFile = TempFolder;

TEST_F(ReadJvmConfigFile, LongLineGivesPiecesWithLineNumbersOfTheirOwn) {
    // Line 1 is a piece of 1043 characters, line 2 its rest, line 3 the next real line.
    Write("lib/jvm.cfg", "-" + std::string(1042, 'x') + "rest KNOWN\nnodash KNOWN\n");
    EXPECT_EQ(Read(root), 3);
    EXPECT_NE(warnings.find("Warning: missing VM type on line 1 of Config File\n"),
              std::string::npos);
    EXPECT_NE(warnings.find("Warning: no leading - on line 2 of Config File\n"), std::string::npos);
    EXPECT_NE(warnings.find("Warning: no leading - on line 3 of Config File\n"), std::string::npos);
    EXPECT_EQ(report, "");
    EXPECT_EQ(Table()[1], "rest");
}

TEST_F(ReadJvmConfigFile, FallsBackToTheArchitectureFolder) {
    Write(fs::path("lib") / GetArchitectureName() / "jvm.cfg", "-server KNOWN\n");
    EXPECT_EQ(Read(root), 1);
    EXPECT_EQ(warnings + report, "");
    EXPECT_EQ(Table(), std::vector<std::string>{"-server"});
}

TEST_F(ReadJvmConfigFile, KeepsTenEntriesAndNeverReadsTheTwelfth) {
    std::string text = "# header\n";
    for (int i = 1; i <= 11; ++i)
        text += "-vm" + std::to_string(i) + " KNOWN\n";
    text += "twelfth"; // would draw a leading-dash warning if it were read
    Write("lib/jvm.cfg", text);
    EXPECT_EQ(Read(root), 10);
    EXPECT_EQ(warnings, "Warning: can't read more than 10 entries from config file\n");
    EXPECT_EQ(report, "");
    EXPECT_EQ(Table().size(), 10u);
    EXPECT_EQ(Table().back(), "-vm10");
}

// A file that names no VM is reported with its path, so that the exit code comes with a reason.
TEST_F(ReadJvmConfigFile, EmptyOrCommentsOnlyAreReportedWithTheFile) {
    for (const char* text : {"# one\n#two\n", ""}) {
        Write("lib/jvm.cfg", text);
        EXPECT_EQ(Read(root), 0);
        EXPECT_EQ(warnings, "");
        EXPECT_EQ(report, "Error: the Config File " + (root / "lib" / "jvm.cfg").string() +
                              " names no Java Virtual Machine.\n");
    }
}

TEST_F(ReadJvmConfigFile, MissingFileIsReportedWithTheRuntimeHome) {
    EXPECT_EQ(Read(root), 0);
    EXPECT_EQ(report, "Error: could not open Config File on (" + root.string() + ")\n");
}

TEST_F(ReadJvmConfigFile, RuntimeHomeTooLongForThePathIsNotFound) {
    const std::string home = root.string() + "/" + std::string(1010, 'h');
    EXPECT_EQ(Read(home), 0);
    EXPECT_NE(report.find("could not open Config File"), std::string::npos);
}

using SelectVm = TempFolder;

TEST_F(SelectVm, ChoosesTheFirstEntryWhoseLibraryExists) {
    Write("lib/client/libjvm.so", "");
    Write("lib/server/libjvm.so", "");
    Write("lib/libjvm.so", ""); // what an empty VM name would wrongly find
    struct Case {
        std::string config;
        const char* chosenFolder; // null: nothing chosen
    } cases[] = {
        {"-server KNOWN\n-client IGNORE\n", "server"},
        {"-client IGNORE\n-server KNOWN\n", "client"},
        {"-zero KNOWN\n-client KNOWN\n", "client"},
        {"-hotspot ALIASED_TO -server\n", "server"},
        // An empty entry names no folder; it must neither match lib/ itself nor read past its end.
        {"\n-zero KNOWN\n", nullptr},
        {"\n-client KNOWN\n", "client"},
        {"-" + std::string(1015, 'v') + " KNOWN\n-server KNOWN\n", "server"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config.substr(0, 40));
        Write("lib/jvm.cfg", c.config);
        Read(root);
        const std::optional<std::string> jvmPath = SelectKnownVm(root.string(), table);
        EXPECT_EQ(jvmPath.has_value(), c.chosenFolder != nullptr);
        if (c.chosenFolder && jvmPath)
            EXPECT_EQ(*jvmPath, (root / "lib" / c.chosenFolder / "libjvm.so").string());
        ReleaseKnownVmTable(&table);
        EXPECT_TRUE(table.empty());
    }
}

TEST_F(SelectVm, FindsTheOldLayoutBelowTheArchitectureFolder) {
    Write(fs::path("lib") / GetArchitectureName() / "server" / "libjvm.so", "");
    const std::optional<std::string> jvmPath = FindJvmLibrary(root.string(), "server");
    ASSERT_TRUE(jvmPath);
    EXPECT_EQ(*jvmPath, (root / "lib" / GetArchitectureName() / "server" / "libjvm.so").string());
}

TEST_F(SelectVm, PathThatDoesNotFitIsNotFound) {
    Write("lib/server/libjvm.so", "");
    const std::string home = root.string();
    const std::string needed = home + "/lib/server/libjvm.so";
    // A limit one byte below the path's length: not found; at its length: found.
    EXPECT_FALSE(FindJvmLibrary(home, "server", needed.size() - 1));
    EXPECT_EQ(FindJvmLibrary(home, "server", needed.size()), needed);
}

} // namespace
