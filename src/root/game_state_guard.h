// Keeps the game in progress while a tool that reads game collections
// (book import, psqt, the terminal-position tool, bestmove) loads game after
// game into the game record and sets search limits of its own, and puts the
// game, the play mode and the user's search limits back when the tool ends,
// on every path out of it (a quit included).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "board/chess.h"
#include "game/gamelist.h"
#include "platform/types.h"

class GAME_STATE_GUARD {
 public:
  GAME_STATE_GUARD();
  ~GAME_STATE_GUARD();
  GAME_STATE_GUARD(const GAME_STATE_GUARD&) = delete;
  GAME_STATE_GUARD& operator=(const GAME_STATE_GUARD&) = delete;

 private:
  struct SAVED_PLAYER {
    std::optional<std::string> sName;
    std::optional<std::string> sDescription;
    FLAG fIsComputer;
    ULONG uRating;
  };

  // The record is kept as what rebuilds it (the game position included):
  // the FEN it began from and the moves played since, which are replayed as
  // official moves.
  std::optional<std::string> m_sInitialFen;
  std::vector<MOVE> m_vMoves;
  std::optional<std::string> m_sDescription;
  std::optional<std::string> m_sLocation;
  SAVED_PLAYER m_rgPlayer[2];
  ULONG m_uIsRated;
  GAME_RESULT m_sResult;

  ULONG m_ePlayMode;
  ULONG m_uDepthLimit;
  UINT64 m_uNodeLimit;
  ULONG m_uTimeLimit;
  ULONG m_eClockMode;
};
