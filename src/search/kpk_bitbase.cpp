// The king-and-pawn table.  Positions are seen with the pawn white and on
// the a- to d-file (the other files are their mirror images); a square is
// file + 8 x (rank - 1).  One bit per position: 2 sides to move x 24 pawn
// squares x 64 x 64 king squares, 24 KB in all.
#include "search/kpk_bitbase.h"

#include <array>
#include <cstdint>
#include <vector>

#include "board/chess.h"

namespace {

constexpr ULONG NUM_PAWN_SQUARES = 24;  // files a..d, ranks 2..7
constexpr ULONG NUM_POSITIONS = 2 * NUM_PAWN_SQUARES * 64 * 64;

// Side to move in the index: the pawn's side, or the bare king.
constexpr ULONG STRONG_TO_MOVE = 0;
constexpr ULONG WEAK_TO_MOVE = 1;

ULONG Index(ULONG uSide, ULONG uPawn, ULONG uStrongKing, ULONG uWeakKing) {
  const ULONG uPawnIndex = ((uPawn >> 3) - 1) * 4 + (uPawn & 7);
  return ((uSide * NUM_PAWN_SQUARES + uPawnIndex) * 64 + uStrongKing) * 64 + uWeakKing;
}

INT FileOf(ULONG q) { return static_cast<INT>(q & 7); }
INT RankOf(ULONG q) { return static_cast<INT>(q >> 3); }

bool Adjacent(ULONG a, ULONG b) {
  const INT df = FileOf(a) - FileOf(b), dr = RankOf(a) - RankOf(b);
  return a != b && df >= -1 && df <= 1 && dr >= -1 && dr <= 1;
}

// The white pawn on p attacks q.
bool PawnAttacks(ULONG p, ULONG q) {
  const INT df = FileOf(q) - FileOf(p);
  return RankOf(q) == RankOf(p) + 1 && (df == 1 || df == -1);
}

// The king squares next to q.
struct NEIGHBOURS {
  ULONG n = 0;
  ULONG rg[8] = {};
};

std::array<NEIGHBOURS, 64> MakeNeighbours() {
  std::array<NEIGHBOURS, 64> a{};
  for (ULONG q = 0; q < 64; q++) {
    for (ULONG t = 0; t < 64; t++) {
      if (Adjacent(q, t)) a[q].rg[a[q].n++] = t;
    }
  }
  return a;
}

const std::array<NEIGHBOURS, 64> g_Neighbours = MakeNeighbours();

// A white queen or rook on q (rank 8) that the pawn has just become, the
// white king on sk and the black king on wk, black to move: black draws by
// taking the piece or when stalemated; otherwise the ending is won.
bool PromotionWins(ULONG q, bool fQueen, ULONG sk, ULONG wk) {
  auto fAttackedByPiece = [&](ULONG t) {
    const INT df = FileOf(t) - FileOf(q), dr = RankOf(t) - RankOf(q);
    if (t == q) return false;
    const bool fLine = df == 0 || dr == 0;
    const bool fDiagonal = df == dr || df == -dr;
    if (!(fLine || (fQueen && fDiagonal))) return false;
    const INT sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
    // The white king may block the line; the black king does not, since
    // it is the one that moves along it.
    for (INT f = FileOf(q) + sf, r = RankOf(q) + sr; f != FileOf(t) || r != RankOf(t); f += sf, r += sr) {
      if (static_cast<ULONG>(r * 8 + f) == sk) return false;
    }
    return true;
  };
  const bool fInCheck = fAttackedByPiece(wk);
  bool fHasMove = false;
  const NEIGHBOURS& nb = g_Neighbours[wk];
  for (ULONG i = 0; i < nb.n; i++) {
    const ULONG t = nb.rg[i];
    if (Adjacent(t, sk)) continue;
    if (t == q) return false;  // the piece falls: a draw
    if (fAttackedByPiece(t)) continue;
    fHasMove = true;
  }
  return fHasMove || fInCheck;
}

enum : std::uint8_t { UNKNOWN = 0, ILLEGAL, WIN, DRAW };

// One position of the solve: white (the pawn) to move wins when some move
// reaches a won position; black to move is lost when every move does.
std::uint8_t Step(const std::vector<std::uint8_t>& table, ULONG uSide, ULONG p, ULONG sk, ULONG wk) {
  if (uSide == STRONG_TO_MOVE) {
    const NEIGHBOURS& nb = g_Neighbours[sk];
    for (ULONG i = 0; i < nb.n; i++) {
      const ULONG t = nb.rg[i];
      if (t == p || Adjacent(t, wk) || t == wk) continue;
      if (table[Index(WEAK_TO_MOVE, p, t, wk)] == WIN) return WIN;
    }
    const ULONG uAhead = p + 8;
    if (uAhead == sk || uAhead == wk) return UNKNOWN;
    if (RankOf(uAhead) == 7) {
      return (PromotionWins(uAhead, true, sk, wk) || PromotionWins(uAhead, false, sk, wk)) ? WIN : UNKNOWN;
    }
    if (table[Index(WEAK_TO_MOVE, uAhead, sk, wk)] == WIN) return WIN;
    const ULONG uTwoAhead = p + 16;
    if (RankOf(p) == 1 && uTwoAhead != sk && uTwoAhead != wk &&
        table[Index(WEAK_TO_MOVE, uTwoAhead, sk, wk)] == WIN) {
      return WIN;
    }
    return UNKNOWN;
  }
  const NEIGHBOURS& nb = g_Neighbours[wk];
  for (ULONG i = 0; i < nb.n; i++) {
    const ULONG t = nb.rg[i];
    if (Adjacent(t, sk) || PawnAttacks(p, t)) continue;
    if (t == p) return DRAW;  // the pawn falls
    if (table[Index(STRONG_TO_MOVE, p, sk, t)] != WIN) return UNKNOWN;
  }
  return WIN;
}

// Marks illegal positions, stalemates and the pawn falling at once.
void Classify(std::vector<std::uint8_t>* pTable) {
  std::vector<std::uint8_t>& table = *pTable;
  for (ULONG uSide = 0; uSide < 2; uSide++) {
    for (ULONG p = 8; p < 56; p++) {
      if (FileOf(p) > 3) continue;
      for (ULONG sk = 0; sk < 64; sk++) {
        for (ULONG wk = 0; wk < 64; wk++) {
          std::uint8_t& v = table[Index(uSide, p, sk, wk)];
          if (sk == wk || sk == p || wk == p || Adjacent(sk, wk) ||
              (uSide == STRONG_TO_MOVE && PawnAttacks(p, wk))) {
            v = ILLEGAL;
            continue;
          }
          if (uSide == WEAK_TO_MOVE) {
            bool fHasMove = false;
            const NEIGHBOURS& nb = g_Neighbours[wk];
            for (ULONG i = 0; i < nb.n; i++) {
              const ULONG t = nb.rg[i];
              if (!Adjacent(t, sk) && !PawnAttacks(p, t)) fHasMove = true;
            }
            // No move: mated by the pawn, else stalemated.
            if (!fHasMove) v = PawnAttacks(p, wk) ? WIN : DRAW;
          }
        }
      }
    }
  }
}

struct KPK_TABLE {
  std::array<UINT64, NUM_POSITIONS / 64> bits{};

  KPK_TABLE() {
    std::vector<std::uint8_t> table(NUM_POSITIONS, UNKNOWN);
    Classify(&table);
    // Pawn squares from the seventh rank down: a pawn move only reaches
    // squares already solved, so each rank needs only its king moves.
    for (INT r = 6; r >= 1; r--) {
      bool fChanged = true;
      while (fChanged) {
        fChanged = false;
        for (ULONG f = 0; f < 4; f++) {
          const ULONG p = static_cast<ULONG>(r) * 8 + f;
          for (ULONG uSide = 0; uSide < 2; uSide++) {
            for (ULONG sk = 0; sk < 64; sk++) {
              for (ULONG wk = 0; wk < 64; wk++) {
                std::uint8_t& v = table[Index(uSide, p, sk, wk)];
                if (v != UNKNOWN) continue;
                const std::uint8_t uNew = Step(table, uSide, p, sk, wk);
                if (uNew != UNKNOWN) {
                  v = uNew;
                  fChanged = true;
                }
              }
            }
          }
        }
      }
    }
    for (ULONG i = 0; i < NUM_POSITIONS; i++) {
      if (table[i] == WIN) bits[i / 64] |= 1ull << (i % 64);
    }
  }
};

const KPK_TABLE& Table() {
  static const KPK_TABLE s_table;
  return s_table;
}

// A 0x88 square as seen from the pawn's side, the pawn on files a..d.
ULONG Normalize(COOR c, ULONG uStrong, bool fMirror) {
  ULONG uRank = 7 - (c >> 4);  // 0 = rank 1
  if (uStrong == BLACK) uRank = 7 - uRank;
  ULONG uFile = c & 7;
  if (fMirror) uFile = 7 - uFile;
  return uRank * 8 + uFile;
}

}  // namespace

void InitializeKpkBitbase() { (void)Table(); }

FLAG KpkWins(ULONG uStrong, COOR cStrongKing, COOR cPawn, COOR cWeakKing, ULONG uToMove) {
  const bool fMirror = (cPawn & 7) > 3;
  const ULONG p = Normalize(cPawn, uStrong, fMirror);
  if (RankOf(p) < 1 || RankOf(p) > 6) return FALSE;
  const ULONG uSide = uToMove == uStrong ? STRONG_TO_MOVE : WEAK_TO_MOVE;
  const ULONG i = Index(uSide, p, Normalize(cStrongKing, uStrong, fMirror), Normalize(cWeakKing, uStrong, fMirror));
  return (Table().bits[i / 64] >> (i % 64)) & 1;
}
