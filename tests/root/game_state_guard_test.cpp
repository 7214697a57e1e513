// The guard that the game-collection tools hold: whatever they load into
// the game record and whatever limits they set, the game, the play mode and
// the limits are back as they were once the guard is gone.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/movetext.h"
#include "board/options.h"
#include "game/gamelist.h"
#include "game/pgn.h"
#include "platform/posix.h"
#include "root/game_state_guard.h"
#include "root_fixture.h"

namespace {

using root_test::PrintedLines;
using root_test::RootTest;

std::optional<std::string> Text(const char* sz) {
  return sz != nullptr ? std::optional<std::string>(sz) : std::nullopt;
}

// Everything of the game and of the options that the guard keeps, as
// comparable values.
struct Snapshot {
  struct Move {
    ULONG uNumber;
    ULONG uMove;
    std::optional<std::string> sSan, sCoordinate, sFen;
    UINT64 sigAfter, sigBefore;
    bool operator==(const Move&) const = default;
  };
  std::vector<Move> vMoves;
  std::optional<std::string> sInitialFen, sDescription, sLocation;
  std::optional<std::string> rgName[2], rgDescription[2];
  FLAG rgIsComputer[2];
  ULONG rgRating[2];
  ULONG uIsRated;
  INT eResult;
  std::string sComment;
  std::string sFen;
  UINT64 uKey;
  ULONG uFifty;
  ULONG uToMove;
  ULONG rgMoveNumber[2];
  ULONG ePlayMode, uDepthLimit, uTimeLimit, eClockMode;
  UINT64 uNodeLimit;
  bool operator==(const Snapshot&) const = default;

  static Snapshot Take() {
    Snapshot s{};
    for (ULONG n = 0; const GAME_MOVE* p = GetNthGameMove(n); n++) {
      s.vMoves.push_back(Move{p->uNumber, p->mv.uMove, Text(p->szSan), Text(p->szCoordinate),
                              Text(p->szFen), p->sigAfter, p->sigBefore});
    }
    const GAME_HEADER& h = g_GameData.sHeader;
    s.sInitialFen = Text(h.szInitialFen);
    s.sDescription = Text(h.GameDescription);
    s.sLocation = Text(h.GameLocation);
    for (ULONG c = 0; c < 2; c++) {
      s.rgName[c] = Text(h.rgPlayer[c].szName);
      s.rgDescription[c] = Text(h.rgPlayer[c].szDescription);
      s.rgIsComputer[c] = h.rgPlayer[c].fIsComputer;
      s.rgRating[c] = h.rgPlayer[c].uRating;
    }
    s.uIsRated = h.GameIsRated;
    s.eResult = h.sResult.eResult;
    s.sComment = h.sResult.szComment;
    char* szFen = PositionToFen(&g_RootPosition);
    s.sFen = szFen != nullptr ? szFen : "";
    SystemFreeMemoryIfSet(szFen);
    s.uKey = PositionKey(&g_RootPosition);
    s.uFifty = g_RootPosition.uFifty;
    s.uToMove = g_uGameToMove;
    s.rgMoveNumber[WHITE] = g_MoveNumber[WHITE];
    s.rgMoveNumber[BLACK] = g_MoveNumber[BLACK];
    s.ePlayMode = g_Options.ePlayMode;
    s.uDepthLimit = g_Options.SearchDepthLimit;
    s.uTimeLimit = g_Options.SearchTimeLimit;
    s.eClockMode = g_Options.eClockMode;
    s.uNodeLimit = g_Options.uSearchNodeLimit;
    return s;
  }
};

void Play(std::initializer_list<const char*> moves) {
  for (const char* sz : moves) {
    ASSERT_TRUE(OfficiallyMakeMove(TypedTextToMove(sz, &g_RootPosition))) << sz;
  }
}

// What a tool does to the engine: it plays a PGN game into the record
// (players, result and all), takes moves back and sets limits of its own.
void ActLikeATool() {
  char szGame[] = "[White \"a\"]\n[Black \"b\"]\n[Result \"0-1\"]\n\n1. f3 e5 2. g4 Qh4# 0-1\n";
  ASSERT_TRUE(LoadPgnGame(szGame));
  ASSERT_TRUE(OfficiallyTakebackMove());
  g_Options.ePlayMode = MODE_PLAY_WHITE;
  g_Options.SearchDepthLimit = 63;
  g_Options.uSearchNodeLimit = 0;
  g_Options.SearchTimeLimit = 3;
  g_Options.eClockMode = CLOCK_FIXED;
}

class GameStateGuardTest : public RootTest {};

TEST_F(GameStateGuardTest, TheGameModeAndLimitsComeBackExactly) {
  struct Case {
    const char* szName;
    void (*pfnSetUp)();
  } rgCases[] = {
      {"a fresh game", [] {}},
      {"moves from the start, players, texts and a result",
       [] {
         Play({"e4", "e5", "Nf3"});
         SetComputerPlayer();
         SetOpponentsName("Opp");
         SetMyRating(2100);
         SetOpponentsRating(1900);
         g_GameData.sHeader.GameLocation = SystemStrDup("here");
         g_GameData.sHeader.GameDescription = SystemStrDup("friendly");
         g_GameData.sHeader.GameIsRated = 1;
         GAME_RESULT s{RESULT_UNKNOWN, "adjourned"};
         SetGameResult(s);
         g_Options.ePlayMode = MODE_PLAY_BLACK;
       }},
      // A position that a takeback rebuilt from its FEN, in a game that
      // began from a FEN with a half-move clock already running.
      {"a game from a FEN with a takeback",
       [] {
         ASSERT_TRUE(ResetGameFromFen("4k3/8/8/8/8/8/4P3/R3K2R w KQ - 37 60"));
         Play({"O-O", "Kd7", "Rfe1", "Kc6"});
         ASSERT_TRUE(OfficiallyTakebackMove());
         g_Options.ePlayMode = MODE_ANALYZE;
       }},
  };
  for (const Case& c : rgCases) {
    SCOPED_TRACE(c.szName);
    ASSERT_TRUE(ResetGameToStart());
    root_test::SetDefaultRootOptions();
    c.pfnSetUp();
    g_Options.SearchDepthLimit = 3;
    g_Options.uSearchNodeLimit = 900;
    g_Options.SearchTimeLimit = 0;
    g_Options.eClockMode = CLOCK_DISABLED;
    const Snapshot sBefore = Snapshot::Take();
    {
      const GAME_STATE_GUARD guard;
      ActLikeATool();
      ASSERT_FALSE(Snapshot::Take() == sBefore);
    }
    EXPECT_TRUE(Snapshot::Take() == sBefore);

    // The game goes on from there: the last move can be taken back.
    if (!sBefore.vMoves.empty()) {
      ASSERT_TRUE(OfficiallyTakebackMove());
      char* szFen = PositionToFen(&g_RootPosition);
      EXPECT_EQ(std::string(szFen), *sBefore.vMoves.back().sFen);
      SystemFreeMemoryIfSet(szFen);
    }
  }
}

// Putting the game back starts a new game, which shows its board when
// thinking lines are on; the restore must not print it.
TEST_F(GameStateGuardTest, RestoringPrintsNothing) {
  Play({"d4", "d5"});
  g_Options.PostLines = 1;
  const std::vector<std::string> vLines = PrintedLines([] {
    const GAME_STATE_GUARD guard;
    ActLikeATool();  // the PGN reader itself shows no board
  });
  EXPECT_TRUE(vLines.empty()) << vLines.front();
  EXPECT_EQ(g_Options.PostLines, 1u);
  EXPECT_NE(GetNthGameMove(1), nullptr);
}

}  // namespace
