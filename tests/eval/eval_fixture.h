// What the evaluation tests share: the board tables and threat table set up
// once, a heap searcher context prepared fresh (empty caches) from a FEN,
// the colour-flipped FEN of a position, and weight changes that undo
// themselves.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>

#include "board/board_tables.h"
#include "board/context.h"
#include "board/context_ptr.h"
#include "board/fen.h"
#include "eval/eval.h"
#include "eval/threat.h"
#include "platform/posix.h"

namespace eval_test {

inline void EnsureTables() {
  board_test::EnsureBoardTables();
  static std::once_flag s_once;
  std::call_once(s_once, [] { ClearThreatTable(); });
}

using board_test::ContextDeleter;
using board_test::ContextPtr;

inline ContextPtr NewContext() {
  EnsureTables();
  return board_test::AllocateContext();
}

// Prepares ctx fully (caches cleared) from the FEN; false when it is refused.
inline bool Load(SEARCHER_THREAD_CONTEXT* ctx, const std::string& fen) {
  EnsureTables();
  POSITION pos{};
  if (!FenToPosition(&pos, fen.c_str())) return false;
  PrepareSearcherContext(&pos, ctx);
  return true;
}

constexpr INT kFullAlpha = -INFINITY_SCORE;
constexpr INT kFullBeta = INFINITY_SCORE;

// The FEN with colours exchanged: ranks mirrored, piece case swapped, the
// other side to move, castling rights and the en-passant square mirrored.
inline std::string FlipFen(const std::string& fen) {
  std::istringstream in(fen);
  std::string board, side, castle, ep, fifty = "0", moves = "1";
  in >> board >> side >> castle >> ep >> fifty >> moves;
  std::istringstream ranks(board);
  std::string out;
  for (std::string r; std::getline(ranks, r, '/');) out = (out.empty() ? r : r + "/" + out);
  for (char& ch : out) {
    if (std::isalpha(static_cast<unsigned char>(ch))) {
      ch = std::isupper(static_cast<unsigned char>(ch)) ? static_cast<char>(std::tolower(ch))
                                                       : static_cast<char>(std::toupper(ch));
    }
  }
  std::string castleOut;
  if (castle == "-") {
    castleOut = "-";
  } else {
    for (const char ch : std::string("KQkq")) {
      const char from = std::isupper(static_cast<unsigned char>(ch)) ? static_cast<char>(std::tolower(ch))
                                                                     : static_cast<char>(std::toupper(ch));
      if (castle.find(from) != std::string::npos) castleOut += ch;
    }
  }
  std::string epOut = ep;
  if (ep != "-" && ep.size() == 2) epOut[1] = static_cast<char>('9' - (ep[1] - '0'));
  return out + " " + (side == "w" ? "b" : "w") + " " + castleOut + " " + epOut + " " + fifty + " " + moves;
}

// The same FEN with the other side to move (and no en-passant square).
inline std::string OtherSideToMove(const std::string& fen) {
  std::istringstream in(fen);
  std::string board, side, castle, ep, fifty = "0", moves = "1";
  in >> board >> side >> castle >> ep >> fifty >> moves;
  return board + " " + (side == "w" ? "b" : "w") + " " + castle + " - " + fifty + " " + moves;
}

// Changes one weight for the life of the object.
class ScopedWeight {
 public:
  ScopedWeight(INT* pWeight, INT iValue) : m_pWeight(pWeight), m_iSaved(*pWeight) { *pWeight = iValue; }
  ~ScopedWeight() { *m_pWeight = m_iSaved; }
  ScopedWeight(const ScopedWeight&) = delete;
  ScopedWeight& operator=(const ScopedWeight&) = delete;

 private:
  INT* m_pWeight;
  INT m_iSaved;
};

// A full evaluation of the FEN on a fresh context, from white's view.
inline INT64 WhiteEval(SEARCHER_THREAD_CONTEXT* ctx, const std::string& fen) {
  EXPECT_TRUE(Load(ctx, fen)) << fen;
  const INT iScore = Eval(ctx, kFullAlpha, kFullBeta);
  return ctx->sPosition.uToMove == WHITE ? iScore : -static_cast<INT64>(iScore);
}

}  // namespace eval_test
