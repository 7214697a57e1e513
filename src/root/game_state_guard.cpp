// Saving the game in progress and the user's limits, and putting them back.
#include "root/game_state_guard.h"

#include "board/options.h"
#include "platform/posix.h"

namespace {

std::optional<std::string> _Saved(const char* sz) {
  return sz != nullptr ? std::optional<std::string>(sz) : std::nullopt;
}

// A heap copy owned by the game record, or NULL.
char* _Restored(const std::optional<std::string>& s) {
  return s.has_value() ? SystemStrDup(s->c_str()) : nullptr;
}

}  // namespace

GAME_STATE_GUARD::GAME_STATE_GUARD() {
  const GAME_HEADER* h = &g_GameData.sHeader;
  m_sInitialFen = _Saved(h->szInitialFen);
  for (ULONG n = 0;; n++) {
    const GAME_MOVE* p = GetNthGameMove(n);
    if (p == nullptr) break;
    m_vMoves.push_back(p->mv);
  }
  m_sDescription = _Saved(h->GameDescription);
  m_sLocation = _Saved(h->GameLocation);
  for (ULONG c = 0; c < 2; c++) {
    const GAME_PLAYER& p = h->rgPlayer[c];
    m_rgPlayer[c] = SAVED_PLAYER{_Saved(p.szName), _Saved(p.szDescription), p.fIsComputer, p.uRating};
  }
  m_uIsRated = h->GameIsRated;
  m_sResult = h->sResult;

  m_ePlayMode = g_Options.ePlayMode;
  m_uDepthLimit = g_Options.SearchDepthLimit;
  m_uNodeLimit = g_Options.uSearchNodeLimit;
  m_uTimeLimit = g_Options.SearchTimeLimit;
  m_eClockMode = g_Options.eClockMode;
}

GAME_STATE_GUARD::~GAME_STATE_GUARD() {
  // The FEN and the moves were the game's own, so the replay cannot fail,
  // and it rebuilds the position, the side to move and the move numbers as
  // well.  The new game it starts must not print its board.
  const FLAG fPostLines = g_Options.PostLines;
  g_Options.PostLines = 0;
  ResetGameFromFen(m_sInitialFen.has_value() ? m_sInitialFen->c_str() : START_FEN);
  for (const MOVE mv : m_vMoves) {
    if (!OfficiallyMakeMove(mv)) break;
  }
  g_Options.PostLines = fPostLines;

  GAME_HEADER* h = &g_GameData.sHeader;
  // The new game left every text of the header empty but the initial FEN.
  h->GameDescription = _Restored(m_sDescription);
  h->GameLocation = _Restored(m_sLocation);
  for (ULONG c = 0; c < 2; c++) {
    GAME_PLAYER& p = h->rgPlayer[c];
    p.szName = _Restored(m_rgPlayer[c].sName);
    p.szDescription = _Restored(m_rgPlayer[c].sDescription);
    p.fIsComputer = m_rgPlayer[c].fIsComputer;
    p.uRating = m_rgPlayer[c].uRating;
  }
  h->GameIsRated = m_uIsRated;
  h->sResult = m_sResult;

  g_Options.ePlayMode = m_ePlayMode;
  g_Options.SearchDepthLimit = m_uDepthLimit;
  g_Options.uSearchNodeLimit = m_uNodeLimit;
  g_Options.SearchTimeLimit = m_uTimeLimit;
  g_Options.eClockMode = m_eClockMode;
}
