// The evaluation weights: defaults, their text, parsing and the DNA file.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "board/chess.h"
#include "eval/dna.h"
#include "dna_fixture.h"
#include "platform/special_files.h"

namespace {

namespace fs = std::filesystem;

using dna_test::CurrentWeights;
using dna_test::DnaText;
using dna_test::ReadFileBytes;
using dna_test::SetWeights;

void WriteFileBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Weights unlike the defaults, with signs and several widths.
std::vector<INT> Pattern() {
  std::vector<INT> weights(DNA_WEIGHT_COUNT);
  for (std::size_t i = 0; i < weights.size(); ++i) {
    weights[i] = static_cast<INT>(i % 3 == 0 ? -static_cast<INT>(i) : static_cast<INT>(i * 7));
  }
  return weights;
}

std::string Join(const std::vector<INT>& weights, const std::string& separator) {
  std::ostringstream out;
  for (std::size_t i = 0; i < weights.size(); ++i) {
    if (i) out << separator;
    out << weights[i];
  }
  return out.str();
}

using DnaTest = dna_test::WeightsTest;

std::string GoldenText() {
  return ReadFileBytes(fs::path(VANTREL_SOURCE_DIR) / "tests/eval/dna_default.txt");
}

TEST_F(DnaTest, DefaultTextMatchesGoldenCopy) {
  const std::string golden = GoldenText();
  ASSERT_EQ(golden.size(), 4582u);
  const std::string text = DnaText();
  EXPECT_EQ(text.size(), 4582u);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 56);
  EXPECT_EQ(text, golden);

  // Each line holds exactly its array's weights.
  std::istringstream lines(text);
  std::string line;
  for (const DNA_ENTRY& entry : g_DnaTable) {
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(static_cast<ULONG>(std::count(line.begin(), line.end(), ',') + 1), entry.uCount)
        << line;
  }
  EXPECT_EQ(CurrentWeights().size(), DNA_WEIGHT_COUNT);
  EXPECT_EQ(EvalDnaTextSize(), 18701u);
}

// The evaluation reads the arrays by name and index: a few entries whose
// place says which square, colour half or row they belong to.
TEST_F(DnaTest, NamedArraysUseBoardAndColourOrientation) {
  struct Case {
    const char* szWhat;
    INT iActual;
    INT iExpected;
  };
  const Case cases[] = {
      {"knight a8", g_KnightSquare[0x00], -12},
      {"knight d7", g_KnightSquare[0x13], 0},
      {"knight e5", g_KnightSquare[0x34], 8},
      {"knight off-board beside a8", g_KnightSquare[0x08], 0},
      {"pawn a7", g_PawnSquare[0x10], -8},
      {"pawn d5", g_PawnSquare[0x33], 9},
      {"white king b1 (castled corner)", g_KingSquareDanger[WHITE][0x71], 0},
      {"white king a8", g_KingSquareDanger[WHITE][0x00], 4},
      {"black king b8", g_KingSquareDanger[BLACK][0x01], 0},
      {"black king a1", g_KingSquareDanger[BLACK][0x70], 4},
      {"black passer rank 2", g_PassedPawn[BLACK][2], 162},
      {"white passer rank 7", g_PassedPawn[WHITE][7], 162},
      {"white candidate rank 7", g_CandidatePawn[WHITE][7], 0},
      {"knight blockade black rank 1", g_KnightBlockade[BLACK][1], 12},
      {"trade bonus class 2, 1 piece", g_TradePiecesBonus[2][1], 150},
      {"doubled pawns class 3, 8", g_DoubledPawns[3][8], -121},
      {"bishop pair with pair, 0 pawns", g_BishopPair[1][0], 53},
      {"passer by material 1 (unreachable)", g_PasserByMaterial[1], -1},
      {"king danger 41", g_KingDanger[41], -500},
      {"lost castling right", g_LostCastlingRight[0], -23},
  };
  for (const Case& c : cases) EXPECT_EQ(c.iActual, c.iExpected) << c.szWhat;
}

// One file content and what reading it must do.
struct ParseCase {
  std::string name;
  std::string content;
  bool fOk;
  std::vector<INT> expected;  // the weights afterwards
};

std::vector<ParseCase> ParseCases(const std::vector<INT>& defaults) {
  const std::vector<INT> pattern = Pattern();
  std::vector<ParseCase> cases;
  auto add = [&](std::string name, std::string content, bool fOk, std::vector<INT> expected) {
    cases.push_back({std::move(name), std::move(content), fOk, std::move(expected)});
  };

  add("commas", Join(pattern, ","), true, pattern);
  add("one per line", Join(pattern, "\n") + "\n", true, pattern);
  add("blanks and tabs", "  " + Join(pattern, " \t "), true, pattern);
  add("crlf line ends", Join(pattern, ",\r\n"), true, pattern);
  {
    std::vector<INT> plus = pattern;
    for (INT& w : plus) w = w < 0 ? -w : w;
    add("plus signs separate", "+" + Join(plus, ",+"), true, plus);
  }
  add("comment lines", "# a header line\n#\n" + Join(pattern, ",\n# between\n") + "\n# end", true,
      pattern);
  {
    // "12#34" then "56": the line end goes with the comment, the digits join.
    const std::vector<INT> rest(pattern.begin() + 2, pattern.end());
    std::vector<INT> joined = {1256};
    joined.insert(joined.end(), rest.begin(), rest.end());
    joined.push_back(999);
    add("comment joins digits", "12#34\n56," + Join(rest, ",") + ",999", true, joined);
    std::vector<INT> spaced = {12, 56};
    spaced.insert(spaced.end(), rest.begin(), rest.end());
    add("blank before comment", "12 #34\n56," + Join(rest, ","), true, spaced);
  }
  {
    // Base 10 only; leading zeros are allowed, and "0x16" is two numbers.
    // The ends of the 32-bit range are weights like any other.
    std::vector<INT> expected = pattern;
    expected[0] = 10;
    expected[1] = 7;
    expected[2] = 0;
    expected[3] = 16;
    expected[4] = INT_MIN;
    expected[5] = INT_MAX;
    expected[6] = 0;
    add("base ten and the range ends",
        "010,007,0x16,-2147483648,2147483647,-0," +
            Join(std::vector<INT>(pattern.begin() + 7, pattern.end()), ","),
        true, expected);
  }
  {
    // The layout of the written text with blank lines added and a blank
    // after every comma.
    std::string spaced = "\n";
    std::size_t uNext = 0;
    for (const DNA_ENTRY& entry : g_DnaTable) {
      spaced += Join(std::vector<INT>(pattern.begin() + static_cast<std::ptrdiff_t>(uNext),
                                      pattern.begin() + static_cast<std::ptrdiff_t>(uNext + entry.uCount)),
                     ", ") +
                "\n\n";
      uNext += entry.uCount;
    }
    add("blank lines and blanks after commas", spaced, true, pattern);
  }
  // A number that is not a plain decimal weight, or one that a weight cannot
  // hold, changes nothing.
  {
    const std::string rest = "," + Join(std::vector<INT>(pattern.begin() + 1, pattern.end()), ",");
    add("minus inside a number", "5-3" + rest, false, defaults);
    add("lone minus", "-" + rest, false, defaults);
    add("double minus", "--5" + rest, false, defaults);
    add("trailing minus", "5-" + rest, false, defaults);
    add("one above the range", "2147483648" + rest, false, defaults);
    add("one below the range", "-2147483649" + rest, false, defaults);
    add("far above the range", "99999999999999999999999" + rest, false, defaults);
    add("far below the range", "-99999999999999999999999" + rest, false, defaults);
  }
  // A short file changes no weight, not even the ones it does hold.
  add("one number short changes nothing",
      Join(std::vector<INT>(pattern.begin(), pattern.end() - 1), ","), false, defaults);
  add("four numbers change nothing", "7,7,7,7\n", false, defaults);
  add("numbers left over at the end", Join(pattern, ",") + ",1,2,3", false, defaults);
  add("one number left over", Join(pattern, ",") + "\n0\n", false, defaults);
  add("empty file", "", false, defaults);
  add("only a comment", "# 1 2 3 4\n", false, defaults);
  {
    // The text limit is 18,700 characters after comments are removed.
    const std::string fit = Join(pattern, ",");
    std::string atLimit = fit + std::string(18700 - fit.size(), ' ');
    add("text of 18700 characters", atLimit, true, pattern);
    add("text of 18701 characters", atLimit + " ", false, defaults);
    add("comments do not count", "#" + std::string(30000, 'x') + "\n" + atLimit, true, pattern);
  }
  {
    // A comment line longer than any read piece stays a comment.
    std::string longComment = "# " + std::string(5000, '7') + "\n";
    add("long comment line", longComment + Join(pattern, ","), true, pattern);
  }
  return cases;
}

TEST_F(DnaTest, ReadFileCases) {
  const std::vector<INT> defaults = CurrentWeights();
  for (const ParseCase& c : ParseCases(defaults)) {
    SCOPED_TRACE(c.name);
    SetWeights(defaults);
    const std::string path = PathOf("case.dna");
    WriteFileBytes(path, c.content);
    EXPECT_EQ(ReadEvalDnaFile(path.c_str()), c.fOk ? 1u : 0u);
    EXPECT_EQ(CurrentWeights(), c.expected);
    fs::remove(path);
  }
}

TEST_F(DnaTest, ReadMissingFileReportsAndChangesNothing) {
  const std::vector<INT> before = CurrentWeights();
  const std::string path = PathOf("nosuch.dna");
  testing::internal::CaptureStdout();
  const FLAG fOk = ReadEvalDnaFile(path.c_str());
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(fOk, 0u);
  EXPECT_EQ(out, "Failed to open file \"" + path + "\"\n");
  EXPECT_EQ(CurrentWeights(), before);

  // A directory is not a DNA file either.
  EXPECT_EQ(ReadEvalDnaFile(m_dir.c_str()), 0u);
  EXPECT_EQ(CurrentWeights(), before);
}

// Sources that never end or block: each is refused at once, weights kept.
TEST_F(DnaTest, EndlessOrBlockingSourcesAreRefused) {
  const std::vector<INT> before = CurrentWeights();
  std::vector<std::string> paths;
  ASSERT_TRUE(special_files::MakeEndlessAndBlockingSources(m_dir.string(), &paths));
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    testing::internal::CaptureStdout();
    EXPECT_EQ(ReadEvalDnaFile(path.c_str()), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to open file \"" + path + "\"\n");
    EXPECT_EQ(CurrentWeights(), before);
  }

  // Regular files whose NULs or comment never end the text limit: the raw
  // size is bounded too.  The sparse file costs no disk.
  const std::string nuls = PathOf("nuls.dna");
  { std::ofstream(nuls) << "1,2,3"; }
  fs::resize_file(nuls, std::uintmax_t{1} << 30);
  const std::string comment = PathOf("comment.dna");
  WriteFileBytes(comment, Join(Pattern(), ",") + "\n#" + std::string(std::size_t{5} << 20, 'x'));
  for (const std::string& path : {nuls, comment}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(ReadEvalDnaFile(path.c_str()), 0u);
    EXPECT_EQ(CurrentWeights(), before);
  }
}

TEST_F(DnaTest, ParseRejectsNullText) {
  EXPECT_EQ(ParseEvalDna(nullptr), 0u);
  EXPECT_EQ(ParseEvalDna(""), 0u);
}

TEST_F(DnaTest, WriteRereadRoundTrip) {
  const std::vector<INT> pattern = Pattern();
  SetWeights(pattern);
  const std::string patternText = DnaText();
  const std::string path = PathOf("round.dna");

  ASSERT_EQ(WriteEvalDnaFile(path.c_str()), 1u);
  const std::string written = ReadFileBytes(path);
  EXPECT_EQ(written, patternText);

  // A second write with other weights must not touch the file.
  SetWeights(m_saved);
  EXPECT_EQ(WriteEvalDnaFile(path.c_str()), 0u);
  EXPECT_EQ(ReadFileBytes(path), written);

  ASSERT_EQ(ReadEvalDnaFile(path.c_str()), 1u);
  EXPECT_EQ(CurrentWeights(), pattern);
  EXPECT_EQ(DnaText(), patternText);
}

TEST_F(DnaTest, WriteDefaultsThenReadGivesSameText) {
  const std::string path = PathOf("defaults.dna");
  ASSERT_EQ(WriteEvalDnaFile(path.c_str()), 1u);
  EXPECT_EQ(ReadFileBytes(path), GoldenText());
  SetWeights(Pattern());
  ASSERT_EQ(ReadEvalDnaFile(path.c_str()), 1u);
  EXPECT_EQ(DnaText(), GoldenText());
}

// Writing never replaces, follows a link onto, or creates through anything
// that is already there.
TEST_F(DnaTest, WriteRefusesExistingPaths) {
  const std::string existing = PathOf("existing.dna");
  WriteFileBytes(existing, "keep me\n");
  const std::string target = PathOf("target.dna");
  WriteFileBytes(target, "target\n");
  const std::string linkToFile = PathOf("link-to-file");
  fs::create_symlink(target, linkToFile);
  const std::string dangling = PathOf("dangling");
  const std::string danglingTarget = PathOf("not-yet-there.dna");
  fs::create_symlink(danglingTarget, dangling);
  const std::string directory = PathOf("subdir");
  fs::create_directory(directory);

  struct Case {
    const char* szWhat;
    std::string path;
  } cases[] = {
      {"existing file", existing},
      {"link to a file", linkToFile},
      {"dangling link", dangling},
      {"directory", directory},
      {"missing parent directory", PathOf("no/such/dir.dna")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WriteEvalDnaFile(c.path.c_str()), 0u) << c.szWhat;
  }
  EXPECT_EQ(ReadFileBytes(existing), "keep me\n");
  EXPECT_EQ(ReadFileBytes(target), "target\n");
  EXPECT_FALSE(fs::exists(danglingTarget));
  EXPECT_TRUE(fs::is_empty(directory));
}

// A write that fails on the way (here: at the file size limit) is reported
// and leaves no truncated file behind.  With 1,000 bytes the write itself
// fails; with 4,100 the text fits the stream buffer after its first block,
// so the failure only shows when the file is closed.
TEST_F(DnaTest, WriteFailureIsReported) {
  for (rlim_t uLimit : {rlim_t{1000}, rlim_t{4100}}) {
    SCOPED_TRACE(uLimit);
    const std::string path = PathOf("limited.dna");
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    limited.rlim_cur = uLimit;
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const FLAG fOk = WriteEvalDnaFile(path.c_str());
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(fOk, 0u);
    EXPECT_FALSE(fs::exists(path));
  }
}

// Loaded weights may be wider than the 10 characters a default weight is
// given; the text grows with them, so whatever loads can be written back.
TEST_F(DnaTest, WideWeightsGiveTheWholeText) {
  // 1,869 nine-digit weights and one of ten: 18,700 characters, which the
  // reader just takes, and whose text needs one character more than 10 per
  // weight (the last number ends in a line end, not in nothing).
  std::string file;
  for (ULONG u = 0; u + 1 < DNA_WEIGHT_COUNT; u++) file += "123456789,";
  file += "1234567890";
  ASSERT_EQ(file.size(), 18700u);
  const std::string path = PathOf("widest.dna");
  WriteFileBytes(path, file);
  ASSERT_EQ(ReadEvalDnaFile(path.c_str()), 1u);
  std::vector<INT> expected(DNA_WEIGHT_COUNT, 123456789);
  expected.back() = 1234567890;
  ASSERT_EQ(CurrentWeights(), expected);

  const std::string text = DnaText();
  EXPECT_EQ(text.size(), 18701u);
  const std::string written = PathOf("written.dna");
  ASSERT_EQ(WriteEvalDnaFile(written.c_str()), 1u);
  EXPECT_EQ(ReadFileBytes(written), text);
  // The text is whole: parsed again it gives every weight back.  (Read as a
  // file it is one character over the reader's limit, which stays.)
  SetWeights(m_saved);
  ASSERT_EQ(ParseEvalDna(text.c_str()), 1u);
  EXPECT_EQ(CurrentWeights(), expected);

  // The widest weight of all, in every place: 11 characters each.
  SetWeights(std::vector<INT>(DNA_WEIGHT_COUNT, INT_MIN));
  const std::string widest = DnaText();
  EXPECT_EQ(widest.size(), DNA_WEIGHT_COUNT * 12u);
  EXPECT_EQ(widest.substr(0, 23), "-2147483648,-2147483648");
  EXPECT_EQ(std::count(widest.begin(), widest.end(), '\n'), 56);
}

}  // namespace
