// The clock and search-limit commands through the dispatcher: what each
// sets, what it prints, and what it refuses.
#include <gtest/gtest.h>

#include <string>

#include "board/options.h"
#include "root/clock.h"
#include "search/movetimer.h"
#include "engine_fixture.h"

namespace {

// Runs clock and search-limit command lines through the dispatcher and compares both the printed
// reply and the fields left in the global g_Options. The fixture puts those fields in a known
// state after the base set-up. The tests are mostly tables of an input line and its expected
// effect. Where the rows must be independent, SetUp is called again by hand before each one. Where
// the settings have to survive from line to line, the rows share one state and their order
// matters. One test goes a step further and reads the limit that the move timer derives from the
// options.
class ClockCommandTest : public engine_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // 600 is none of the clocks that the level tests expect after a good line, so a command that
    // leaves the clock alone can be told from one that sets it.
    g_Options.ComputerTimeRemainingSec = 600;
    g_Options.OpponentTimeRemainingSec = 600;
    g_Options.MovesPerTimePeriod = 0;
    g_Options.SearchTimeLimit = 0;
    g_Options.uIncrementFractionMs = 0;
    g_Options.eClockMode = CLOCK_DISABLED;
    // The level rows expect speeds 1 to 3, so a 0 that remains shows that no speed was chosen.
    g_Options.eGameSpeed = 0;
    g_Options.SearchDepthLimit = 63;
    g_Options.uSearchNodeLimit = 0;
  }
};

// szOutput is the complete output, newlines included, and an empty string means that the command
// must stay silent.
struct REPLY_CASE {
  const char* szLine;
  const char* szOutput;
};

// The numbers are what g_Options must hold after the line. An increment of 2.5 is split into uInc
// 2 and uIncMs 500.
struct LEVEL_CASE {
  const char* szLine;
  ULONG uMps;
  ULONG uClock;
  ULONG uInc;    // whole seconds
  ULONG uIncMs;  // the milliseconds beyond them
  // CLOCK_INCREMENT is due as soon as either part of the increment is nonzero; "0.0" still gives
  // CLOCK_NORMAL.
  ULONG eClockMode;
  // 1 goes with the bullet line, 2 with blitz and 3 with standard.
  ULONG eSpeed;
  const char* szOutput;
};

TEST_F(ClockCommandTest, LevelSetsTheTimeControlAndNamesTheGameSpeed) {
  // The etime values fit the clock plus 40 increments, in whole minutes: "level 0 2 12" gives (120
  // + 40 * 12) / 60 = 10. The rows sit at the borders of the speeds: 6 is still bullet and 14
  // still blitz, while 15 is standard.
  const LEVEL_CASE cases[] = {
      {"level 40 5 0", 40, 300, 0, 0, CLOCK_NORMAL, 1, "etime = 5 (clock 300 and inc 0)\nbullet game\n"},
      {"level 0 2 12", 0, 120, 12, 0, CLOCK_INCREMENT, 2, "etime = 10 (clock 120 and inc 12)\nblitz game\n"},
      {"level 0 15 0", 0, 900, 0, 0, CLOCK_NORMAL, 3, "etime = 15 (clock 900 and inc 0)\nstandard game\n"},
      {"level 0 6 0", 0, 360, 0, 0, CLOCK_NORMAL, 1, "etime = 6 (clock 360 and inc 0)\nbullet game\n"},
      {"level 0 14 1", 0, 840, 1, 0, CLOCK_INCREMENT, 2, "etime = 14 (clock 840 and inc 1)\nblitz game\n"},
      {"level 40 5:30 0", 40, 330, 0, 0, CLOCK_NORMAL, 1, "etime = 5 (clock 330 and inc 0)\nbullet game\n"},
      // A fractional increment is kept to the millisecond and makes an
      // increment game even under a second; the etime line shows whole
      // seconds.
      {"level 0 0:10 0.1", 0, 10, 0, 100, CLOCK_INCREMENT, 1, "etime = 0 (clock 10 and inc 0)\nbullet game\n"},
      {"level 0 1 0.5", 0, 60, 0, 500, CLOCK_INCREMENT, 1, "etime = 1 (clock 60 and inc 0)\nbullet game\n"},
      {"level 0 0:10 2.5", 0, 10, 2, 500, CLOCK_INCREMENT, 1, "etime = 1 (clock 10 and inc 2)\nbullet game\n"},
      {"level 0 1 0.05", 0, 60, 0, 50, CLOCK_INCREMENT, 1, "etime = 1 (clock 60 and inc 0)\nbullet game\n"},
      {"level 0 1 1.23456", 0, 60, 1, 234, CLOCK_INCREMENT, 1, "etime = 1 (clock 60 and inc 1)\nbullet game\n"},
      {"level 0 1 .250", 0, 60, 0, 250, CLOCK_INCREMENT, 1, "etime = 1 (clock 60 and inc 0)\nbullet game\n"},
      {"level 0 1 0.0", 0, 60, 0, 0, CLOCK_NORMAL, 1, "etime = 1 (clock 60 and inc 0)\nbullet game\n"},
  };
  for (const LEVEL_CASE& c : cases) {
    SCOPED_TRACE(c.szLine);
    // Starts each row from the fixture's values, so that no row passes on what the row before it
    // stored.
    SetUp();
    g_Options.uIncrementFractionMs = 777;  // a level line always sets it
    EXPECT_EQ(Run(c.szLine), c.szOutput);
    EXPECT_EQ(g_Options.MovesPerTimePeriod, c.uMps);
    EXPECT_EQ(g_Options.ComputerTimeRemainingSec, c.uClock);
    EXPECT_EQ(g_Options.SearchTimeLimit, c.uInc);
    EXPECT_EQ(g_Options.uIncrementFractionMs, c.uIncMs);
    EXPECT_EQ(g_Options.eClockMode, c.eClockMode);
    EXPECT_EQ(g_Options.eGameSpeed, c.eSpeed);
  }
  // Too few words change nothing; absurd numbers stay inside the clock.
  SetUp();
  // The SetUp just above restored 600 seconds and the disabled clock, so the next two checks would
  // notice a partly applied line.
  EXPECT_EQ(Run("level 40 5"), "Error (syntax): level\n");
  EXPECT_EQ(g_Options.ComputerTimeRemainingSec, 600u);
  EXPECT_EQ(g_Options.eClockMode, CLOCK_DISABLED);
  // The minutes do not fit any integer type here; the clock must end at the largest 32-bit value
  // instead of wrapping to a small one.
  Run("level 0 99999999999999999999999 0");
  EXPECT_EQ(g_Options.ComputerTimeRemainingSec, 0xFFFFFFFFu);
}

// A field that is negative or no number refuses the whole line with an error
// naming it: every clock setting stays as the last good level line left it.
TEST_F(ClockCommandTest, LevelRefusesBadFieldsAndChangesNothing) {
  // The rows put signs, letters, trailing characters and stray punctuation into each of the three
  // fields. A colon is accepted in the base time only, and a decimal point in the increment only,
  // so "0:30" and "1.5" are refused in the other's place.
  const REPLY_CASE cases[] = {
      {"level 0 1 -1", "Error (bad increment): -1\n"},
      {"level abc 1 0", "Error (bad moves per period): abc\n"},
      {"level -40 5 0", "Error (bad moves per period): -40\n"},
      {"level +40 5 0", "Error (bad moves per period): +40\n"},
      {"level 40x 5 0", "Error (bad moves per period): 40x\n"},
      {"level 4.0 5 0", "Error (bad moves per period): 4.0\n"},
      {"level 0 -5 0", "Error (bad base time): -5\n"},
      {"level 0 five 0", "Error (bad base time): five\n"},
      {"level 0 5:-30 0", "Error (bad base time): 5:-30\n"},
      {"level 0 1:2:3 0", "Error (bad base time): 1:2:3\n"},
      {"level 0 : 0", "Error (bad base time): :\n"},
      {"level 0 1.5 0", "Error (bad base time): 1.5\n"},
      {"level 0 1 -0.5", "Error (bad increment): -0.5\n"},
      {"level 0 1 abc", "Error (bad increment): abc\n"},
      {"level 0 1 1.2.3", "Error (bad increment): 1.2.3\n"},
      {"level 0 1 .", "Error (bad increment): .\n"},
      {"level 0 1 1e3", "Error (bad increment): 1e3\n"},
      {"level 0 1 0:30", "Error (bad increment): 0:30\n"},
  };
  // The good line gives values unlike the fixture's: 40 moves, 5 * 60 + 30 = 330 seconds, and an
  // increment of 0 whole seconds and 500 ms.
  EXPECT_EQ(Run("level 40 5:30 0.5"), "etime = 5 (clock 330 and inc 0)\nbullet game\n");
  // A value found nowhere else in this test, so that a write to the opponent's clock shows.
  g_Options.OpponentTimeRemainingSec = 77;
  for (const REPLY_CASE& c : cases) {
    SCOPED_TRACE(c.szLine);
    EXPECT_EQ(Run(c.szLine), c.szOutput);
    // In a row such as "level 0 1 -1" the first two fields are good. Storing them before the third
    // is checked would turn 40 into 0 and 330 into 60.
    EXPECT_EQ(g_Options.MovesPerTimePeriod, 40u);
    EXPECT_EQ(g_Options.ComputerTimeRemainingSec, 330u);
    EXPECT_EQ(g_Options.OpponentTimeRemainingSec, 77u);
    EXPECT_EQ(g_Options.SearchTimeLimit, 0u);
    EXPECT_EQ(g_Options.uIncrementFractionMs, 500u);
    EXPECT_EQ(g_Options.eClockMode, CLOCK_INCREMENT);
    EXPECT_EQ(g_Options.eGameSpeed, 1u);
  }
}

// What xboard sends for a game of 1 minute and half a second a move reaches
// the move timer whole: 60 / 50 s plus the 0.5 s increment.
TEST_F(ClockCommandTest, FractionalIncrementReachesTheMoveTimer) {
  Run("level 0 1 0.5");
  SetMoveTimer(FALSE, WHITE);
  // The soft limit is a point in time, so the start is subtracted to get the length. If the
  // milliseconds were lost on the way, the result would be 1.2 instead of 1.7.
  EXPECT_NEAR(g_MoveTimer.SearchSoftTimeLimit - g_MoveTimer.SearchStartedTime, 1.7, 1e-9);
}

TEST_F(ClockCommandTest, ClocksLimitsAndTheirDisplays) {
  // One session, in which each display row shows what the rows above it left. The arguments of
  // time and otim are hundredths of a second and the display drops the rest: 950 shows as 9, 99 as
  // 0 and 12345 as 123.
  const REPLY_CASE cases[] = {
      {"time 950", ""},
      {"time", "My clock stands at 9 sec remaining.\nThe clock and move timer are disabled.\n"},
      {"time 99", ""},
      {"time", "My clock stands at 0 sec remaining.\nThe clock and move timer are disabled.\n"},
      {"time -5", "Error (illegal time): -5\n"},
      {"time", "My clock stands at 0 sec remaining.\nThe clock and move timer are disabled.\n"},
      {"otim 12345", ""},
      {"otim", "My opponent's clock stands at 123 sec remaining.\nThe clock and move timer are disabled.\n"},
      {"otim -1", "Error (invalid time): -1\n"},
      {"level 40 5 0", "etime = 5 (clock 300 and inc 0)\nbullet game\n"},
      {"st", "My clock stands at 300 sec remaining.\nThe move timer is normal, 40 moves / time period.\n"},
      {"level 0 5 0", "etime = 5 (clock 300 and inc 0)\nbullet game\n"},
      {"time", "My clock stands at 300 sec remaining.\n"
               "The move timer is normal, finish entire game in allotted time.\n"},
      {"level 0 5 3", "etime = 7 (clock 300 and inc 3)\nblitz game\n"},
      {"otim", "My opponent's clock stands at 123 sec remaining.\n"
               "The move timer is increment, additional 3 sec / move.\n"},
      {"st -1", "Error (illegal time per move): 4294967295\n"},
      {"st 0", ""},
      {"time", "My clock stands at 300 sec remaining.\nThe move timer is fixed, 0 sec / move.\n"},
      {"st 10", ""},
      {"time", "My clock stands at 300 sec remaining.\nThe move timer is fixed, 10 sec / move.\n"},
      {"sd", "Current maximum depth limit is 63 ply.\nThe largest depth the engine can search to is 64 ply.\n"},
      {"sd 0", "Error (illegal depth): 0\n"},
      {"sd deep", "Error (illegal depth): 0\n"},
      {"sd 64", "Error (my max depth is 63): 64\n"},
      {"sd -1", "Error (my max depth is 63): 4294967295\n"},
      {"sd 5", ""},
      {"sd", "Current maximum depth limit is 5 ply.\nThe largest depth the engine can search to is 64 ply.\n"},
      {"sd 63", ""},
      {"sn 900", "Search node limit set to 900.\n"},
      {"sn -3", "Search nodecount limit disabled.\n"},
      {"sn 12345678901", "Search node limit set to 12345678901.\n"},
      {"sn", "Search nodecount limit disabled.\n"},
  };
  // There is no SetUp between the rows, so a row that is moved or removed changes what later rows
  // print.
  for (const REPLY_CASE& c : cases) {
    SCOPED_TRACE(c.szLine);
    EXPECT_EQ(Run(c.szLine), c.szOutput);
  }
  EXPECT_EQ(g_Options.SearchDepthLimit, 63u);
  // The bare "sn" that ends the table switches the limit off, and 0 is how that is stored. The
  // 12345678901 before it needs more than 32 bits.
  EXPECT_EQ(g_Options.uSearchNodeLimit, 0u);
  // Still the 12345 of the otim row: the level lines after it set only the engine's own clock.
  EXPECT_EQ(g_Options.OpponentTimeRemainingSec, 123u);
}

}  // namespace
