// The log file: numbered backups, opening and closing, and what the real
// binary leaves on disk.
#include <ostream>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "eval/dna.h"
#include "frontend/logfile.h"
#include "board/options.h"
#include "platform/posix.h"
#include "platform/special_files.h"
#include "startup_run.h"

namespace {

using startup_test::ListDir;
using startup_test::ReadFile;
using startup_test::RunEngine;
using startup_test::ScratchDir;
using startup_test::WriteFile;
namespace fs = std::filesystem;

using Files = std::map<std::string, std::string>;  // relative name -> contents

// Maps each regular file below root to its contents, under its path relative to root, so one
// comparison with a Files literal checks names, places and text together. Directories are left
// out, and so is a dangling link, because is_regular_file follows the link and finds nothing;
// tests that use BlockName therefore don't list the blocked name.
Files ReadTree(const fs::path& root) {
  Files files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) {
      files[fs::relative(entry.path(), root).string()] = ReadFile(entry.path());
    }
  }
  return files;
}

// ---------------------------------------------------------------- BackupLogFile

struct BackupCase {
  const char* name;
  // Files put on disk before the call. A directory exists in the test only if one of these names
  // lies in it, so MissingDirectory really has no nodir.
  Files before;
  const char* file;  // the name handed to BackupLogFile, relative
  // 1 when the log was moved to a numbered name, 0 when there was nothing to move.
  FLAG result;
  Files after;
};

// The rows pin the naming rule. A file name that starts with three or more digits and has
// something after them is counted up, so 999vantrel.log becomes 1000vantrel.log; other names get
// 000 in front, so 12.log becomes 00012.log and 123 becomes 000123. A backup whose new name is
// taken pushes that file up first, until a number is free: with 000x.log and 002x.log present, 000
// moves to 001 and 002 stays where it is.
const BackupCase kBackupCases[] = {
    {"Missing", {}, "vantrel.log", 0, {}},
    {"MissingDirectory", {}, "nodir/run.log", 0, {}},
    {"First", {{"vantrel.log", "a"}}, "vantrel.log", 1, {{"000vantrel.log", "a"}}},
    {"ChainShiftsUp",
     {{"x.log", "new"}, {"000x.log", "mid"}, {"001x.log", "old"}},
     "x.log",
     1,
     {{"000x.log", "new"}, {"001x.log", "mid"}, {"002x.log", "old"}}},
    {"GapEndsTheChain",
     {{"x.log", "new"}, {"000x.log", "mid"}, {"002x.log", "old"}},
     "x.log",
     1,
     {{"000x.log", "new"}, {"001x.log", "mid"}, {"002x.log", "old"}}},
    {"NumberedNameCountsOn", {{"999vantrel.log", "a"}}, "999vantrel.log", 1,
     {{"1000vantrel.log", "a"}}},
    {"ThreeDigitsOnlyIsNotNumbered", {{"123", "a"}}, "123", 1, {{"000123", "a"}}},
    {"TwoDigitsIsNotNumbered", {{"12.log", "a"}}, "12.log", 1, {{"00012.log", "a"}}},
    {"NumberGoesBeforeTheFileName", {{"logs/run.log", "a"}}, "logs/run.log", 1,
     {{"logs/000run.log", "a"}}},
    {"DigitsInTheDirectoryDoNotCount", {{"123/run.log", "a"}}, "123/run.log", 1,
     {{"123/000run.log", "a"}}},
    {"NumberedNameInADirectory", {{"logs/007run.log", "a"}, {"logs/008run.log", "b"}},
     "logs/007run.log", 1, {{"logs/008run.log", "a"}, {"logs/009run.log", "b"}}},
};

// Test names show the case, not a byte dump of it.
void PrintTo(const BackupCase& c, std::ostream* os) { *os << c.name; }

class BackupLogFileTest : public testing::TestWithParam<BackupCase> {};

// Builds the row's files in a fresh directory, makes one call and compares the whole tree, so a
// leftover original, a lost backup or an unexpected extra file fails the row as surely as wrong
// contents.
TEST_P(BackupLogFileTest, MovesFiles) {
  const BackupCase& c = GetParam();
  ScratchDir dir;
  for (const auto& [name, text] : c.before) {
    // For a plain name the parent is the scratch directory itself; create_directories accepts one
    // that already exists.
    fs::create_directories((dir / name).parent_path());
    WriteFile(dir / name, text);
  }
  EXPECT_EQ(BackupLogFile((dir / c.file).c_str()), c.result);
  EXPECT_EQ(ReadTree(dir.path()), c.after);
}

// The row's name becomes part of the test name, so googletest needs each name to be unique and
// free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, BackupLogFileTest, testing::ValuesIn(kBackupCases),
                         [](const testing::TestParamInfo<BackupCase>& info) {
                           return std::string(info.param.name);
                         });

// A target that cannot be created: a dangling link in the way.
void BlockName(const fs::path& path) { fs::create_symlink("no-such-target", path); }

// With the first backup name blocked, the log can't move: the call returns 0, names the file on
// stderr and leaves the original text in place.
TEST(BackupLogFile, FailedCopyIsReportedAndKeepsTheFile) {
  ScratchDir dir;
  WriteFile(dir / "x.log", "keep me");
  BlockName(dir / "000x.log");
  testing::internal::CaptureStderr();
  EXPECT_EQ(BackupLogFile((dir / "x.log").c_str()), 0u);
  const std::string err = testing::internal::GetCapturedStderr();
  // rfind with start position 0 can match only at the very beginning, so this asks whether the
  // message starts with the function's name.
  EXPECT_EQ(err.rfind("BackupLogFile: ", 0), 0u) << err;
  EXPECT_NE(err.find("x.log"), std::string::npos) << err;
  EXPECT_EQ(ReadFile(dir / "x.log"), "keep me");
}

// To free the name x.log, 000x.log would first have to become 001x.log, and that name is blocked.
// The failure at the far end must stop the earlier moves too, or "new" would overwrite "mid".
TEST(BackupLogFile, FailureDeepInTheChainLeavesEveryFile) {
  ScratchDir dir;
  WriteFile(dir / "x.log", "new");
  WriteFile(dir / "000x.log", "mid");
  BlockName(dir / "001x.log");
  testing::internal::CaptureStderr();
  EXPECT_EQ(BackupLogFile((dir / "x.log").c_str()), 0u);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.rfind("BackupLogFile: ", 0), 0u) << err;
  // The blocking link at 001x.log still dangles, so it does not show up in the tree.
  EXPECT_EQ(ReadTree(dir.path()), (Files{{"x.log", "new"}, {"000x.log", "mid"}}));
}

TEST(BackupLogFile, BackupNameTooLongIsRefused) {
  ScratchDir dir;
  // 255 characters in all: the numbered name would need 258.
  const std::string base = dir.path().string() + "/";
  // Pads the full path, not just the file name, to 255 characters: a base of 20 gets 235 letters.
  // The base must be shorter than 255, since the subtraction is unsigned.
  const std::string name = base + std::string(255 - base.size(), 'l');
  WriteFile(name, "keep me");
  testing::internal::CaptureStderr();
  EXPECT_EQ(BackupLogFile(name.c_str()), 0u);
  EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("BackupLogFile: ", 0), 0u);
  // One entry means that no backup under a shortened name was left behind.
  EXPECT_EQ(ListDir(dir.path()).size(), 1u);
  EXPECT_EQ(ReadFile(name), "keep me");
}

// ---------------------------------------------------------------- OpenLogfile

class OpenLogfileTest : public testing::Test {
 protected:
  // Only stores the name, cut to the size of the option buffer; it takes effect at the next
  // OpenLogfile call.
  void SetName(const std::string& name) {
    std::snprintf(g_Options.LogfileName, sizeof(g_Options.LogfileName), "%s", name.c_str());
  }
  // g_pLogFile is global and outlives the test, so it is closed here even when an ASSERT ended the
  // body early. This happens before dir_ is destroyed, and it relies on a close without an open
  // log being harmless.
  void TearDown() override { CloseLogFile(); }
  ScratchDir dir_;
};

TEST_F(OpenLogfileTest, NoNameMeansNoLog) {
  for (const char* name : {"", "-"}) {
    SetName(name);
    EXPECT_EQ(OpenLogfile(), 0u);
    EXPECT_EQ(g_pLogFile, nullptr);
  }
}

// Trace writes to the console and the log, LogPrintf to the log alone; the new e.log must hold
// both lines in call order, with the earlier text moved to 000e.log.
TEST_F(OpenLogfileTest, ExistingLogIsMovedAsideAndANewOneWritten) {
  WriteFile(dir_ / "e.log", "previous run");
  SetName((dir_ / "e.log").string());
  ASSERT_EQ(OpenLogfile(), 1u);
  ASSERT_NE(g_pLogFile, nullptr);
  testing::internal::CaptureStdout();
  Trace("to both\n");
  LogPrintf("to the log\n");
  // The console text is dropped on purpose; the call is still needed to end the capture and
  // restore stdout.
  testing::internal::GetCapturedStdout();
  // Closing comes before reading the tree, because text still buffered in the stream would not be
  // on disk yet.
  CloseLogFile();
  EXPECT_EQ(g_pLogFile, nullptr);
  EXPECT_EQ(ReadTree(dir_.path()),
            (Files{{"000e.log", "previous run"}, {"e.log", "to both\nto the log\n"}}));
}

// The second open comes without a close in between. Finding "first" in a.log and nothing else
// there shows that the old stream was flushed and that later lines went to b.log.
TEST_F(OpenLogfileTest, OpeningAgainClosesTheFirstLog) {
  SetName((dir_ / "a.log").string());
  ASSERT_EQ(OpenLogfile(), 1u);
  LogPrintf("first\n");
  SetName((dir_ / "b.log").string());
  ASSERT_EQ(OpenLogfile(), 1u);
  LogPrintf("second\n");
  CloseLogFile();
  EXPECT_EQ(ReadTree(dir_.path()), (Files{{"a.log", "first\n"}, {"b.log", "second\n"}}));
}

// When the old log can't be moved aside, OpenLogfile still succeeds but keeps the old text and
// writes after it. Both functions report this on stderr, and the log carries the notice too,
// between the old run and the new one or at least in the same file.
TEST_F(OpenLogfileTest, FailedBackupAppendsInsteadOfTruncating) {
  WriteFile(dir_ / "e.log", "previous run\n");
  BlockName(dir_ / "000e.log");
  SetName((dir_ / "e.log").string());
  testing::internal::CaptureStderr();
  ASSERT_EQ(OpenLogfile(), 1u);
  LogPrintf("this run\n");
  CloseLogFile();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("BackupLogFile: "), std::string::npos) << err;
  EXPECT_NE(err.find("OpenLogfile: "), std::string::npos) << err;
  const std::string log = ReadFile(dir_ / "e.log");
  EXPECT_EQ(log.rfind("previous run\n", 0), 0u) << log;
  EXPECT_NE(log.find("OpenLogfile: "), std::string::npos) << "the log says it was appended to";
  EXPECT_NE(log.find("this run\n"), std::string::npos);
}

// ---------------------------------------------------------------- names that are no regular file

// What is at a path, the link itself not followed.
std::string KindOf(const fs::path& path) {
  // symlink_status reports a missing path as not_found instead of throwing, so a file that
  // vanished shows up as "none" in a failed comparison.
  const fs::file_status st = fs::symlink_status(path);
  switch (st.type()) {
    case fs::file_type::regular: return "regular";
    case fs::file_type::symlink: return "link";
    case fs::file_type::character: return "character device";
    case fs::file_type::fifo: return "fifo";
    case fs::file_type::not_found: return "none";
    default: return "other";
  }
}

// A device, a FIFO or a link is never copied, deleted or replaced: it is
// written to as it is, or, when that would block or cannot be done, the
// engine runs without a log.
TEST_F(OpenLogfileTest, NamesThatAreNoRegularFileAreNeverRotated) {
  WriteFile(dir_ / "target.log", "target\n");
  fs::create_symlink(dir_ / "target.log", dir_ / "link.log");
  fs::create_symlink(dir_ / "nowhere.log", dir_ / "dangling.log");
  ASSERT_TRUE(special_files::MakeFifo((dir_ / "fifo").string()));
  // Making device nodes usually needs privileges. If either node can't be made, both device cases
  // are skipped, while the FIFO and link cases still run.
  const bool fDevices =
      special_files::MakeMemoryDevice((dir_ / "null").string(), special_files::kNullMinor) &&
      special_files::MakeMemoryDevice((dir_ / "full").string(), special_files::kFullMinor);
  if (!fDevices) std::printf("note: no device nodes made here; their cases are skipped\n");

  struct Case {
    const char* szName;
    const char* szKind;  // before and after
    // Expected result of OpenLogfile. It is 0 for the FIFO, whose open for writing would wait for
    // a reader, and for the link whose target does not exist.
    FLAG fOpened;
    bool fNeedsDevices;
  } cases[] = {
      {"null", "character device", 1, true},
      {"full", "character device", 1, true},
      {"fifo", "fifo", 0, false},  // nobody reads it
      {"link.log", "link", 1, false},
      {"dangling.log", "link", 0, false},
  };
  for (const Case& c : cases) {
    if (c.fNeedsDevices && !fDevices) continue;
    SCOPED_TRACE(c.szName);
    // Taken afresh for each case, so the later comparison catches a numbered backup or a newly
    // created nowhere.log.
    const std::vector<std::string> before = ListDir(dir_.path());
    SetName((dir_ / c.szName).string());
    testing::internal::CaptureStderr();
    EXPECT_EQ(OpenLogfile(), c.fOpened);
    // Called even when the open failed: with no log open, the line must simply be dropped.
    LogPrintf("logged\n");
    CloseLogFile();
    const std::string err = testing::internal::GetCapturedStderr();
    if (c.fOpened) {
      // For "full", a device that refuses every write for lack of space, this also pins that the
      // lost line causes no message on stderr.
      EXPECT_EQ(err, "");
    } else {
      EXPECT_EQ(err.rfind("OpenLogfile: can't open \"" + (dir_ / c.szName).string(), 0), 0u) << err;
    }
    EXPECT_EQ(KindOf(dir_ / c.szName), c.szKind);
    EXPECT_EQ(ListDir(dir_.path()), before) << "no backup, no new file";
  }
  // The link was written through, its target appended to, not emptied.
  EXPECT_EQ(ReadFile(dir_ / "target.log"), "target\nlogged\n");
}

TEST_F(OpenLogfileTest, AFifoWithAReaderIsALog) {
  const fs::path fifo = dir_ / "fifo";
  ASSERT_TRUE(special_files::MakeFifo(fifo.string()));
  // The reader has to exist before OpenLogfile runs, or the FIFO would be refused as in the test
  // above. O_NONBLOCK lets this open return at once although nobody is writing yet.
  const int fdRead = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(fdRead, 0);
  SetName(fifo.string());
  ASSERT_EQ(OpenLogfile(), 1u);
  LogPrintf("through the pipe\n");
  CloseLogFile();
  char buf[64] = {};
  // The line is 17 bytes long including its newline. It waits in the pipe after the writer has
  // closed, because fdRead stays open, and the exact count shows that opening the log added no
  // text of its own.
  EXPECT_EQ(read(fdRead, buf, sizeof(buf) - 1), 17);
  EXPECT_STREQ(buf, "through the pipe\n");
  close(fdRead);
  EXPECT_EQ(KindOf(fifo), "fifo");
}

TEST(BackupLogFile, OnlyARegularFileIsMoved) {
  ScratchDir dir;
  ASSERT_TRUE(special_files::MakeFifo((dir / "x.log").string()));
  testing::internal::CaptureStderr();
  EXPECT_EQ(BackupLogFile((dir / "x.log").c_str()), 0u);
  // The whole message is compared, so a change to its wording has to be made here as well.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "BackupLogFile: \"" + (dir / "x.log").string() + "\" is not a regular file; not moving it.\n");
  EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"x.log"});
  EXPECT_EQ(KindOf(dir / "x.log"), "fifo");

  // One in the chain of backups stops the chain; the log is kept in place.
  ScratchDir chain;
  WriteFile(chain / "y.log", "new");
  // 000y.log would have to move up before y.log could take its name, but it is a FIFO and stays,
  // so y.log stays too.
  ASSERT_TRUE(special_files::MakeFifo((chain / "000y.log").string()));
  testing::internal::CaptureStderr();
  EXPECT_EQ(BackupLogFile((chain / "y.log").c_str()), 0u);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(ReadFile(chain / "y.log"), "new");
  EXPECT_EQ(KindOf(chain / "000y.log"), "fifo");
}

// Closing twice, or with no log ever opened, touches neither the closed
// log nor the console: the second close finds no stream to flush or close,
// and later lines reach the console only.
TEST_F(OpenLogfileTest, CloseWithoutLogDoesNothing) {
  SetName((dir_ / "c.log").string());
  ASSERT_EQ(OpenLogfile(), 1u);
  LogPrintf("logged\n");
  CloseLogFile();
  ASSERT_EQ(g_pLogFile, nullptr);

  testing::internal::CaptureStdout();
  for (int i = 0; i < 2; i++) {
    CloseLogFile();
    Trace("console %d\n", i);
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "console 0\nconsole 1\n");
  EXPECT_EQ(g_pLogFile, nullptr);
  EXPECT_EQ(ReadTree(dir_.path()), (Files{{"c.log", "logged\n"}}));

  // The log can still be opened afterwards: the closed one is rotated.
  ASSERT_EQ(OpenLogfile(), 1u);
  CloseLogFile();
  // The new c.log is empty, which shows that a normal open writes nothing to the log by itself.
  EXPECT_EQ(ReadTree(dir_.path()), (Files{{"000c.log", "logged\n"}, {"c.log", ""}}));
}

// ---------------------------------------------------------------- the binary

const std::string kBinary = VANTREL_BINARY;

TEST(LogfileBinary, BannerAndWeightsGoToTheLog) {
  ScratchDir dir;
  // The engine runs with the scratch directory as its working directory, so its default log,
  // vantrel.log, lands there.
  const auto r = RunEngine(kBinary, {}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string log = ReadFile(dir / "vantrel.log");
  // The console lines before the log opened are not in it; the banner is.
  EXPECT_EQ(log.find("Setting up, please wait..."), std::string::npos);
  EXPECT_EQ(log.rfind("Vantrel 1.00 (built on ", 0), 0u) << log;
  EXPECT_NE(log.find("MAIN THREAD: thread terminating.\n"), std::string::npos);

  // The test program holds the same built-in weights as the engine, so the expected text is
  // produced here instead of being written out. The string belongs to the caller, who copies it
  // and then frees it.
  char* szDna = EvalDnaToString();
  ASSERT_NE(szDna, nullptr);
  const std::string dna = szDna;
  std::free(szDna);
  EXPECT_NE(log.find("    Logging Eval DNA.\n" + dna + "    IID R-factor: 2 ply\n"), std::string::npos)
      << "the weight text follows the DNA line in the log";
  // Looking for the first line of the weights is enough to detect them on the console.
  EXPECT_EQ(r.out.find(dna.substr(0, dna.find('\n'))), std::string::npos)
      << "the weights never reach the console";
  // On the console the two lines that surround the weights in the log follow each other directly.
  EXPECT_NE(r.out.find("    Logging Eval DNA.\n    IID R-factor: 2 ply\n"), std::string::npos);
}

TEST(LogfileBinary, WideWeightsAreLoggedWhole) {
  // Weights of nine digits and a sign make the text longer than one
  // printer call holds (8191 characters); none of it may be lost.
  std::string dna;
  // Writes one line per table entry with uCount values separated by commas; an entry with three
  // values gives "-99999999,-99999999,-99999999". The engine must log this text back unchanged, so
  // the layout here has to match the one it prints.
  for (const DNA_ENTRY& entry : g_DnaTable) {
    for (ULONG u = 0; u < entry.uCount; u++) dna += (u == 0 ? "" : ",") + std::string("-99999999");
    dna += "\n";
  }
  // Guards the premise: if the table ever became too small, the text would fit in one call and the
  // test would prove nothing.
  ASSERT_GT(dna.size(), 8191u);
  ScratchDir dir;
  WriteFile(dir / "wide.dna", dna);
  const auto r = RunEngine(kBinary, {"--dnafile", "wide.dna"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string log = ReadFile(dir / "vantrel.log");
  EXPECT_NE(log.find("    Logging Eval DNA.\n" + dna + "    IID R-factor: 2 ply\n"), std::string::npos)
      << log.size();
}

// Run 2 moves run 1's log to 000; run 3 moves that one on to 001 and run 2's log to 000. The lower
// the number, the newer the backup.
TEST(LogfileBinary, ThreeStartsKeepTwoBackups) {
  ScratchDir dir;
  for (int run = 1; run <= 3; run++) {
    const auto r = RunEngine(kBinary, {}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    // Mark each run's log so that its place in the chain can be seen.
    std::FILE* f = std::fopen((dir / "vantrel.log").c_str(), "ab");
    ASSERT_NE(f, nullptr);
    // Appended after the engine has exited, so the mark is the last line of that run's log and
    // travels with the file when the next start renames it.
    std::fprintf(f, "run %d\n", run);
    std::fclose(f);
  }
  EXPECT_EQ(ListDir(dir.path()),
            (std::vector<std::string>{"000vantrel.log", "001vantrel.log", "vantrel.log"}));
  auto endsWith = [](const std::string& s, const std::string& tail) {
    // The size check must come first, since the subtraction would wrap round for a string shorter
    // than the tail.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
  };
  EXPECT_TRUE(endsWith(ReadFile(dir / "vantrel.log"), "run 3\n"));
  EXPECT_TRUE(endsWith(ReadFile(dir / "000vantrel.log"), "run 2\n"));
  EXPECT_TRUE(endsWith(ReadFile(dir / "001vantrel.log"), "run 1\n"));
}

TEST(LogfileBinary, LogNames) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    Files before;
    // Must be listed in plain byte order, as the result is sorted before the comparison:
    // 1000vantrel.log comes before 999vantrel.log because '1' is less than '9'.
    std::vector<std::string> after;  // files and directories, recursively
    const char* backup;              // where the old file must be, or null
  };
  const Case cases[] = {
      {"NoLog", {"--logfile", "-"}, {}, {}, nullptr},
      {"NumberedLog", {"--logfile", "999vantrel.log"}, {{"999vantrel.log", "old"}},
       {"1000vantrel.log", "999vantrel.log"}, "1000vantrel.log"},
      {"LogInADirectory", {"--logfile", "logs/run.log"}, {{"logs/run.log", "old"}},
       {"logs", "logs/000run.log", "logs/run.log"}, "logs/000run.log"},
      {"ChosenName", {"--logfile", "game.out"}, {}, {"game.out"}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    for (const auto& [name, text] : c.before) {
      fs::create_directories((dir / name).parent_path());
      WriteFile(dir / name, text);
    }
    const auto r = RunEngine(kBinary, c.args, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    // The banner reaches the console in every case, including the one that runs without a log.
    EXPECT_NE(r.out.find("Vantrel 1.00 (built on "), std::string::npos);
    std::vector<std::string> after;
    for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
      after.push_back(fs::relative(entry.path(), dir.path()).string());
    }
    // Directory iteration has no defined order, so the names are sorted to make the comparison
    // stable.
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, c.after);
    if (c.backup != nullptr) {
      // The old file lives on under its numbered name; the new log has the banner.
      EXPECT_EQ(ReadFile(dir / c.backup), "old");
      // The first key of before is the name the log had at the start; a row that sets backup must
      // therefore list its old log there.
      EXPECT_EQ(ReadFile(dir / c.before.begin()->first).rfind("Vantrel 1.00", 0), 0u);
    }
  }
}

// Unlike a FIFO without a reader, an ordinary name in a missing directory stops the engine. The
// panic text gives the name on a line of its own, and the directory is not created for it.
TEST(LogfileBinary, LogThatCannotBeCreatedIsFatal) {
  ScratchDir dir;
  const auto r = RunEngine(kBinary, {"--logfile", "nodir/run.log"}, dir.path());
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.err.rfind("Vantrel PANIC 0xb (", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("\nnodir/run.log\n"), std::string::npos) << r.err;
  EXPECT_TRUE(ListDir(dir.path()).empty());
}

// The engine started with a device or a FIFO nobody reads as its log: it
// starts, runs and ends normally, and the special file stays what it was.
TEST(LogfileBinary, SpecialFilesAsLogNamesStayAndNeverHangTheStart) {
  ScratchDir dir;
  ASSERT_TRUE(special_files::MakeFifo((dir / "fifo").string()));
  const bool fDevice = special_files::MakeMemoryDevice((dir / "null").string(), special_files::kNullMinor);
  if (!fDevice) std::printf("note: no device node made here; the device case is skipped\n");
  for (const char* szName : {"null", "fifo"}) {
    if (std::strcmp(szName, "null") == 0 && !fDevice) continue;
    SCOPED_TRACE(szName);
    // Recorded before the run, so the same check serves the device and the FIFO.
    const std::string kind = KindOf(dir / szName);
    const auto r = RunEngine(kBinary, {"--logfile", szName}, dir.path(), 20);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Vantrel 1.00 (built on "), std::string::npos);
    EXPECT_EQ(KindOf(dir / szName), kind);
  }
  // The full listing also shows that the engine did not fall back to its default vantrel.log when
  // it could not use the given name.
  EXPECT_EQ(ListDir(dir.path()), fDevice ? (std::vector<std::string>{"fifo", "null"})
                                         : (std::vector<std::string>{"fifo"}));
}

// The same rule as for OpenLogfile, seen through the engine: a failed backup is reported but does
// not stop the start, and the banner is added after the old text.
TEST(LogfileBinary, FailedBackupKeepsTheOldLog) {
  ScratchDir dir;
  WriteFile(dir / "vantrel.log", "previous run\n");
  BlockName(dir / "000vantrel.log");
  const auto r = RunEngine(kBinary, {}, dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("BackupLogFile: "), std::string::npos) << r.err;
  const std::string log = ReadFile(dir / "vantrel.log");
  EXPECT_EQ(log.rfind("previous run\n", 0), 0u);
  EXPECT_NE(log.find("Vantrel 1.00 (built on "), std::string::npos);
}

}  // namespace
