// The PGN writer and reader: the writer's layout and tags, what standard
// tools make of its output, reading it back, and the reader on the odd
// files that turn up in collections.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/pgn_fixture.h"

namespace pgn_test {
namespace {

// The PGN text with the Date and Time values (the clock) blanked.
std::string DumpWithoutClock() {
  // The test runner's stdout capture holds a single stream at a time, so a test must close its own
  // capture before calling this.
  testing::internal::CaptureStdout();
  DumpGameAsPgn();
  std::string s = testing::internal::GetCapturedStdout();
  // The search strings include the opening quote, so u ends up on the first character of the
  // value. A tag that is absent is skipped and the text stays as it is.
  for (const char* szTag : {"[Date \"", "[Time \""}) {
    std::size_t u = s.find(szTag);
    if (u == std::string::npos) continue;
    u += std::strlen(szTag);
    // Cuts from the value's first character up to its closing quote: [Date "2024.05.06"] loses ten
    // characters and becomes [Date ""]. The tag itself stays, so tests can still check where it
    // stands.
    s.erase(u, s.find('"', u) - u);
  }
  return s;
}

// The part after the blank line that ends the tags.
std::string Movetext(const std::string& sPgn) { return sPgn.substr(sPgn.find("\n\n") + 2); }

// The comment goes through a "%s" format, so a percent sign in it is copied literally, and a text
// longer than the field is cut and still terminated.
void SetResult(INT eResult, const char* szComment) {
  GAME_RESULT s;
  s.eResult = eResult;
  std::snprintf(s.szComment, sizeof(s.szComment), "%s", szComment);
  SetGameResult(s);
}

using PgnWriterTest = PgnTest;

// The whole dump is compared as one string, so tag order, the double space between full moves and
// the closing blank line are all fixed here. A deliberate change of layout has to be made in this
// text too.
TEST_F(PgnWriterTest, TagsComeInOrderWithUnsetNamesAsNull) {
  ASSERT_TRUE(PlaySans({"e4", "e5", "Nf3"}));
  SetResult(RESULT_WHITE_WINS, "");
  EXPECT_EQ(DumpWithoutClock(),
            "[Event \"Computer Chess Game\"]\n"
            "[Date \"\"]\n"
            "[Round \"0\"]\n"
            "[White \"(null)\"]\n"
            "[Black \"(null)\"]\n"
            "[Result \"1-0\"]\n"
            "[Time \"\"]\n"
            "\n"
            " 1. e4 e5  2. Nf3 1-0\n"
            "\n");
}

TEST_F(PgnWriterTest, DateAndTimeAreUtcClockTexts) {
  const std::string sDate = PgnDateString();
  const std::string sTime = PgnTimeString();
  unsigned y, mo, d, h, mi, s;
  char c;
  // The trailing %c detects leftovers. A result of 3 means that the three numbers matched and
  // nothing followed them, while any extra character would make it 4.
  ASSERT_EQ(std::sscanf(sDate.c_str(), "%4u.%2u.%2u%c", &y, &mo, &d, &c), 3) << sDate;
  EXPECT_EQ(sDate.size(), 10u) << "month and day padded: " << sDate;
  EXPECT_TRUE(y >= 2020 && mo >= 1 && mo <= 12 && d >= 1 && d <= 31) << sDate;
  ASSERT_EQ(std::sscanf(sTime.c_str(), "%u:%2u:%2u%c", &h, &mi, &s, &c), 3) << sTime;
  // Seconds may reach 60, which leaves room for a leap second.
  EXPECT_TRUE(h < 24 && mi < 60 && s < 61) << sTime;
  // Counting six back from the end lands on the first colon only if minutes and seconds both have
  // two digits. In "9:05:07" that is index 1, a colon; in "9:5:07" it is index 0, the 9, and the
  // check fails. The hour may have one digit.
  EXPECT_EQ(sTime.substr(sTime.size() - 6, 1), ":") << "minutes padded: " << sTime;
}

// One row of the layout table. szName becomes part of the test's name, so it must be unique and
// hold only letters, digits and underscores.
struct MOVETEXT_CASE {
  const char* szName;
  std::vector<std::string> vMoves;
  INT eResult;
  const char* szComment;
  const char* szMovetext;  // everything after the blank line of the tags
};

// Deriving from PgnTest as well as the parameter interface runs the fixture's SetUp for each row,
// so no row inherits moves or a result from the one before.
class PgnMovetextTest : public PgnTest, public testing::WithParamInterface<MOVETEXT_CASE> {};

TEST_P(PgnMovetextTest, Layout) {
  const MOVETEXT_CASE& c = GetParam();
  ASSERT_TRUE(PlaySans(c.vMoves));
  SetResult(c.eResult, c.szComment);
  EXPECT_EQ(Movetext(DumpWithoutClock()), c.szMovetext);
}

// The rows fix the separators exactly. Eleven half-moves fill a line, so the newline follows the
// space after Re1 and the result starts the next line. A result comment comes after a blank line
// in braces; a closing brace inside it turns into a parenthesis, since it would otherwise end the
// PGN comment early, and a tab turns into a space.
INSTANTIATE_TEST_SUITE_P(
    Cases, PgnMovetextTest,
    testing::Values(
        MOVETEXT_CASE{"NoMoves", {}, RESULT_IN_PROGRESS, "", "*\n\n"},
        MOVETEXT_CASE{"UnknownResult", {"d4"}, RESULT_UNKNOWN, "", " 1. d4 *\n\n"},
        MOVETEXT_CASE{"ElevenHalfMovesFillALine",
                      {"e4", "e5", "Nf3", "Nc6", "Bb5", "a6", "Ba4", "Nf6", "O-O", "Be7", "Re1"},
                      RESULT_DRAW, "",
                      " 1. e4 e5  2. Nf3 Nc6  3. Bb5 a6  4. Ba4 Nf6  5. O-O Be7  6. Re1 \n1/2-1/2\n\n"},
        MOVETEXT_CASE{"CommentInBraces", {"f3", "e5", "g4", "Qh4"}, RESULT_BLACK_WINS,
                      "black checkmated white", " 1. f3 e5  2. g4 Qh4 0-1\n\n{black checkmated white}\n"},
        MOVETEXT_CASE{"CommentCannotCloseEarly", {}, RESULT_DRAW, "a } b\tc",
                      "1/2-1/2\n\n{a ) b c}\n"}),
    [](const testing::TestParamInfo<MOVETEXT_CASE>& info) { return info.param.szName; });

// The first three dumps run on an untouched game, before the header is changed, and show that none
// of the optional tags is written by default.
TEST_F(PgnWriterTest, OptionalTagsAppearOnlyWhenSet) {
  EXPECT_EQ(DumpWithoutClock().find("Elo"), std::string::npos);
  EXPECT_EQ(DumpWithoutClock().find("[Site"), std::string::npos);
  EXPECT_EQ(DumpWithoutClock().find("InitialFEN"), std::string::npos);

  g_GameData.sHeader.rgPlayer[BLACK].uRating = 2100;
  g_GameData.sHeader.GameLocation = SystemStrDup("Here");
  std::string s = DumpWithoutClock();
  EXPECT_EQ(s.find("WhiteElo"), std::string::npos);
  // The neighbouring tags are part of the search text, so this checks position as well as
  // presence: BlackElo must directly follow Result and directly precede Time.
  EXPECT_NE(s.find("[Black \"(null)\"]\n[Result \"*\"]\n[BlackElo \"2100\"]\n[Time"), std::string::npos) << s;
  EXPECT_NE(s.find("[Event \"Computer Chess Game\"]\n[Site \"Here\"]\n[Date"), std::string::npos) << s;
}

TEST_F(PgnWriterTest, GameFromFenWithBlackToMoveNumbersEachColour) {
  const char* szFen = "4k3/8/8/8/8/8/4P3/4K3 b - - 0 1";
  ASSERT_TRUE(ResetGameFromFen(szFen));
  ASSERT_TRUE(PlaySans({"Kd7", "e4", "Kc6"}));
  const std::string s = DumpWithoutClock();
  // The expected value comes from the header, not from szFen, so the test ties the tag to what the
  // game has stored and not to the spelling passed in.
  EXPECT_NE(s.find("[InitialFEN \"" + std::string(g_GameData.sHeader.szInitialFen) + "\"]\n[Time"),
            std::string::npos)
      << s;
  EXPECT_EQ(Movetext(s), "Kd7  1. e4 Kc6 *\n\n");
}

TEST_F(PgnWriterTest, NamesAreEscapedAndNeverCut) {
  // Without the C++ escapes the name is: A "quoted\" name, a tab, with tab. The writer must put a
  // backslash before each quote and before the backslash itself, and replace the tab by a space.
  g_GameData.sHeader.rgPlayer[BLACK].szName = SystemStrDup("A \"quoted\\\" name\twith tab");
  std::string sLong(20000, 'x');
  g_GameData.sHeader.rgPlayer[WHITE].szName = SystemStrDup(sLong.c_str());
  const std::string s = DumpWithoutClock();
  EXPECT_NE(s.find("[Black \"A \\\"quoted\\\\\\\" name with tab\"]\n"), std::string::npos) << s.substr(0, 400);
  EXPECT_NE(s.find("[White \"" + sLong + "\"]\n"), std::string::npos);
}

// ---------------------------------------------------------------- standard tools and read-back

TEST_F(PgnTest, WrittenGameIsAcceptedByPgnExtractAndReadsBack) {
  ASSERT_TRUE(SystemDoesFileExist(kPgnExtract)) << "install pgn-extract (build.sh does)";
  // Castling, en passant, checks, promotions (one an under-promotion) and
  // a result.
  ASSERT_TRUE(PlaySans({"e4",   "d5",  "exd5", "e5",   "dxe6", "Bc5",  "exf7+", "Ke7",     "fxg8=Q",
                        "Rxg8", "Nf3", "Nc6",  "Be2",  "Bf5",  "O-O",  "Qd6",   "d4",      "Bxd4",
                        "Nxd4", "Nxd4", "Qxd4", "Qxd4", "Nc3", "Qxc3", "bxc3",  "h5",      "Rb1",
                        "h4",   "Rxb7", "h3",   "Bd3",  "hxg2", "Bxf5", "gxf1=N", "Kxf1", "Rad8",
                        "Ba3+", "Ke8",  "Bd3",  "Rxd3", "cxd3", "Rh8", "Rxc7",  "Rxh2",    "Rc8+", "Kf7"}));
  // The final position is not mate, so the result has to be set by hand. It reaches the file
  // through the Result tag, which the read-back below relies on.
  SetResult(RESULT_WHITE_WINS, "white resigns nothing");
  // The final position and the move list are saved now because the reset further down wipes the
  // game they describe.
  const std::string sFinalFen = Fen(&g_RootPosition);
  const std::vector<std::string> vSans = GameSans();

  testing::internal::CaptureStdout();
  DumpGameAsPgn();
  const std::string sPgn = testing::internal::GetCapturedStdout();
  WriteFile(Path("game.pgn"), sPgn);

  // With -s pgn-extract leaves out its progress report, so whatever lands in the diagnostics file
  // is a complaint about the game. The quotes keep the shell from splitting the scratch paths.
  const std::string sCommand = std::string(kPgnExtract) + " -s '" + Path("game.pgn") + "' -o '" +
                               Path("checked.pgn") + "' 2> '" + Path("diagnostics.txt") + "'";
  ASSERT_EQ(std::system(sCommand.c_str()), 0);
  EXPECT_EQ(ReadFile(Path("diagnostics.txt")), "") << sPgn;
  // Finding the under-promotion in the tool's own output shows that it parsed the moves that far
  // and did not merely exit with success.
  EXPECT_NE(ReadFile(Path("checked.pgn")).find("gxf1=N"), std::string::npos) << ReadFile(Path("checked.pgn"));

  // Without this reset the comparisons below could pass on the moves that were played by hand,
  // even if loading did nothing.
  ASSERT_TRUE(ResetGameToStart());
  const std::vector<bool> vLoaded = LoadEveryGame(Path("game.pgn"));
  ASSERT_EQ(vLoaded, std::vector<bool>{true});
  EXPECT_EQ(GameSans(), vSans);
  EXPECT_EQ(Fen(&g_RootPosition), sFinalFen);
  EXPECT_EQ(GetGameResult().eResult, RESULT_WHITE_WINS);
  // The result comment does not survive the round trip: "white resigns nothing" is replaced by the
  // text that loading a PGN game sets.
  EXPECT_STREQ(GetGameResult().szComment, "PGN game");
}

// ---------------------------------------------------------------- reader

struct GAME_SEEN {
  // What one game left behind after loading. The move count is in half-moves, and a failed load
  // still has the moves that were played before the failure.
  bool fLoaded;
  std::string sWhite, sBlack;
  INT eResult;
  std::size_t uMoves;
  bool operator==(const GAME_SEEN&) const = default;
};

// Lets the test framework print readable values when two lists differ; without it a mismatch would
// show up as raw bytes.
std::ostream& operator<<(std::ostream& os, const GAME_SEEN& g) {
  return os << "{" << g.fLoaded << ", '" << g.sWhite << "', '" << g.sBlack << "', " << g.eResult << ", "
            << g.uMoves << "}";
}

// A whole file as text and the games expected from it, in file order. Text that yields no game has
// no entry, so the length of the list is checked as well.
struct READER_CASE {
  const char* szName;
  std::string sFile;
  std::vector<GAME_SEEN> vGames;
};

class PgnReaderTest : public PgnTest, public testing::WithParamInterface<READER_CASE> {};

TEST_P(PgnReaderTest, Games) {
  const READER_CASE& c = GetParam();
  WriteFile(Path("in.pgn"), c.sFile);
  std::vector<GAME_SEEN> vSeen;
  std::vector<bool> vLoaded;
  // Games that fail to load print an error, which is captured and dropped here because the rows
  // are about the state left behind.
  testing::internal::CaptureStdout();
  // The callback runs after each load and before the next one, the only time when the global
  // header and move record still describe that game. The names are copied into strings for the
  // same reason.
  vLoaded = LoadEveryGame(Path("in.pgn"), [&] {
    const GAME_HEADER* h = &g_GameData.sHeader;
    // The load result is not passed to the callback, so false is a placeholder until the loop
    // below fills in the real value.
    vSeen.push_back({false, TextOrNull(h->rgPlayer[WHITE].szName), TextOrNull(h->rgPlayer[BLACK].szName),
                     h->sResult.eResult, GameSans().size()});
  });
  testing::internal::GetCapturedStdout();
  // LoadEveryGame adds one result and makes one callback per game, so both lists have the same
  // length and order.
  for (std::size_t i = 0; i < vSeen.size(); i++) vSeen[i].fLoaded = vLoaded[i];
  EXPECT_EQ(vSeen, c.vGames);
}

// Ends right after the last tag line, with no blank line. Rows that want the tags properly closed
// add a newline themselves, and the others test what happens without it.
const std::string kTags = "[Event \"x\"]\n[White \"W\"]\n[Black \"B\"]\n[Result \"1-0\"]\n";

// A few rows need explaining. The Result tag outranks the result in the moves: "*" in the tag with
// 1-0 at the end stays in progress. Names keep their backslashes, and the full stop in "Smith, J."
// comes back as a space. Castling with zeros fails after the six half-moves up to Bc5, while the
// letter form gives all eight. In the last row the second set of tags does not start a new game,
// so d4 follows e4 and e5 as the third half-move.
INSTANTIATE_TEST_SUITE_P(
    Cases, PgnReaderTest,
    testing::Values(
        READER_CASE{"TwoGamesWithNoiseAround",
                    "junk before\n\n" + kTags + "\n1. e4 e5 2. Nf3 1-0\n\nbetween\n\n" +
                        "[White \"Smith, J.\"]\n[Black \"Q \\\"R\\\"\"]\n[Result \"0-1\"]\n\n1.d4 d5 0-1\n\n",
                    {{true, "W", "B", RESULT_WHITE_WINS, 3}, {true, "Smith, J ", "Q \\\"R\\\"", RESULT_BLACK_WINS, 2}}},
        READER_CASE{"LastGameWithoutBlankLineAfterIt", kTags + "\n1. e4 e5 1-0", {{true, "W", "B", 1, 2}}},
        READER_CASE{"TagsOnlyAtEndOfFile", kTags, {{true, "W", "B", 1, 0}}},
        READER_CASE{"TagsWithoutBlankLineRunOn",
                    kTags + "1. e4 e5\n\n" + kTags + "\n1. d4 1-0\n\n",
                    {{true, "W", "B", 1, 2}}},
        READER_CASE{"CommentsVariationsAndAnnotations",
                    kTags + "\n1. e4 {best [%clk 1:00]} e5 $1 2. Nf3!? (2. f4) 1-0\n\n",
                    {{false, "W", "B", 1, 3}}},
        READER_CASE{"CastlingWithZerosDerailsTheGame",
                    kTags + "\n1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 4. 0-0 Nf6 1-0\n\n",
                    {{false, "W", "B", 1, 6}}},
        READER_CASE{"CastlingWithLetters", kTags + "\n1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 4. O-O Nf6 1-0\n\n",
                    {{true, "W", "B", 1, 8}}},
        READER_CASE{"StarResultStaysInProgress", "[Result \"*\"]\n\n1. e4 1-0\n\n",
                    {{true, "(null)", "(null)", RESULT_IN_PROGRESS, 1}}},
        READER_CASE{"DrawAndLowerCaseTagNames", "[result \"1/2-1/2\"]\n[whiteelo \"3\"]\n\n1. c4 *\n\n",
                    {{true, "(null)", "(null)", RESULT_DRAW, 1}}},
        READER_CASE{"GameFromFenFailsAtItsFirstMove",
                    "[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/8/R3K3 w - - 0 1\"]\n\n1. Ra8+ *\n\n",
                    {{false, "(null)", "(null)", RESULT_IN_PROGRESS, 0}}},
        // Only the first 15 characters count: the Z that would spoil the move is cut.
        READER_CASE{"LongTokenIsCutBeforeParsing", kTags + "\n1. e4!!!!!!!!!!!!!Z *\n\n",
                    {{true, "W", "B", 1, 1}}},
        READER_CASE{"UnterminatedCommentEndsTheGame", kTags + "\n1. e4 e5 { never closed\n2. Nf3 *",
                    {{true, "W", "B", 1, 2}}},
        READER_CASE{"UnterminatedTagEndsTheGame", "[White \"W\"\n[Black \"B\n\n1. e4\n",
                    {{true, "(null)", "(null)", RESULT_IN_PROGRESS, 0}}},
        // As chess.js 1.4.0 writes it: B1f4 names the bishop on c1, not b1.
        READER_CASE{"BishopDisambiguatedByRank",
                    "[Event \"?\"]\n[Site \"?\"]\n[Date \"????.??.??\"]\n[Round \"?\"]\n"
                    "[White \"?\"]\n[Black \"?\"]\n[Result \"*\"]\n\n"
                    "1. b4 e6 2. b5 Nf6 3. b6 Be7 4. bxc7 O-O 5. cxd8=B a6 6. Bc7 a5 7. d3 a4\n"
                    "8. B1f4 a3 9. Bce5 d6 *\n",
                    {{true, "?", "?", RESULT_IN_PROGRESS, 18}}},
        READER_CASE{"FileWithoutBlankLinesIsOneGame", kTags + "1. e4 e5\n" + kTags + "1. d4 *\n",
                    {{true, "W", "B", 1, 3}}}),
    [](const testing::TestParamInfo<READER_CASE>& info) { return info.param.szName; });

TEST_F(PgnTest, EnormousTagValueIsReadInPieces) {
  const std::string sName(50000, 'n');
  WriteFile(Path("big.pgn"), "[White \"" + sName + "\"]\n[Result \"1-0\"]\n\n1. e4 1-0\n\n");
  EXPECT_EQ(LoadEveryGame(Path("big.pgn")), std::vector<bool>{true});
  // Comparing all 50000 characters shows that nothing is lost or doubled anywhere in the value,
  // which a check of its length would miss.
  EXPECT_EQ(std::string(TextOrNull(g_GameData.sHeader.rgPlayer[WHITE].szName)), sName);
  EXPECT_EQ(GameSans().size(), 1u);
}

TEST_F(PgnTest, FailedMoveIsReportedAndTheRestOfTheFileIsRead) {
  // Ke7 cannot be played because Black's own pawn still stands on e7. The second game is sound and
  // shows that the failure does not spill over.
  WriteFile(Path("bad.pgn"), kTags + "\n1. e4 Ke7 2. Qh5 1-0\n\n" + kTags + "\n1. e4 1-0\n\n");
  testing::internal::CaptureStdout();
  const std::vector<bool> v = LoadEveryGame(Path("bad.pgn"));
  const std::string sOut = testing::internal::GetCapturedStdout();
  EXPECT_EQ(v, (std::vector<bool>{false, true}));
  // The complete output is compared, so neither the moves after Ke7 nor the second game may print
  // anything.
  EXPECT_EQ(sOut, "Error in PGN(?)  Can't play move \"Ke7\"\n");
}

TEST_F(PgnTest, EveryWorldChampionshipGameLoads) {
  // A missing archive fails the test instead of skipping it, so an incomplete setup is noticed.
  ASSERT_TRUE(UnpackWcc(Path("wcc.pgn"))) << "install python3-networkx (build.sh does)";
  testing::internal::CaptureStdout();
  std::size_t uMoves = 0;
  // The moves are summed in the callback because the next load replaces the record.
  const std::vector<bool> v = LoadEveryGame(Path("wcc.pgn"), [&] { uMoves += GameSans().size(); });
  const std::string sOut = testing::internal::GetCapturedStdout();
  // The exact number also catches games that were merged or split, which the success flags alone
  // would not reveal.
  EXPECT_EQ(v.size(), 685u);
  EXPECT_EQ(std::count(v.begin(), v.end(), true), 685);
  EXPECT_EQ(sOut, "");
  // Demands an average of more than 40 half-moves, over 27400 in total, so that games cut short
  // but reported as loaded do not pass.
  EXPECT_GT(uMoves, 685u * 40);
}

}  // namespace
}  // namespace pgn_test

namespace pgn_test {
namespace {

// Bytes that look a little like PGN (brackets, braces, quotes, digits,
// move letters, blank lines and NULs in random order) end no read badly.
TEST_F(PgnTest, RandomTextIsReadToACleanEnd) {
  // The fixed seed produces the same twenty files on every run, so the iFile printed with a
  // failure is enough to reproduce it.
  std::mt19937 rng(11);
  // The newline appears three times to make blank lines, which separate tags, moves and games,
  // frequent in the noise.
  const std::string sAlphabet = "[]{}()\"\\ .;$*-/01258abcdefghNBRQKOx+#=\n\n\n\t\r";
  for (int iFile = 0; iFile < 20; iFile++) {
    std::string s;
    for (int i = 0; i < 20000; i++) {
      // About one byte in fifty is a NUL, some 400 per file. Appending single characters keeps
      // them in the string, and WriteFile writes it by length.
      s.push_back(rng() % 50 == 0 ? '\0' : sAlphabet[rng() % sAlphabet.size()]);
    }
    // Two games after the noise: whatever state the noise left the reader
    // in, the second is read on its own.
    for (int i = 0; i < 2; i++) s += "\n\n[Result \"1-0\"]\n\n1. e4 e5 1-0\n";
    WriteFile(Path("noise.pgn"), s);
    testing::internal::CaptureStdout();
    const std::vector<bool> v = LoadEveryGame(Path("noise.pgn"));
    testing::internal::GetCapturedStdout();
    // The number of games found in the noise is not fixed, so only the last is checked. This must
    // stop the test on an empty list, since back() would then be undefined.
    ASSERT_FALSE(v.empty());
    EXPECT_TRUE(v.back()) << iFile;
    EXPECT_EQ(GameSans(), (std::vector<std::string>{"e4", "e5"})) << iFile;
    EXPECT_EQ(GetGameResult().eResult, RESULT_WHITE_WINS);
  }
}

}  // namespace
}  // namespace pgn_test
