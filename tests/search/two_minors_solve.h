// An exhaustive win/draw solve of king and two minor pieces (bishops or
// knights) against the bare king, white the stronger side, written for the
// recognizer tests as their oracle.
//
// Squares are numbered a1 = 0 ... h8 = 63.  A placement of white's men
// (king, first piece, second piece) holds two 64-bit words over the square
// of the black king: where white to move wins, and where black to move
// loses.  Both grow from the mates until nothing changes; what stays out is
// a draw (a piece falls, a stalemate, or no way to force either).  Without
// pawns the board's eight symmetries keep the result, so only placements
// with the white king on a1-d1-d4 are solved.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace search_test {

class TWO_MINORS_SOLVE {
 public:
  enum PIECE_KIND { KNIGHT_MAN, BISHOP_MAN };

  TWO_MINORS_SOLVE(PIECE_KIND first, PIECE_KIND second)
      : m_first(first), m_second(second), m_winWhite(kPlacements), m_lostBlack(kPlacements),
        m_attacked(kPlacements), m_legalBlack(kPlacements) {
    Solve();
  }

  // Squares of the black king where the position is legal with that side
  // to move; none when two of white's men share a square.
  uint64_t LegalSquares(bool fWhiteToMove, int wk, int a, int b) const {
    if (wk == a || wk == b || a == b) return 0;
    return fWhiteToMove ? LegalWhiteToMove(wk, a, b) : LegalBlackToMove(wk, a, b);
  }

  // Squares of the black king where white wins, with that side to move.
  uint64_t WhiteWins(bool fWhiteToMove, int wk, int a, int b) const {
    const int t = SymmetryOf(wk);
    const std::size_t i = Placement(Apply(t, wk), Apply(t, a), Apply(t, b));
    return Undo(t, fWhiteToMove ? m_winWhite[i] : m_lostBlack[i]);
  }

  int Passes() const { return m_iPasses; }

 private:
  // The white king on one of the ten squares a1, b1, c1, d1, b2, c2, d2,
  // c3, d3, d4.
  static constexpr std::size_t kPlacements = 10 * 64 * 64;
  static constexpr int kTriangle[10] = {0, 1, 2, 3, 9, 10, 11, 18, 19, 27};

  static uint64_t Bit(int q) { return uint64_t{1} << q; }
  // wk's place in kTriangle; wk must be one of its squares.
  static std::size_t Placement(int wk, int a, int b) {
    static constexpr signed char kPlace[28] = {0, 1, 2, 3, -1, -1, -1, -1, -1, 4, 5, 6, -1, -1,
                                               -1, -1, -1, -1, 7, 8, -1, -1, -1, -1, -1, -1, -1, 9};
    return (static_cast<std::size_t>(kPlace[wk]) * 64 + a) * 64 + b;
  }

  // A symmetry: bit 0 mirrors the files, bit 1 the ranks, bit 2 swaps files
  // and ranks, done in that order.  SymmetryOf(wk) takes wk to the triangle.
  static int SymmetryOf(int wk) {
    int f = wk % 8, r = wk / 8, t = 0;
    if (f > 3) f = 7 - f, t |= 1;
    if (r > 3) r = 7 - r, t |= 2;
    if (r > f) t |= 4;
    return t;
  }
  static int Apply(int t, int q) {
    int f = q % 8, r = q / 8;
    if (t & 1) f = 7 - f;
    if (t & 2) r = 7 - r;
    if (t & 4) std::swap(f, r);
    return r * 8 + f;
  }
  static uint64_t MirrorFiles(uint64_t x) {
    x = ((x >> 1) & 0x5555555555555555ull) | ((x & 0x5555555555555555ull) << 1);
    x = ((x >> 2) & 0x3333333333333333ull) | ((x & 0x3333333333333333ull) << 2);
    return ((x >> 4) & 0x0F0F0F0F0F0F0F0Full) | ((x & 0x0F0F0F0F0F0F0F0Full) << 4);
  }
  static uint64_t MirrorRanks(uint64_t x) { return __builtin_bswap64(x); }
  static uint64_t SwapFilesAndRanks(uint64_t x) {
    uint64_t t = 0x0F0F0F0F00000000ull & (x ^ (x << 28));
    x ^= t ^ (t >> 28);
    t = 0x3333000033330000ull & (x ^ (x << 14));
    x ^= t ^ (t >> 14);
    t = 0x5500550055005500ull & (x ^ (x << 7));
    return x ^ t ^ (t >> 7);
  }
  // A set of squares in the solved frame back in the frame before symmetry t.
  static uint64_t Undo(int t, uint64_t x) {
    if (t & 4) x = SwapFilesAndRanks(x);
    if (t & 2) x = MirrorRanks(x);
    if (t & 1) x = MirrorFiles(x);
    return x;
  }

  static uint64_t Steps(int q, const int (*rgSteps)[2], int n) {
    uint64_t u = 0;
    for (int i = 0; i < n; i++) {
      const int f = q % 8 + rgSteps[i][0], r = q / 8 + rgSteps[i][1];
      if (f >= 0 && f < 8 && r >= 0 && r < 8) u |= Bit(r * 8 + f);
    }
    return u;
  }
  static uint64_t KingAttacks(int q) {
    static const int k[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    return Steps(q, k, 8);
  }
  static uint64_t KnightAttacks(int q) {
    static const int k[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    return Steps(q, k, 8);
  }
  // Diagonal rays from q up to and including the first square in occupied.
  static uint64_t BishopAttacks(int q, uint64_t occupied) {
    uint64_t u = 0;
    static const int d[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    for (const auto& s : d) {
      for (int f = q % 8 + s[0], r = q / 8 + s[1]; f >= 0 && f < 8 && r >= 0 && r < 8; f += s[0], r += s[1]) {
        u |= Bit(r * 8 + f);
        if (occupied & Bit(r * 8 + f)) break;
      }
    }
    return u;
  }
  uint64_t PieceAttacks(PIECE_KIND k, int q, uint64_t occupied) const {
    return k == KNIGHT_MAN ? KnightAttacks(q) : BishopAttacks(q, occupied);
  }

  // Squares white attacks or defends, the black king not on the board
  // (it does not shield the squares behind it from a bishop).
  uint64_t Attacked(int wk, int a, int b) const {
    const uint64_t occ = Bit(wk) | Bit(a) | Bit(b);
    return KingAttacks(wk) | PieceAttacks(m_first, a, occ) | PieceAttacks(m_second, b, occ);
  }
  static uint64_t LegalBlackToMove(int wk, int a, int b) {
    return ~(Bit(wk) | Bit(a) | Bit(b) | KingAttacks(wk));
  }
  uint64_t LegalWhiteToMove(int wk, int a, int b) const { return LegalBlackToMove(wk, a, b) & ~Attacked(wk, a, b); }

  // The squares next to some square of u.
  static uint64_t Spread(uint64_t u) {
    const uint64_t notA = 0xFEFEFEFEFEFEFEFEull, notH = 0x7F7F7F7F7F7F7F7Full;
    const uint64_t east = (u << 1) & notA, west = (u >> 1) & notH;
    const uint64_t row = u | east | west;
    return east | west | (row << 8) | (row >> 8);
  }

  // Black to move loses where every king move reaches a white win, or where
  // it is mated; taking an unguarded piece or having no move out of a
  // position without check is no loss.
  uint64_t LostBlack(std::size_t i, int wk, int a, int b) const {
    const uint64_t attacked = m_attacked[i];
    const uint64_t targets = ~attacked & ~Bit(wk);
    const uint64_t captures = targets & (Bit(a) | Bit(b));
    const uint64_t escapes = targets & ~(Bit(a) | Bit(b)) & ~m_winWhite[i];
    return m_legalBlack[i] & ~Spread(captures | escapes) & (Spread(targets) | attacked);
  }

  // What black to move loses after white's move: king moves may leave the
  // triangle and are looked up through a symmetry, piece moves may not
  // pass the black king.
  uint64_t WinningMoves(int wk, int a, int b) const {
    const uint64_t occ = Bit(wk) | Bit(a) | Bit(b);
    uint64_t win = 0;
    for (uint64_t u = KingAttacks(wk) & ~occ; u; u &= u - 1) {
      const int to = __builtin_ctzll(u);
      const int t = SymmetryOf(to);
      win |= Undo(t, m_lostBlack[Placement(Apply(t, to), Apply(t, a), Apply(t, b))]);
    }
    for (int i = 0; i < 2; i++) {
      const int q = i == 0 ? a : b;
      const PIECE_KIND k = i == 0 ? m_first : m_second;
      for (uint64_t u = PieceAttacks(k, q, occ) & ~occ; u; u &= u - 1) {
        const int to = __builtin_ctzll(u);
        const uint64_t between = k == BISHOP_MAN ? Between(q, to) : 0;
        win |= m_lostBlack[i == 0 ? Placement(wk, to, b) : Placement(wk, a, to)] & ~between;
      }
    }
    return win;
  }
  static uint64_t Between(int q, int t) {
    uint64_t u = 0;
    const int sf = (t % 8 > q % 8) ? 1 : -1, sr = (t / 8 > q / 8) ? 1 : -1;
    for (int f = q % 8 + sf, r = q / 8 + sr; r * 8 + f != t; f += sf, r += sr) u |= Bit(r * 8 + f);
    return u;
  }

  template <typename FN>
  static void ForEachPlacement(FN fn) {
    for (int k = 0; k < 10; k++) {
      const int wk = kTriangle[k];
      for (int a = 0; a < 64; a++) {
        for (int b = 0; b < 64; b++) {
          if (wk != a && wk != b && a != b) fn((static_cast<std::size_t>(k) * 64 + a) * 64 + b, wk, a, b);
        }
      }
    }
  }

  void Solve() {
    ForEachPlacement([&](std::size_t i, int wk, int a, int b) {
      m_attacked[i] = Attacked(wk, a, b);
      m_legalBlack[i] = LegalBlackToMove(wk, a, b);
    });
    bool fChanged = true;
    while (fChanged) {
      fChanged = false;
      m_iPasses++;
      ForEachPlacement([&](std::size_t i, int wk, int a, int b) { m_lostBlack[i] = LostBlack(i, wk, a, b); });
      ForEachPlacement([&](std::size_t i, int wk, int a, int b) {
        const uint64_t win = WinningMoves(wk, a, b) & m_legalBlack[i] & ~m_attacked[i];
        if (win != m_winWhite[i]) {
          m_winWhite[i] = win;
          fChanged = true;
        }
      });
    }
  }

  PIECE_KIND m_first, m_second;
  std::vector<uint64_t> m_winWhite;
  std::vector<uint64_t> m_lostBlack;
  std::vector<uint64_t> m_attacked;    // squares white attacks or defends
  std::vector<uint64_t> m_legalBlack;  // black king squares, black to move
  int m_iPasses = 0;
};

}  // namespace search_test
