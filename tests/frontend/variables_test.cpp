// The set command: the listing of the 40 variables, prefix matching, the
// value checks and where each name writes.
#include <cstring>
#include <string>
#include <vector>

#include "board/movetext.h"
#include "board/options.h"
#include "engine_fixture.h"
#include "frontend/cmd_set.h"
#include "frontend/input.h"
#include "game/gamelist.h"
#include "search/egtb.h"
#include "search/movetimer.h"

namespace {

using engine_test::EngineTest;
using engine_test::Lines;

// Gives nearly every variable in the listing a known, distinct value before each test. The table
// test also calls SetUp itself between its cases, so everything in it must be repeatable: header
// texts are freed before they are replaced and the rest is plainly overwritten.
class SetCommandTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    GAME_HEADER* h = &g_GameData.sHeader;
    // Frees the old text before storing a heap copy, so repeated SetUp calls leak nothing and the
    // header owns what it points to. A null value is kept as a null pointer, which the listing
    // prints as "(null)".
    auto text = [](char** psz, const char* szValue) {
      SystemFreeMemoryIfSet(*psz);
      *psz = szValue ? SystemStrDup(szValue) : nullptr;
    };
    // A distinct value in every variable, so that a name bound to the wrong
    // variable shows.
    g_Options.AnnounceOpening = 1;
    g_Options.BatchMode = 0;
    text(&h->rgPlayer[BLACK].szName, "Black Name");
    h->rgPlayer[BLACK].uRating = 2101;
    text(&h->rgPlayer[BLACK].szDescription, "black desc");
    h->rgPlayer[BLACK].fIsComputer = 1;
    std::strcpy(g_Options.BookFileName, "my.bin");
    g_Options.ComputerTimeRemainingSec = 301;
    std::strcpy(g_Options.EGTBPath, "/tb");
    g_Options.FastScript = 0;
    text(&h->GameDescription, "a game");
    text(&h->GameLocation, nullptr);
    h->GameIsRated = 2;  // only exactly 1 shows as TRUE
    std::strcpy(h->sResult.szComment, "cmt");
    g_Options.LastEval = -45;
    std::strcpy(g_Options.LogfileName, "x.log");
    g_Options.MoveToPonder = CoordinateToMove("e2e4", &g_RootPosition);
    g_Options.MovesPerTimePeriod = 40;
    g_Options.OpponentTimeRemainingSec = 302;
    g_Options.PonderingNow = 0;
    g_Options.PostLines = 1;
    g_Options.ResignThreshold = -600;
    // 63 is the highest depth the command accepts, since 64 is refused below.
    g_Options.SearchDepthLimit = 63;
    g_Options.SearchTimeLimit = 7;
    // These three doubles have exact binary values, so their six printed decimals need no
    // rounding.
    g_MoveTimer.SearchStartedTime = 1.5;
    g_MoveTimer.SearchSoftTimeLimit = -1.0;
    g_MoveTimer.SearchHardTimeLimit = 12.25;
    g_MoveTimer.SearchNodesBetweenTimeCheck = 4095;
    g_Options.StatusLine = 0;
    g_Options.ThinkOnOpponentsTime = 1;
    g_Options.ThinkingNow = 0;
    g_Options.VerbosePosting = 1;
    text(&h->rgPlayer[WHITE].szName, "White Name");
    h->rgPlayer[WHITE].uRating = 1999;
    text(&h->rgPlayer[WHITE].szDescription, nullptr);
    h->rgPlayer[WHITE].fIsComputer = 0;
    g_Options.Xboard = 0;
  }
  // Both globals outlive the test. The timer also holds the flags through which a search is told
  // to stop, so leaving it as it is would hand a stop request and invented limits to the next
  // test.
  void TearDown() override {
    g_Options.MoveToPonder.uMove = 0;
    g_MoveTimer = MOVE_TIMER{};
  }
};

// The whole output is compared, so a variable added to, removed from or moved within the table
// needs the same change here. The order is the table's own and not alphabetical: BlackRating comes
// before BlackDescription.
TEST_F(SetCommandTest, AloneListsEveryVariableInTableOrder) {
  // Made from the table of variables: the name in 28 columns, texts,
  // switches and moves quoted, numbers bare, doubles with six decimals.
  const char* szWanted =
      "AnnounceOpening              => \"TRUE\"\n"
      "BatchMode                    => \"FALSE\"\n"
      "BlackPlayer                  => \"Black Name\"\n"
      "BlackRating                  => 2101\n"
      "BlackDescription             => \"black desc\"\n"
      "BlackIsComputer              => \"TRUE\"\n"
      "BookFileName                 => \"my.bin\"\n"
      "BookProbeFailures            => 0\n"
      "ComputerTimeRemainingSec     => 301\n"
      "EGTBPath                     => \"/tb\"\n"
      "FastScript                   => \"FALSE\"\n"
      "GameDescription              => \"a game\"\n"
      "GameLocation                 => \"(null)\"\n"
      "GameIsRated                  => \"FALSE\"\n"
      "GameResultComment            => \"cmt\"\n"
      "LastEval                     => -45\n"
      "LogfileName                  => \"x.log\"\n"
      "MoveToPonder                 => \"e2e4\"\n"
      "MovesPerTimePeriod           => 40\n"
      "OpponentTimeRemainingSec     => 302\n"
      "PendingInputEvents           => 0\n"
      "PonderingNow                 => \"FALSE\"\n"
      "PostLines                    => \"TRUE\"\n"
      "ResignThreshold              => -600\n"
      "SearchDepthLimit             => 63\n"
      "SearchTimeLimit              => 7\n"
      "SearchStartedTime            => 1.500000\n"
      "SearchSoftTimeLimit          => -1.000000\n"
      "SearchHardTimeLimit          => 12.250000\n"
      "SearchNodesBetweenTimeCheck  => 4095\n"
      "StatusLine                   => \"FALSE\"\n"
      "ThinkOnOpponentsTime         => \"TRUE\"\n"
      "ThinkingNow                  => \"FALSE\"\n"
      "TournamentMode               => \"FALSE\"\n"
      "VerbosePosting               => \"TRUE\"\n"
      "WhitePlayer                  => \"White Name\"\n"
      "WhiteRating                  => 1999\n"
      "WhiteDescription             => \"(null)\"\n"
      "WhiteIsComputer              => \"FALSE\"\n"
      "Xboard                       => \"FALSE\"\n";
  EXPECT_EQ(Run("set"), szWanted);
}

TEST_F(SetCommandTest, ANameIsACaseInsensitivePrefixOfEveryRowItShows) {
  EXPECT_EQ(Run("set whiter"), "WhiteRating                  => 1999\n");
  // Seven rows begin with B: BatchMode, four Black ones and two Book ones. They come out in table
  // order, so checking the count and both ends is enough.
  const std::vector<std::string> lines = Lines(Run("set B"));
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines.front().substr(0, 9), "BatchMode");
  EXPECT_EQ(lines.back().substr(0, 17), "BookProbeFailures");
  EXPECT_EQ(Run("set nosuch"), "Error (invalid variable): nosuch\n");
  // The typed name must be a prefix of the variable's name, not the other way round, so one extra
  // letter matches nothing.
  EXPECT_EQ(Run("set AnnounceOpeningX"), "Error (invalid variable): AnnounceOpeningX\n");
}

// One set line with its expected output, then a second line that shows what was stored. The
// pointers are not owned, so strings built at run time must outlive the table.
struct SetCase {
  const char* szLine;
  // Empty when the value is accepted, as success prints nothing.
  const char* szOutput;
  const char* szShow;   // a set line whose output shows the result
  // For a refused value this is what SetUp stored, which proves that the refusal left the variable
  // alone.
  const char* szShown;
};

TEST_F(SetCommandTest, ValuesAreCheckedAndStored) {
  // Longer than the file name can hold: of the 200 characters the first 127 are kept and the rest
  // dropped without an error.
  const std::string sLong(200, 'x');
  const std::string sLongLine = "set BookFileName " + sLong;
  const std::string sLongShown = "BookFileName                 => \"" + sLong.substr(0, 127) + "\"\n";
  // Numbers are clamped before they are checked. The long negative rating becomes -2147483648 and
  // is then refused for an unsigned variable, so the message shows the clamped number instead of
  // the typed text. LastEval is signed and stores that same number.
  const SetCase cases[] = {
      {"set xboard t", "", "set xb", "Xboard                       => \"TRUE\"\n"},
      {"set xboard FALSE", "", "set xb", "Xboard                       => \"FALSE\"\n"},
      {"set Xboard maybe", "Error (invalid value, must be TRUE or FALSE): maybe\n", "set xb",
       "Xboard                       => \"FALSE\"\n"},
      {"set ThinkingNow 1", "Error (variable is read only): ThinkingNow\n", "set ThinkingNow",
       "ThinkingNow                  => \"FALSE\"\n"},
      {"set MoveToPonder d2d4", "Error (variable is read only): MoveToPonder\n", "set MoveTo",
       "MoveToPonder                 => \"e2e4\"\n"},
      {"set nosuch 1", "Error (invalid variable): nosuch\n", "set WhiteRating",
       "WhiteRating                  => 1999\n"},
      {"set SearchDepthLimit -1", "Error (invalid value): -1\n", "set SearchDepth",
       "SearchDepthLimit             => 63\n"},
      // The depth limit stays within what the search can reach, as with sd.
      {"set SearchDepthLimit 64", "Error (invalid value): 64\n", "set SearchDepth",
       "SearchDepthLimit             => 63\n"},
      {"set SearchDepthLimit 0", "Error (invalid value): 0\n", "set SearchDepth",
       "SearchDepthLimit             => 63\n"},
      {"set SearchDepthLimit 12", "", "set SearchDepth", "SearchDepthLimit             => 12\n"},
      // Long digit runs saturate instead of wrapping.
      {"set WhiteRating 99999999999999999999999999", "", "set WhiteRating",
       "WhiteRating                  => 4294967295\n"},
      {"set WhiteRating -99999999999999999999999", "Error (invalid value): -2147483648\n",
       "set WhiteRating", "WhiteRating                  => 1999\n"},
      {"set LastEval -99999999999999", "", "set LastEval", "LastEval                     => -2147483648\n"},
      {"set LastEval 17", "", "set LastEval", "LastEval                     => 17\n"},
      {"set GameLocation Paris", "", "set GameLocation", "GameLocation                 => \"Paris\"\n"},
      {"set GameDescription {a b}", "", "set GameDescription",
       "GameDescription              => \"{a b}\"\n"},
      {sLongLine.c_str(), "", "set BookFileName", sLongShown.c_str()},
      // Only the first two arguments count.
      {"set EGTBPath /a,/b /c", "", "set EGTB", "EGTBPath                     => \"/a,/b\"\n"},
      // A quoted directory list loses its quotes (a ';' in it survives the
      // input splitting only inside them).
      {"set EGTBPath \"/x y;/z\"", "", "set EGTB", "EGTBPath                     => \"/x y;/z\"\n"},
  };
  for (const SetCase& c : cases) {
    SCOPED_TRACE(c.szLine);
    // GoogleTest runs SetUp once per test, not per case. Without this call the rating of
    // 4294967295 stored by one case would still be there in the next, which expects 1999 after its
    // refusal.
    SetUp();
    EXPECT_EQ(Run(c.szLine), c.szOutput);
    EXPECT_EQ(Run(c.szShow), c.szShown);
  }
}

TEST_F(SetCommandTest, APrefixChangesEveryMatchingRow) {
  // Six rows begin with Search. The two limits come first and take the 5; the other four are read
  // only, and each prints its own message, repeating the typed prefix and not the full name. A
  // read-only row does not end the command.
  EXPECT_EQ(Run("set Search 5"),
            "Error (variable is read only): Search\n"
            "Error (variable is read only): Search\n"
            "Error (variable is read only): Search\n"
            "Error (variable is read only): Search\n");
  EXPECT_EQ(g_Options.SearchDepthLimit, 5u);
  EXPECT_EQ(g_Options.SearchTimeLimit, 5u);

  // A negative unsigned value ends the command at once: SearchTimeLimit,
  // after SearchDepthLimit, is not reached.
  EXPECT_EQ(Run("set Search -3"), "Error (invalid value): -3\n");
  // SearchTimeLimit would refuse -3 as well, so its value alone proves little. The single line of
  // output above is what shows that the command ended at the first row.
  EXPECT_EQ(g_Options.SearchTimeLimit, 5u);
}

// Reads the globals directly instead of through a second set command, so a name that both reads
// and writes the wrong variable cannot pass.
TEST_F(SetCommandTest, VariablesReachTheirOwners) {
  Run("set ComputerTimeRemainingSec 30");
  Run("set OpponentTimeRemainingSec 31");
  EXPECT_EQ(g_Options.ComputerTimeRemainingSec, 30u);
  EXPECT_EQ(g_Options.OpponentTimeRemainingSec, 31u);
  Run("set GameResultComment abc");
  EXPECT_STREQ(g_GameData.sHeader.sResult.szComment, "abc");
  Run("set WhitePlayer Anna");
  // A single letter is enough for a switch, in either case: F here, t in the table above.
  Run("set BlackIsComputer F");
  EXPECT_STREQ(g_GameData.sHeader.rgPlayer[WHITE].szName, "Anna");
  EXPECT_EQ(g_GameData.sHeader.rgPlayer[BLACK].fIsComputer, 0u);
}

TEST_F(SetCommandTest, ANewTablebasePathSetsTheTablebasesUpAgain) {
  const char* const kTables = "/usr/share/gaviotatb/gtb1";
  // The test needs real tablebase files, so it is skipped on machines without that directory.
  if (!SystemDoesFileExist(kTables)) GTEST_SKIP() << "no tablebases in " << kTables;
  EXPECT_EQ(Run(std::string("set EGTBPath /nonexistent,") + kTables),
            "Found 3-men endgame tablebases.\n\n");
}

// The decision depends on the rows a change would reach. Showing a value is allowed during a
// search even for the tablebase path, while a change is refused as soon as its prefix matches
// EGTBPath, whatever else it matches.
TEST_F(SetCommandTest, OnlyASetThatRebuildsTablesWaitsForTheSearch) {
  char szSet[] = "set", szTb[] = "egtb", szDir[] = "/tb", szPost[] = "PostLines", szT[] = "T";
  char* rgShow[] = {szSet, szTb};
  char* rgChangeTb[] = {szSet, szTb, szDir};
  char* rgChangePost[] = {szSet, szPost, szT};
  char szE[] = "E";  // a prefix that also reaches EGTBPath
  char* rgChangeE[] = {szSet, szE, szT};
  EXPECT_TRUE(SetCommandMayRunWhileSearching(2, rgShow));
  EXPECT_FALSE(SetCommandMayRunWhileSearching(3, rgChangeTb));
  EXPECT_TRUE(SetCommandMayRunWhileSearching(3, rgChangePost));
  EXPECT_FALSE(SetCommandMayRunWhileSearching(3, rgChangeE));

  // During a search the dispatcher stops the search and keeps the line.
  QueueInputLine("set EGTBPath /tb2");
  ::testing::internal::CaptureStdout();
  // TRUE tells the dispatcher that a search is running. The line has to stay queued and the path
  // unchanged, because the tables may not be rebuilt under a search that could be using them.
  ParseUserInput(TRUE);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "COMPLEX INPUT --> stop searching now\n");
  EXPECT_TRUE(SearchStopped());
  EXPECT_EQ(NumberOfPendingInputEvents(), 1u);
  EXPECT_STREQ(g_Options.EGTBPath, "/tb");

  // Clears the stop request made above, or SearchStopped would still be true in the second half.
  // The loop then removes the line that was kept, freeing each one because a dequeued line belongs
  // to the caller.
  std::atomic_ref<ULONG>(g_MoveTimer.bvFlags).store(0);
  while (char* sz = DequeueInputLine()) SystemFreeMemory(sz);
  QueueInputLine("set PostLines F");
  ParseUserInput(TRUE);
  EXPECT_FALSE(SearchStopped());
  EXPECT_EQ(g_Options.PostLines, 0u);
  EXPECT_EQ(NumberOfPendingInputEvents(), 0u);
}

}  // namespace

namespace {

// Setting the path sets the tablebases up again at once.
TEST_F(SetCommandTest, SettingTheTablebasePathFindsTheTables) {
  // A path without tables prints nothing, but the count must still drop to 0, so tables found
  // under an earlier path are not kept.
  EXPECT_EQ(Run("set EGTBPath /nonexistent/tables"), "");
  EXPECT_EQ(g_uEgtbMaxMen, 0u);
  // The missing first directory does not end the lookup. This part passes only where the second
  // directory holds the three-men tables.
  EXPECT_EQ(Run("set EGTBPath /nonexistent/tables,/usr/share/gaviotatb/gtb4"),
            "Found 3-men endgame tablebases.\n\n");
  EXPECT_EQ(g_uEgtbMaxMen, 3u);
}

}  // namespace
