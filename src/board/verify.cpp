// Recomputes every redundant field of a POSITION from the board and stops the
// engine at the first inconsistency.  The game record runs it after every
// official move and takeback.
#include "board/verify.h"

#include "board/data.h"
#include "platform/posix.h"

const char* const g_szVerifyFailure[VERIFY_FAILURE_TEXTS] = {
    "Pawn signature mismatch",
    "Main signature mismatch",
    "Invalid enpassant square",
    "Material balance for white != -Material balance for black",
    "White castled already and can still castle",
    "Black castled already and can still castle",
    "Pawn list points to non-pawn square on board",
    "Square pointed to by pawn list doesn't point back",
    "Piece list points to non-piece square on board",
    "Square pointed to by the non-piece list doesn't point back",
    "Non-king piece in 0th position of list",
    "Invalid piece sitting in non-pawn list entry",
    "Counted pawn material != expected material sum",
    "Counted piece material != expected material sum",
    "Total army material != expected material sum",
    "More white square bishops than total bishop count",
    "Strange bits flipped in board square",
    "More pawns on board than accounted for in pawn material",
    "More pieces on board than accounted for in piece material",
    "Extra pieces on board that are not accounted for",
    "Fifty move counter is too high",
};

namespace {

enum VERIFY_FAILURE {
  PAWN_SIGNATURE,
  MAIN_SIGNATURE,
  EP_SQUARE,
  MATERIAL_BALANCE,
  WHITE_CASTLED,
  BLACK_CASTLED,
  PAWN_LIST_SQUARE,
  PAWN_LIST_INDEX,
  PIECE_LIST_SQUARE,
  PIECE_LIST_INDEX,
  PIECE_LIST_KING,
  PIECE_LIST_PIECE,
  PAWN_MATERIAL,
  PIECE_MATERIAL,
  ARMY_MATERIAL,
  WHITE_SQUARE_BISHOPS,
  STRANGE_BITS,
  EXTRA_PAWNS,
  EXTRA_PIECES,
  UNACCOUNTED,
};

// A square number of the board; list entries and the en-passant square of a
// corrupted position may hold any 32-bit value.
bool IsBoardSquare(COOR sq) { return sq < 128 && IS_ON_BOARD(sq); }

[[noreturn]] void VerifyFailed(const POSITION* pos, VERIFY_FAILURE e) {
  Panic(2, pos, g_szVerifyFailure[e], 0, 0, "board", 443);
}

}  // namespace

FLAG VerifyPosition(const POSITION* pos) {
  // Material and counts as found through the lists; the board scan below
  // subtracts what it finds, so both views must cancel out.
  INT iPawnMaterial[2] = {0, 0};
  INT iPieceMaterial[2] = {0, 0};
  ULONG uPawns[2] = {0, 0};
  ULONG uPieces[2][8] = {};
  ULONG c;

  // The signatures are recomputed by indexing the key tables with the piece
  // codes and the castling rights, so values that no table row exists for
  // are reported before they could be looked up.
  for (COOR sq = A8; sq <= H1; sq++) {
    if (IS_ON_BOARD(sq) && pos->rgSquare[sq].pPiece > WHITE_KING) VerifyFailed(pos, STRANGE_BITS);
  }
  if (pos->bvCastleInfo > CASTLE_ALL_POSSIBLE) VerifyFailed(pos, MAIN_SIGNATURE);

  if (ComputeNonPawnSignature(pos) != pos->sigNonPawn) VerifyFailed(pos, MAIN_SIGNATURE);
  if (ComputePawnSignature(pos) != pos->sigPawn) VerifyFailed(pos, PAWN_SIGNATURE);

  if (pos->cEpSquare != ILLEGAL_COORD && pos->cEpSquare != 0) {
    const ULONG uRow = pos->cEpSquare & 0xF0;
    if (!IsBoardSquare(pos->cEpSquare) || (uRow != 0x50 && uRow != 0x20)) {
      VerifyFailed(pos, EP_SQUARE);
    }
  }

  const INT iWhiteArmy = (INT)(pos->uPawnMaterial[WHITE] + pos->uNonPawnMaterial[WHITE]);
  const INT iBlackArmy = (INT)(pos->uPawnMaterial[BLACK] + pos->uNonPawnMaterial[BLACK]);
  if (pos->iMaterialBalance[WHITE] != -pos->iMaterialBalance[BLACK] ||
      pos->iMaterialBalance[WHITE] != iWhiteArmy - iBlackArmy) {
    VerifyFailed(pos, MATERIAL_BALANCE);
  }

  FOREACH_COLOR(c) {
    const BITV bvOwnRights = (c == WHITE) ? WHITE_CAN_CASTLE : BLACK_CAN_CASTLE;
    if (pos->fCastled[c] == 1 && (pos->bvCastleInfo & bvOwnRights)) {
      VerifyFailed(pos, (c == WHITE) ? WHITE_CASTLED : BLACK_CASTLED);
    }

    // A corrupted count must not walk past the list: entries beyond the
    // list's capacity are never read, and the count checks below catch the
    // disagreement.
    for (ULONG i = 0; i < pos->uPawnCount[c] && i < ARRAY_LENGTH(pos->cPawns[c]); i++) {
      const COOR sq = pos->cPawns[c][i];
      if (!IsBoardSquare(sq)) continue;
      if (pos->rgSquare[sq].pPiece != MAKE_PIECE(PAWN, c)) VerifyFailed(pos, PAWN_LIST_SQUARE);
      if (pos->rgSquare[sq].uIndex != i) VerifyFailed(pos, PAWN_LIST_INDEX);
      iPawnMaterial[c] += 100;
      uPawns[c]++;
    }

    for (ULONG i = 0; i < pos->uNonPawnCount[c][0] && i < ARRAY_LENGTH(pos->cNonPawns[c]); i++) {
      const COOR sq = pos->cNonPawns[c][i];
      if (!IsBoardSquare(sq)) VerifyFailed(pos, PIECE_LIST_SQUARE);
      const PIECE p = pos->rgSquare[sq].pPiece;
      if (pos->rgSquare[sq].uIndex != i) VerifyFailed(pos, PIECE_LIST_INDEX);
      if (i == 0 && !IS_KING(p)) VerifyFailed(pos, PIECE_LIST_KING);
      if (PIECE_TYPE(p) < PAWN || PIECE_TYPE(p) > KING || PIECE_COLOR(p) != c) {
        VerifyFailed(pos, PIECE_LIST_PIECE);
      }
      uPieces[c][PIECE_TYPE(p)]++;
      iPieceMaterial[c] += (INT)PIECE_VALUE(p);
    }
  }

  FOREACH_COLOR(c) {
    if (pos->uPawnMaterial[c] != (ULONG)iPawnMaterial[c] || pos->uPawnCount[c] != uPawns[c] ||
        pos->uPawnMaterial[c] != 100 * pos->uPawnCount[c]) {
      VerifyFailed(pos, PAWN_MATERIAL);
    }
    ULONG uSum = 0;
    for (ULONG t = KNIGHT; t <= KING; t++) {
      if (pos->uNonPawnCount[c][t] != uPieces[c][t]) VerifyFailed(pos, PIECE_MATERIAL);
      uSum += pos->uNonPawnCount[c][t];
    }
    if (pos->uNonPawnCount[c][0] != uSum) VerifyFailed(pos, ARMY_MATERIAL);
    if (pos->uWhiteSqBishopCount[c] > pos->uNonPawnCount[c][BISHOP]) {
      VerifyFailed(pos, WHITE_SQUARE_BISHOPS);
    }
  }

  for (COOR sq = A8; sq <= H1; sq++) {
    if (!IS_ON_BOARD(sq)) continue;
    const PIECE p = pos->rgSquare[sq].pPiece;
    if (IS_EMPTY(p)) continue;
    if (p > 15) VerifyFailed(pos, STRANGE_BITS);
    const ULONG uColor = PIECE_COLOR(p);
    if (IS_PAWN(p)) {
      iPawnMaterial[uColor] -= 100;
      if (pos->rgSquare[sq].uIndex > pos->uPawnCount[uColor]) VerifyFailed(pos, EXTRA_PAWNS);
    } else {
      iPieceMaterial[uColor] -= (INT)PIECE_VALUE(p);
      if (pos->rgSquare[sq].uIndex > pos->uNonPawnCount[uColor][0]) {
        VerifyFailed(pos, EXTRA_PIECES);
      }
    }
  }

  if (iPawnMaterial[BLACK] + iPawnMaterial[WHITE] + iPieceMaterial[BLACK] +
          iPieceMaterial[WHITE] != 0) {
    VerifyFailed(pos, UNACCOUNTED);
  }
  return TRUE;
}
