// SAN written by another program is read as that program meant it: the
// engine's SAN reader is otherwise only ever checked against its own writer.
//
// chessjs_games.txt holds random games played and written by chess.js 1.4.0
// (npm), from positions with pawns about to promote and bishops sharing a
// file, so that it has under-promotions and bishops disambiguated by rank
// (B1c2, B8d5).  Each game is "fen <start>", then one "move <SAN> <from><to>
// [promotion]" line per move as chess.js gives them, then "end".  It was made
// once, outside the repository, by a short script: a seeded generator picks
// each move from chess.moves({verbose: true}), favouring bishop moves and
// bishop promotions; the file is committed so that no build needs npm.
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "board/movetext.h"
#include "board/options.h"
#include "game/gamelist.h"
#include "platform/posix.h"
#include "game_fixture.h"

namespace {

struct ForeignMove {
  std::string sSan;
  std::string sSquares;  // from, to and a lower-case promotion letter
};

struct ForeignGame {
  std::string sFen;
  std::vector<ForeignMove> moves;
};

std::vector<ForeignGame> LoadGames() {
  std::ifstream in(std::string(VANTREL_SOURCE_DIR) + "/tests/game/chessjs_games.txt");
  std::vector<ForeignGame> games;
  for (std::string sLine; std::getline(in, sLine);) {
    if (sLine.rfind("fen ", 0) == 0) {
      games.push_back({sLine.substr(4), {}});
    } else if (sLine.rfind("move ", 0) == 0 && !games.empty()) {
      const std::size_t u = sLine.find(' ', 5);
      games.back().moves.push_back({sLine.substr(5, u - 5), sLine.substr(u + 1)});
    }
  }
  return games;
}

// The squares of a move in the fixture's form.
std::string Squares(MOVE mv) {
  std::string s = SquareToText(mv.cFrom);  // one static buffer: one call at a time
  s += SquareToText(mv.cTo);
  if (mv.pPromoted != EMPTY) s += "??nbrq?"[PIECE_TYPE(mv.pPromoted)];
  return s;
}

using ForeignSanTest = game_test::GameRecordTest;

TEST_F(ForeignSanTest, EveryMoveOfGamesWrittenByChessJsIsReadAsWritten) {
  const std::vector<ForeignGame> games = LoadGames();
  ASSERT_EQ(games.size(), 36u) << "the fixture file is missing or cut";
  ULONG uRankBishops = 0;
  for (std::size_t g = 0; g < games.size(); g++) {
    SCOPED_TRACE("game " + std::to_string(g + 1) + " from " + games[g].sFen);
    ASSERT_TRUE(ResetGameFromFen(games[g].sFen.c_str()));
    for (const ForeignMove& m : games[g].moves) {
      SCOPED_TRACE(m.sSan);
      const bool fRankBishop = m.sSan.size() > 1 && m.sSan[0] == 'B' && m.sSan[1] >= '1' &&
                               m.sSan[1] <= '8';
      uRankBishops += fRankBishop ? 1 : 0;
      // As a PGN reader reads it, and as the engine reads it typed.
      const MOVE mv = SanToMove(m.sSan.c_str(), &g_RootPosition);
      ASSERT_EQ(Squares(mv), m.sSquares);
      ASSERT_EQ(Squares(TypedTextToMove(m.sSan.c_str(), &g_RootPosition)), m.sSquares);
      ASSERT_TRUE(OfficiallyMakeMove(mv));
    }
  }
  EXPECT_GE(uRankBishops, 5u) << "the fixture lost the case it is here for";
}

}  // namespace
