// The command line, the option defaults, the banner and the start-up and
// exit paths of the real binary.
#include <ostream>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "board/fen.h"
#include "eval/dna.h"
#include "frontend/banner.h"
#include "board/options.h"
#include "frontend/startup.h"
#include "game/gamelist.h"
#include "platform/posix.h"
#include "startup_run.h"

namespace {

using startup_test::ListDir;
using startup_test::ReadFile;
using startup_test::RunEngine;
using startup_test::ScratchDir;
using startup_test::WriteFile;

// The tablebase path expected whenever a command line has no --egtbpath. ParseCase uses it as a
// default, so a row that leaves .egtb out also checks that the path was not disturbed.
constexpr const char* kDefaultEgtb = "/egtb/three;/etc/four;/egtb/five";

// Parses "vantrel <args>" in-process and returns what it printed.
std::string Parse(const std::vector<std::string>& args) {
  // Word 0 stands for the program name, as in a real argv, so the parser's own arguments start at
  // index 1.
  std::vector<std::string> words{"vantrel"};
  words.insert(words.end(), args.begin(), args.end());
  // The pointers are taken only after the last insert into words. If words grew later, its strings
  // could move and leave argv dangling.
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  // As for main, argv ends with a null pointer that is not counted: argc comes from words.size(),
  // not argv.size().
  argv.push_back(nullptr);
  // Only one stdout capture can be open at a time, so this one is closed again before returning.
  // The parsed values themselves are left in the globals g_Options and g_szInitialCommand, where
  // the callers look for them.
  testing::internal::CaptureStdout();
  ParseCommandLine(static_cast<int>(words.size()), argv.data());
  return testing::internal::GetCapturedStdout();
}

// One command line and the whole outcome expected of it. The member defaults are the values of
// untouched options, so a row names only what its arguments change, while the test still compares
// each field and notices an option that changed by accident.
struct ParseCase {
  const char* name;
  std::vector<std::string> args;
  ULONG cpus = 1;
  // Counted in table entries, not bytes. At 16 bytes an entry, 65536 entries make the 1 Mb that
  // the banner reports.
  ULONG hash = 65536;
  const char* book = "book.bin";
  const char* egtb = kDefaultEgtb;
  const char* log = "vantrel.log";
  // The comparison is exact, so a row that keeps the empty default demands a silent parser.
  const char* out = "";  // exact console output of the parser
};

// Sizes with a unit become entries of 16 bytes, then round down to a power of two: 16m is 16777216
// / 16 = 1048576, and 3m gives 196608, which drops to 131072. A bare number is already an entry
// count, so 900 becomes 512. Nonzero results never fall below 4, one bucket. An unknown unit is
// reported but the number still counts as bytes: 1024x gives 1024 / 16 = 64, and 20x gives 1,
// raised to 4. Sizes that are too large leave 0 entries.
const ParseCase kParseCases[] = {
    {.name = "NoArguments", .args = {}},
    // --cpus: 1..64 kept, anything else falls back to 2 threads.
    {.name = "Cpus4", .args = {"--cpus", "4"}, .cpus = 4},
    {.name = "Cpus64", .args = {"--cpus", "64"}, .cpus = 64},
    {.name = "Cpus0", .args = {"--cpus", "0"}, .cpus = 2},
    {.name = "Cpus65", .args = {"--cpus", "65"}, .cpus = 2},
    {.name = "CpusNotANumber", .args = {"--cpus", "x"}, .cpus = 2},
    {.name = "CpusNegative", .args = {"--cpus", "-1"}, .cpus = 2},
    {.name = "CpusHuge", .args = {"--cpus", "99999999999999999999999"}, .cpus = 2},
    {.name = "CpusUpperCase", .args = {"--CPUS", "4"}, .cpus = 4},
    {.name = "CpusTrailing",
     .args = {"--cpus"},
     .out = "Error (unknown argument): \"--cpus\"; try --help\n"},
    {.name = "LaterOptionWins", .args = {"--cpus", "3", "--cpus", "5"}, .cpus = 5},
    // --hash: bytes with a unit, a bare entry count, or none.
    {.name = "Hash16m", .args = {"--hash", "16m"}, .hash = 1048576},
    {.name = "Hash64m", .args = {"--hash", "64m"}, .hash = 4194304},
    {.name = "Hash16M", .args = {"--hash", "16M"}, .hash = 1048576},
    {.name = "Hash3mRoundsDown", .args = {"--hash", "3m"}, .hash = 131072},
    {.name = "Hash1k", .args = {"--hash", "1K"}, .hash = 64},
    {.name = "Hash1g", .args = {"--hash", "1g"}, .hash = 67108864},
    {.name = "Hash4095m", .args = {"--hash", "4095m"}, .hash = 134217728},
    {.name = "HashBadUnit",
     .args = {"--hash", "1024x"},
     .hash = 64,
     .out = "Error (unrecognized size): \"1024x\"\n"},
    {.name = "Hash8gTooLarge",
     .args = {"--hash", "8g"},
     .hash = 0,
     .out = "Error (size too large): \"8g\"\n"},
    // 4g and 5g wrap in 32 bits (to 0 and to 1g); both are refused.
    {.name = "Hash4gTooLarge",
     .args = {"--hash", "4g"},
     .hash = 0,
     .out = "Error (size too large): \"4g\"\n"},
    {.name = "Hash5gTooLarge",
     .args = {"--hash", "5g"},
     .hash = 0,
     .out = "Error (size too large): \"5g\"\n"},
    {.name = "HashHugeNumberWithUnit",
     .args = {"--hash", "99999999999999999999k"},
     .hash = 0,
     .out = "Error (size too large): \"99999999999999999999k\"\n"},
    {.name = "HashBareCount", .args = {"--hash", "900"}, .hash = 512},
    {.name = "HashBareLargestCount", .args = {"--hash", "268435455"}, .hash = 134217728},
    {.name = "HashBareCountTooLarge",
     .args = {"--hash", "4294967295"},
     .hash = 0,
     .out = "Error (size too large): \"4294967295\"\n"},
    {.name = "HashBareCountBeyond32Bits",
     .args = {"--hash", "4294967296"},
     .hash = 0,
     .out = "Error (size too large): \"4294967296\"\n"},
    {.name = "HashOneEntryIsOneBucket", .args = {"--hash", "1"}, .hash = 4},
    {.name = "HashTwoEntriesIsOneBucket", .args = {"--hash", "2"}, .hash = 4},
    {.name = "HashFourEntries", .args = {"--hash", "4"}, .hash = 4},
    {.name = "HashBadUnitTinySize",
     .args = {"--hash", "20x"},
     .hash = 4,
     .out = "Error (unrecognized size): \"20x\"\n"},
    {.name = "HashNo", .args = {"--hash", "no"}, .hash = 0},
    {.name = "HashNone", .args = {"--hash", "NONE"}, .hash = 0},
    {.name = "HashNotANumber", .args = {"--hash", "lots"}, .hash = 0},
    {.name = "HashTrailing",
     .args = {"--hash"},
     .out = "Error (unknown argument): \"--hash\"; try --help\n"},
    // File names.
    {.name = "BookNone", .args = {"--book", "-"}, .book = ""},
    {.name = "BookName", .args = {"--book", "my.bin"}, .book = "my.bin"},
    {.name = "EgtbNone", .args = {"--egtbpath", "-"}, .egtb = ""},
    {.name = "EgtbPath", .args = {"--egtbpath", "/tb/a;/tb/b"}, .egtb = "/tb/a;/tb/b"},
    {.name = "LogfileNoneKeepsDash", .args = {"--logfile", "-"}, .log = "-"},
    {.name = "LogfileName", .args = {"--LogFile", "run.out"}, .log = "run.out"},
    {.name = "LogfileTrailing",
     .args = {"--logfile"},
     .out = "Error (unknown argument): \"--logfile\"; try --help\n"},
    // Unknown words are reported and parsing goes on.
    {.name = "UnknownThenKnown",
     .args = {"--fast", "--cpus", "3", "extra"},
     .cpus = 3,
     .out = "Error (unknown argument): \"--fast\"; try --help\n"
            "Error (unknown argument): \"extra\"; try --help\n"},
    {.name = "OptionWithoutDashes",
     .args = {"cpus", "4"},
     .out = "Error (unknown argument): \"cpus\"; try --help\n"
            "Error (unknown argument): \"4\"; try --help\n"},
};

// Test names show the case, not a byte dump of it.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class ParseCommandLineTest : public testing::TestWithParam<ParseCase> {};

// The checks are all EXPECT, so one wrong option does not hide the state of the others.
TEST_P(ParseCommandLineTest, SetsOptions) {
  const ParseCase& c = GetParam();
  // Must come before the reads of g_Options below, since those show whatever the latest Parse left
  // behind.
  const std::string out = Parse(c.args);
  EXPECT_EQ(out, c.out);
  EXPECT_EQ(g_Options.uSearcherThreads, c.cpus);
  EXPECT_EQ(g_Options.uMainHashEntries, c.hash);
  EXPECT_STREQ(g_Options.BookFileName, c.book);
  EXPECT_STREQ(g_Options.EGTBPath, c.egtb);
  EXPECT_STREQ(g_Options.LogfileName, c.log);
}

// Row names become test names, so each must be unique and hold only letters, digits or
// underscores; gtest aborts at registration otherwise.
INSTANTIATE_TEST_SUITE_P(Cases, ParseCommandLineTest, testing::ValuesIn(kParseCases),
                         [](const testing::TestParamInfo<ParseCase>& info) {
                           return std::string(info.param.name);
                         });

// Covers the fields that the table above does not compare, after filling some of them with values
// that differ from their defaults.
TEST(ParseCommandLine, DefaultsOfTheWholeRecord) {
  // Dirty the record first: the parser must start from zeros.
  g_Options.fRated = 1;
  g_Options.uSearchNodeLimit = 77;
  g_Options.szBestLine[0] = 'x';
  g_Options.BatchMode = 1;
  // The initial command lives in its own buffer outside g_Options, so clearing the record alone
  // would leave this old text to be run.
  std::snprintf(g_szInitialCommand, sizeof(g_szInitialCommand), "old\r\n");
  Parse({});

  EXPECT_EQ(g_Options.ComputerTimeRemainingSec, 600u);
  EXPECT_EQ(g_Options.OpponentTimeRemainingSec, 600u);
  EXPECT_EQ(g_Options.fRated, 0u);
  EXPECT_EQ(g_Options.fOpponentIsComputer, 0u);
  EXPECT_EQ(g_Options.SearchDepthLimit, 63u);
  EXPECT_EQ(g_Options.uSearchNodeLimit, 0u);
  EXPECT_EQ(g_Options.ThinkOnOpponentsTime, 1u);
  EXPECT_EQ(g_Options.PonderingNow, 0u);
  EXPECT_EQ(g_Options.ThinkingNow, 0u);
  EXPECT_EQ(g_Options.MoveToPonder.uMove, 0u);
  EXPECT_EQ(g_Options.PostLines, 1u);
  EXPECT_EQ(g_Options.SearchTimeLimit, 0u);
  EXPECT_EQ(g_Options.MovesPerTimePeriod, 0u);
  EXPECT_STREQ(g_Options.szBestLine, "");
  EXPECT_EQ(g_Options.AnnounceOpening, 1u);
  EXPECT_EQ(g_Options.BatchMode, 0u);
  EXPECT_EQ(g_Options.VerbosePosting, 1u);
  EXPECT_EQ(g_Options.Xboard, 0u);
  EXPECT_EQ(g_Options.StatusLine, 1u);
  EXPECT_EQ(g_Options.FastScript, 0u);
  EXPECT_EQ(g_Options.ResignThreshold, 0);
  EXPECT_EQ(g_Options.eClockMode, CLOCK_DISABLED);
  EXPECT_EQ(g_Options.eGameSpeed, 0u);
  EXPECT_EQ(g_Options.ePlayMode, MODE_FORCE);
  EXPECT_STREQ(g_szInitialCommand, "");
}

// The parser keeps the semicolon and does not split the commands; it only appends a line end, so
// the text looks like a typed line.
TEST(ParseCommandLine, BatchAndInitialCommand) {
  Parse({"--batch", "--command", "new; go"});
  EXPECT_EQ(g_Options.BatchMode, 1u);
  EXPECT_STREQ(g_szInitialCommand, "new; go\r\n");
}

TEST(ParseCommandLine, LongTextsAreCut) {
  // Longer than the 255 characters that survive in each of the four texts.
  const std::string longText(300, 'a');
  Parse({"--command", longText, "--book", longText, "--logfile", longText, "--egtbpath", longText});
  // The line end is kept at the cost of the text: 253 characters plus "\r\n" make the same 255 as
  // the names below, which need no line end.
  EXPECT_EQ(std::string(g_szInitialCommand), std::string(253, 'a') + "\r\n");
  EXPECT_EQ(std::string(g_Options.BookFileName), std::string(255, 'a'));
  EXPECT_EQ(std::string(g_Options.LogfileName), std::string(255, 'a'));
  EXPECT_EQ(std::string(g_Options.EGTBPath), std::string(255, 'a'));
}

// "--cpus" is used up as the book name, which leaves "4" as a stray word to be reported and the
// thread count at its default of 1.
TEST(ParseCommandLine, ArgumentIsTakenEvenWhenItLooksLikeAnOption) {
  // The word after an option that takes an argument is that argument.
  const std::string out = Parse({"--book", "--cpus", "4"});
  EXPECT_STREQ(g_Options.BookFileName, "--cpus");
  EXPECT_EQ(g_Options.uSearcherThreads, 1u);
  EXPECT_EQ(out, "Error (unknown argument): \"4\"; try --help\n");
}

// ---------------------------------------------------------------- new game

std::string GameFen() {
  char* sz = PositionToFen(GetRootPosition());
  // A null result turns into an empty string, since building a std::string from a null pointer is
  // undefined. The text is copied here, before the buffer is released.
  std::string fen = sz ? sz : "";
  SystemFreeMemoryIfSet(sz);
  return fen;
}

TEST(PreGameReset, ResetsTheBoardOnlyWhenAsked) {
  const char* kOther = "4k3/8/8/8/8/8/8/4K2R w K - 0 1";
  struct Case {
    FLAG fResetBoard;
    bool startPosition;
  };
  // The FALSE case matters as much as the TRUE one: it shows that a position set up beforehand
  // survives the reset.
  for (const Case c : {Case{TRUE, true}, Case{FALSE, false}}) {
    Parse({"--logfile", "-"});
    // Has to follow Parse, which sets PostLines back to 1.
    g_Options.PostLines = 0;  // no board dump
    ASSERT_TRUE(ResetGameFromFen(kOther));
    // Both expected strings are read back through GameFen, so the final comparison does not depend
    // on how the engine formats a FEN.
    const std::string other = GameFen();
    ASSERT_TRUE(ResetGameFromFen(START_FEN));
    const std::string start = GameFen();
    // The start position was loaded last, so the other one must be put back. Without this the TRUE
    // case would pass even if PreGameReset did nothing.
    ASSERT_TRUE(ResetGameFromFen(kOther));
    EXPECT_EQ(PreGameReset(c.fResetBoard), 1u);
    EXPECT_EQ(GameFen(), c.startPosition ? start : other) << "fResetBoard " << c.fResetBoard;
  }
}

// ---------------------------------------------------------------- banner

std::vector<std::string> BannerLines(ULONG uThreads, ULONG uHashEntries) {
  // Parse fills in the defaults and must come first, or it would overwrite the two values set
  // next. It also closes its own stdout capture before the one below opens.
  Parse({});
  g_Options.uSearcherThreads = uThreads;
  g_Options.uMainHashEntries = uHashEntries;
  testing::internal::CaptureStdout();
  PrintBanner();
  const std::string text = testing::internal::GetCapturedStdout();
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Each pass takes the text up to the next newline and moves start just past it, so "a\n\nb\n"
  // gives "a", "" and "b". Empty lines are kept, because the tests address banner lines by index.
  for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) {
    lines.push_back(text.substr(start, nl - start));
  }
  // Text after the last newline would leave start short of the end. This is an EXPECT because
  // ASSERT cannot be used in a function that returns a value.
  EXPECT_EQ(start, text.size()) << "the banner ends with a newline";
  return lines;
}

TEST(Banner, LinesInOrder) {
  const std::vector<std::string> lines = BannerLines(1, 65536);
  // ASSERT stops the test here, before a short banner could be indexed out of range.
  ASSERT_EQ(lines.size(), 12u);
  // The build time changes with each build, so only its shape is matched. The day may begin with a
  // space, as in "Jan  5 2024".
  EXPECT_TRUE(std::regex_match(
      lines[0], std::regex(R"(Vantrel 1\.00 \(built on [A-Z][a-z]{2} [ 123]\d \d{4} \d\d:\d\d:\d\d\):)")))
      << lines[0];
  EXPECT_EQ(lines[2], "    $Id$");
  EXPECT_EQ(lines[4], "    Make profile used: P.G.O");
  EXPECT_EQ(lines[5], "    Multiprocessor enabled; 1 searcher thread");
  EXPECT_EQ(lines[6], "    Performance counters");
  EXPECT_EQ(lines[7], "    Hash sizes: 1 Mb (main), 3 Mb / thread (pawn), 15 Mb / thread (eval)");
  EXPECT_EQ(lines[8], "    QCheckPlies: 1");
  EXPECT_EQ(lines[9], "    FutilityBase: 50");
  EXPECT_EQ(lines[10], "    Logging Eval DNA.");
  EXPECT_EQ(lines[11], "    IID R-factor: 2 ply");
}

// Checks the singular and plural of "thread" and the size arithmetic at 16 bytes an entry: 4194304
// entries are 64 Mb, 134217728 are 2048 Mb, or 2^31 bytes, which no longer fits a signed 32-bit
// number, and 32768 are half a megabyte, shown as 0.
TEST(Banner, ThreadsAndHashSize) {
  struct Case {
    ULONG threads, entries;
    const char* threadLine;
    const char* hashMb;
  };
  const Case cases[] = {
      {1, 0, "    Multiprocessor enabled; 1 searcher thread", "0 Mb (main)"},
      {2, 4194304, "    Multiprocessor enabled; 2 searcher threads", "64 Mb (main)"},
      {64, 134217728, "    Multiprocessor enabled; 64 searcher threads", "2048 Mb (main)"},
      // Below one megabyte the size shows as 0.
      {1, 32768, "    Multiprocessor enabled; 1 searcher thread", "0 Mb (main)"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> lines = BannerLines(c.threads, c.entries);
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[5], c.threadLine);
    // Searches for a piece of the line, because the pawn and eval sizes follow the main one.
    EXPECT_NE(lines[7].find(std::string("Hash sizes: ") + c.hashMb), std::string::npos) << lines[7];
  }
}

// ---------------------------------------------------------------- the binary

const std::string kBinary = VANTREL_BINARY;

// The program name is a parameter because the engine prints the name it was started with, and
// RunEngine passes the full path as argv[0].
std::string Usage(const std::string& program) {
  return "Usage: " + program +
         " [--batch] [--command arg] [--logfile arg] [--egtbpath arg]\n"
         "                [--dnafile arg] [--cpus arg] [--hash arg]\n"
         "\n"
         "    --batch    : operate the engine without an input thread\n"
         "    --book     : specify the opening book to use or '-' for none\n"
         "    --command  : specify initial command(s) (requires arg)\n"
         "    --cpus     : indicate the number of cpus to use (1..64)\n"
         "    --hash     : indicate desired hash size (e.g. 16m, 1g)\n"
         "    --egtbpath : supplies the egtb path or '-' for none\n"
         "    --logfile  : indicate desired output logfile name or '-' for none\n"
         "    --dnafile  : indicate desired eval profile input (requres arg)\n"
         "\n"
         "Example: " + program + " --hash 256m --cpus 2\n"
         "         " + program +
         " --logfile test.out --batch --command \"test\" --dnafile test.in\n";
}

TEST(Binary, HelpPrintsUsageAndExits255WithoutLog) {
  // Options before --help are parsed (and may complain); nothing after it.
  struct Case {
    std::vector<std::string> args;
    std::string before;
  };
  // The words after --help would cause an error message if they were parsed, so the exact output
  // comparison shows that parsing stops there.
  const Case cases[] = {
      {{"--help"}, ""},
      {{"--HELP", "--cpus"}, ""},
      {{"--bogus", "--help", "--bogus2"}, "Error (unknown argument): \"--bogus\"; try --help\n"},
  };
  for (const Case& c : cases) {
    // A new directory for each case, so that files from one run cannot show up in the listing of
    // the next.
    ScratchDir dir;
    const auto r = RunEngine(kBinary, c.args, dir.path());
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, "Setting up, please wait...\n" + c.before + Usage(kBinary));
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(ListDir(dir.path()).empty()) << "no log file may be created";
  }
}

// Standard input is /dev/null, so the engine meets the end of input at once and should go through
// a full start and an orderly end without any command.
TEST(Binary, NormalStartPrintsBannerAndEndsWithZero) {
  ScratchDir dir;
  const auto r = RunEngine(kBinary, {}, dir.path());
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.status, 0);
  // rfind with position 0 can match only at the very start, which makes it a prefix test.
  EXPECT_EQ(r.out.rfind("Setting up, please wait...\n", 0), 0u) << r.out;
  const std::size_t banner = r.out.find("\nVantrel 1.00 (built on ");
  ASSERT_NE(banner, std::string::npos) << r.out;
  // find returns npos, the largest value, when the text is absent, so this comparison alone would
  // pass without the line; the check further down proves that it is there.
  EXPECT_LT(banner, r.out.find("MAIN THREAD: thread terminating.\n"));
  EXPECT_NE(r.out.find("    Multiprocessor enabled; 1 searcher thread\n"), std::string::npos);
  EXPECT_NE(r.out.find("    Hash sizes: 1 Mb (main)"), std::string::npos);
  EXPECT_NE(r.out.find("MAIN THREAD: thread terminating.\n"), std::string::npos);
  EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"vantrel.log"});
}

TEST(Binary, CommandLineReachesTheEngine) {
  struct Case {
    std::vector<std::string> args;
    std::string expected;  // a piece of standard output
  };
  // Each case looks for one piece of output, so "--hash 5g" appears twice: once for the message
  // and once for the 0 Mb table that results.
  const Case cases[] = {
      {{"--cpus", "1", "--hash", "64m", "--logfile", "-"}, "    Hash sizes: 64 Mb (main)"},
      {{"--cpus", "x", "--logfile", "-"}, "    Multiprocessor enabled; 2 searcher threads\n"},
      {{"--hash", "5g", "--logfile", "-"},
       "Error (size too large): \"5g\"\n"},
      {{"--hash", "5g", "--logfile", "-"}, "    Hash sizes: 0 Mb (main)"},
      {{"--logfile", "-", "--cpus"}, "Error (unknown argument): \"--cpus\"; try --help\n"},
      {{"--logfile", "-", "--whatever"}, "Error (unknown argument): \"--whatever\"; try --help\n"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    const auto r = RunEngine(kBinary, c.args, dir.path());
    // A bad option is reported but is not fatal: the engine still starts and ends with status 0.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(c.expected), std::string::npos) << c.expected << "\n--- in ---\n" << r.out;
  }
}

TEST(Binary, MissingDnaFileIsFatalBeforeTheLogOpens) {
  ScratchDir dir;
  // The relative name is looked up in the run's working directory, which is fresh and empty, so
  // the file cannot exist. No --logfile is given, so a log opened too early would appear there
  // under its default name.
  const auto r = RunEngine(kBinary, {"--dnafile", "nosuch.txt"}, dir.path());
  EXPECT_EQ(r.status, 255);
  // A dot does not match a newline in this regex syntax, so the parenthesis has to close on the
  // first line. The source line number is left open, as it shifts with edits.
  EXPECT_TRUE(std::regex_search(r.err, std::regex(R"(^Vantrel PANIC 0xb \(.*\)\nLocation: main at line \d+\n\n)")))
      << r.err;
  EXPECT_NE(r.err.find("\nnosuch.txt\n"), std::string::npos) << r.err;
  // The report carries the banner.
  EXPECT_NE(r.out.find("Vantrel 1.00 (built on "), std::string::npos);
  EXPECT_EQ(r.out.find("MAIN THREAD"), std::string::npos);
  EXPECT_TRUE(ListDir(dir.path()).empty()) << "nothing may reach a log file";
}

TEST(Binary, ReadableDnaFileIsLoaded) {
  ScratchDir dir;
  // The string is allocated for the caller, who releases it with free once it has been written
  // out.
  char* szDna = EvalDnaToString();
  ASSERT_NE(szDna, nullptr);
  // The weights come from this process and are read by the engine process, with a leading # line
  // to show that the loader accepts comments.
  WriteFile(dir / "weights.txt", std::string("# default weights\n") + szDna);
  std::free(szDna);
  const auto r = RunEngine(kBinary, {"--dnafile", "weights.txt", "--logfile", "-"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
}

// Batch mode takes its input from --command, so with none given there is nothing to run and the
// engine stops with a panic instead of the usual batch ending.
TEST(Binary, BatchModeWithoutCommandIsFatal) {
  ScratchDir dir;
  const auto r = RunEngine(kBinary, {"--batch", "--logfile", "-"}, dir.path());
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.err.rfind("Vantrel PANIC 0x8 (", 0), 0u) << r.err;
}

}  // namespace
