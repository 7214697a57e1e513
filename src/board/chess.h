// The shared vocabulary of the engine: colours, pieces, 0x88 squares, the
// packed MOVE word, the SQUARE cell and the POSITION record.  Types and
// declarations only.
#pragma once

#include "platform/types.h"

// ---------------------------------------------------------------- colours

#define BLACK 0
#define WHITE 1
#define FOREACH_COLOR(c) for ((c) = BLACK; (c) <= WHITE; (c)++)
#define FLIP(c) ((c) ^ 1)
#define IS_VALID_COLOR(c) (((c) == BLACK) || ((c) == WHITE))

// ---------------------------------------------------------------- pieces

#define EMPTY 0
#define PAWN 1
#define KNIGHT 2
#define BISHOP 3
#define ROOK 4
#define QUEEN 5
#define KING 6

using PIECE = ULONG;

#define BLACK_PAWN 2
#define WHITE_PAWN 3
#define BLACK_KNIGHT 4
#define WHITE_KNIGHT 5
#define BLACK_BISHOP 6
#define WHITE_BISHOP 7
#define BLACK_ROOK 8
#define WHITE_ROOK 9
#define BLACK_QUEEN 10
#define WHITE_QUEEN 11
#define BLACK_KING 12
#define WHITE_KING 13

#define PIECE_TYPE(p) ((p) >> 1)
#define PIECE_COLOR(p) ((p) & 1)
#define RANDOM_PIECE_COLOR(p) ((p) & 1)
#define MAKE_PIECE(type, color) (((type) << 1) | (color))
#define IS_PAWN(p) (((p) & 14) == 2)
#define IS_KNIGHT(p) (((p) & 14) == 4)
#define IS_BISHOP(p) (((p) & 14) == 6)
#define IS_ROOK(p) (((p) & 14) == 8)
#define IS_QUEEN(p) (((p) & 14) == 10)
#define IS_KING(p) (((p) & 14) == 12)
#define IS_KNIGHT_OR_BISHOP_OR_KING(p) (((p) & 4) != 0)
#define IS_VALID_PIECE(p) (((p) >= 2) && ((p) <= 13))
#define IS_EMPTY(p) ((p) == EMPTY)

// ---------------------------------------------------------------- squares

// 0x88: row * 16 + file; row 0 is rank 8, file 0 is file a.
#define A8 0x00
#define B8 0x01
#define C8 0x02
#define D8 0x03
#define E8 0x04
#define F8 0x05
#define G8 0x06
#define H8 0x07
#define A1 0x70
#define B1 0x71
#define C1 0x72
#define D1 0x73
#define E1 0x74
#define F1 0x75
#define G1 0x76
#define H1 0x77

#define ILLEGAL_COORD 0x88
#define IS_ON_BOARD(c) ((((ULONG)(c)) & 0x88) == 0)
#define RANK(c) (8 - ((c) >> 4))     // 1..8
#define FILE(c) ((c) & 0x0F)         // 0..7 for file a..h
#define FILE_LETTER(c) ('a' + FILE(c))
#define COORD_FROM_FILE_RANK(f, r) ((((8 - (r)) << 4)) | (f))  // f 0..7, r 1..8
#define FOREACH_SQUARE(c) for ((c) = 0; (c) < 120; (c)++)

#define NORTH -16
#define SOUTH +16
#define EAST +1
#define WEST -1
#define NORTHEAST -15
#define NORTHWEST -17
#define SOUTHEAST +17
#define SOUTHWEST +15

// ---------------------------------------------------------------- MOVE

#define MOVE_FLAG_SPECIAL 0x10000000u
#define MOVE_FLAG_KILLERMATE 0x20000000u
#define MOVE_FLAG_ESCAPING_CHECK 0x40000000u
#define MOVE_FLAG_CHECKING 0x80000000u
#define MOVE_FLAGS_MASK 0xF0000000u

// One 32-bit word: from, to, moved, captured, promoted, flags.
union MOVE {
  ULONG uMove;
  struct {
    UCHAR cFrom;
    UCHAR cTo;
    UCHAR pMoved : 4;
    UCHAR pCaptured : 4;
    UCHAR pPromoted : 4;
    UCHAR bvFlags : 4;
  };
};
static_assert(sizeof(MOVE) == 4, "MOVE is one 32-bit word");

#define MAKE_MOVE_WITH_NO_PROM_OR_FLAGS(from, to, moved, captured) \
  ((ULONG)(from) | ((ULONG)(to) << 8) | ((ULONG)(moved) << 16) | ((ULONG)(captured) << 20))
#define MAKE_MOVE(from, to, moved, captured, promoted, flags)                        \
  (MAKE_MOVE_WITH_NO_PROM_OR_FLAGS(from, to, moved, captured) |                       \
   ((ULONG)(promoted) << 24) | (ULONG)(flags))
// Two moves are the same move when their low 28 bits agree.
#define IS_SAME_MOVE(a, b) ((((a).uMove ^ (b).uMove) & 0x0FFFFFFFu) == 0)
#define IS_CAPTURE_OR_PROMOTION(mv) (((mv).uMove & 0x0FF00000u) != 0)
#define IS_CASTLE(mv) (IS_KING((mv).pMoved) && ((mv).bvFlags & 1))
#define IS_PROMOTION(mv) ((mv).pPromoted != EMPTY)
#define IS_ESCAPING_CHECK(mv) (((mv).uMove & MOVE_FLAG_ESCAPING_CHECK) != 0)
#define IS_CHECKING_MOVE(mv) (((mv).uMove & MOVE_FLAG_CHECKING) != 0)
#define IS_SPECIAL_MOVE(mv) (((mv).uMove & MOVE_FLAG_SPECIAL) != 0)

#define WHITE_OO_MOVE 0x100D7674u
#define WHITE_OOO_MOVE 0x100D7274u
#define BLACK_OO_MOVE 0x100C0604u
#define BLACK_OOO_MOVE 0x100C0204u

// ---------------------------------------------------------------- castling

#define WHITE_CAN_CASTLE_SHORT 1
#define WHITE_CAN_CASTLE_LONG 2
#define BLACK_CAN_CASTLE_SHORT 4
#define BLACK_CAN_CASTLE_LONG 8
#define WHITE_CAN_CASTLE (WHITE_CAN_CASTLE_SHORT | WHITE_CAN_CASTLE_LONG)
#define BLACK_CAN_CASTLE (BLACK_CAN_CASTLE_SHORT | BLACK_CAN_CASTLE_LONG)
#define CASTLE_ALL_POSSIBLE 15
#define CASTLE_NONE_POSSIBLE 0

// ---------------------------------------------------------------- attacks

// Per square and colour: the kinds of attackers, filled by the evaluator.
using ATTACK_BITV = ULONG;
#define ATTACK_KING 0x08u
#define ATTACK_QUEEN 0x10u
#define ATTACK_ROOK 0x20u
#define ATTACK_MINOR 0x40u
#define ATTACK_PAWN 0x80u
#define ATTACK_XRAY_QUEEN 0x10000000u
#define ATTACK_XRAY_ROOK 0x20000000u
#define ATTACK_XRAY_MINOR 0x40000000u

// ---------------------------------------------------------------- SQUARE

// One board cell.  The off-board twin (square | 8) of an on-board square
// holds the evaluator's two attack summaries instead.
union SQUARE {
  struct {
    PIECE pPiece;
    ULONG uIndex;
  };
  ATTACK_BITV bvAttacks[2];
};
static_assert(sizeof(SQUARE) == 8, "SQUARE is two words");

// ---------------------------------------------------------------- POSITION

struct POSITION {
  SQUARE rgSquare[128];
  UINT64 sigNonPawn;
  UINT64 sigPawn;
  ULONG uToMove;
  ULONG uFifty;
  FLAG fCastled[2];
  BITV bvCastleInfo;
  COOR cEpSquare;

  COOR cPawns[2][8];
  ULONG uPawnMaterial[2];
  ULONG uPawnCount[2];

  COOR cNonPawns[2][16];
  ULONG uNonPawnMaterial[2];
  ULONG uNonPawnCount[2][8];

  ULONG uWhiteSqBishopCount[2];
  INT iMaterialBalance[2];

  // Evaluator scratch: zeroed by FEN set-up, untouched by make and unmake.
  COOR cTrappedPiece[2];
  ULONG uMaterialIndex[2];
  ULONG uClosedness;
  INT iScore[2];
  INT iKingTropism[2];
  INT iLastKingSafety;
  ULONG uMinMobility[2];
  COOR cMobilitySquare;
  ULONG uUndevelopedMinors[2];
  UINT64 bvBadBishopPawns;
  ULONG uKingAttackers[2];
};

// ---------------------------------------------------------------- scores

#define INFINITY_SCORE 32767
#define DRAW_SCORE 0
#define INVALID_SCORE 0x8000
#define ONE_PLY 64
#define MAX_PLY_PER_SEARCH 64
