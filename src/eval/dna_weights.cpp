// The default evaluation weights and the DNA table that lists the arrays in
// their fixed order (the order of the lines of the DNA text).  Board arrays
// hold one 0x88 row per line, rank 8 first: files a to h, then the off-board
// half of the row, which is always 0.
#include "eval/dna.h"

#include <cstddef>

// clang-format off

INT g_TradePiecesBonus[3][17] = {
    {-1, 90, 81, 73, 67, 62, 57, 52, 50, 50, 50, 50, 50, 50, 50, 50, -1},
    {-1, 125, 117, 109, 100, 91, 84, 78, 71, 66, 66, 66, 66, 66, 66, 66, -1},
    {-1, 150, 132, 124, 116, 109, 102, 94, 87, 77, 77, 77, 77, 77, 77, 77, -1},
};

// Row k is the imbalance class from EvalImbalance, and the column is the pawn count, 0 to 8, of
// the side with more piece material. With equal piece counts, a lead of 200 gives 200 >> 7 = 1 and
// so row 0, while a lead of 300 gives 2 and so row 1. Unlike g_TradePiecesBonus it is also added
// when that side has no pawns: class 1 then costs it 63.
INT g_KeepPawnsBonus[3][9] = {
    {-43, -15, 0, 3, 6, 10, 15, 21, 28},
    {-63, -25, 0, 4, 9, 14, 19, 25, 32},
    {-10, 0, 0, 7, 15, 20, 24, 29, 36},
};

// Weights in eighths: Eval multiplies a side's king tropism by the entry for that side's own
// material index and divides by 8. A tropism of 40 at index 16 counts as 40 * 4 / 8 = 20. Indexes
// 0 to 8 drop the term entirely, and 8 lets it through in full.
INT g_AttackScale[32] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 3, 4, 5, 6, 6, 7, 7, 7, 7, 8, 8, 8, 8, 8, 8, 8, 8};

INT g_RookMobilityScale[32] = {8, 8, 8, 8, 8, 8, 8, 8, 8, 7, 7, 7, 7, 6, 6, 5, 4, 3, 3, 3, 2, 2, 2, 1, 1, 1, 0, 0, 0, 0, 0, 0};

INT g_PasserKingScale[32] = {8, 8, 8, 8, 8, 8, 7, 7, 7, 6, 7, 5, 4, 5, 4, 3, 2, 2, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// The table is symmetric top to bottom and left to right, so a square and its mirror score alike
// for both colours. A square's index is 16 * row + file, which puts e4 at 4 * 16 + 4 = 68, value
// 9. Ranks 1 and 8 stay 0 because no pawn can stand there.
INT g_PawnSquare[128] = {
      0,   0,   0,   0,   0,   0,   0,   0,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 8
     -8,   0,   0,   0,   0,   0,   0,  -8,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 7
     -8,   0,   5,   5,   5,   5,   0,  -8,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 6
     -8,   0,   5,   9,   9,   5,   0,  -8,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 5
     -8,   0,   5,   9,   9,   5,   0,  -8,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 4
     -8,   0,   5,   5,   5,   5,   0,  -8,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 3
     -8,   0,   0,   0,   0,   0,   0,  -8,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 2
      0,   0,   0,   0,   0,   0,   0,   0,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 1
};

INT g_BackwardPawn[128] = {
      0,   0,   0,   0,   0,   0,   0,   0,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 8
     -7,  -5,  -5,  -7,  -7,  -5,  -5,  -7,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 7
     -5,  -4,  -4,  -5,  -5,  -4,  -4,  -5,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 6
     -4,  -3,  -3,  -4,  -4,  -3,  -3,  -4,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 5
     -4,  -3,  -3,  -4,  -4,  -3,  -3,  -4,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 4
     -5,  -4,  -4,  -5,  -5,  -4,  -4,  -5,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 3
     -7,  -5,  -5,  -7,  -7,  -5,  -5,  -7,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 2
      0,   0,   0,   0,   0,   0,   0,   0,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 1
};

// On ranks 2 to 7 each entry is a heavier penalty than the one for the same square in
// g_BackwardPawn, for example -12 against -7 on a2.
INT g_BackwardPawnOpen[128] = {
      0,   0,   0,   0,   0,   0,   0,   0,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 8
    -12,  -9,  -9, -11, -11,  -9,  -9, -12,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 7
     -9,  -7,  -7,  -9,  -9,  -7,  -7,  -9,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 6
     -7,  -6,  -6,  -7,  -7,  -6,  -6,  -7,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 5
     -7,  -6,  -6,  -7,  -7,  -6,  -6,  -7,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 4
     -9,  -7,  -7,  -9,  -9,  -7,  -7,  -9,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 3
    -12,  -9,  -9, -11, -11,  -9,  -9, -12,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 2
      0,   0,   0,   0,   0,   0,   0,   0,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 1
};

// Penalties grow along a row and shrink from one row to the next: column 2 goes from -65 in row 0
// to -13 in row 3. Column 0 is 0 in each row.
INT g_DoubledPawns[4][9] = {
    {0, -32, -65, -99, -134, -170, -207, -222, -250},
    {0, -23, -47, -76, -108, -144, -184, -200, -216},
    {0, -13, -23, -34, -46, -64, -86, -111, -138},
    {0, -7, -13, -25, -39, -55, -73, -95, -121},
};

INT g_WeakPawnCount[9] = {0, -3, -7, -9, -16, -35, -50, -85, -100};

INT g_WeakPawnFile[9] = {0, -7, -8, -9, -10, -10, -9, -8, -7};

// A single weight is still an array of one, because DnaRow binds only to arrays; this gives it a
// table row and a DNA text line of its own.
INT g_WeakPawnOpenFile[1] = {-5};

INT g_WeakPawnDoubled[1] = {-11};

// The rows mirror each other, [BLACK][i] equal to [WHITE][9 - i], so a white passer on rank 7 and
// a black one on rank 2 both read 162. Change both rows together, or the colours are no longer
// valued alike.
INT g_PassedPawn[2][9] = {
    {0, 0, 162, 111, 62, 36, 18, 13, 0},
    {0, 0, 13, 18, 36, 62, 111, 162, 0},
};

// Mirrored like g_PassedPawn, but the rank just before promotion holds 0: no enemy pawn can stand
// ahead of a pawn there, so it is already a full passer.
INT g_CandidatePawn[2][9] = {
    {0, 0, 0, 48, 34, 22, 13, 9, 0},
    {0, 0, 9, 13, 22, 34, 48, 0, 0},
};

INT g_ConnectedPassers[2][9] = {
    {0, 0, 96, 74, 48, 21, 10, 5, 0},
    {0, 0, 5, 10, 21, 48, 74, 96, 0},
};

INT g_SupportedPasser[2][9] = {
    {0, 0, 60, 40, 13, 6, 3, 1, 0},
    {0, 0, 1, 3, 6, 13, 40, 60, 0},
};

INT g_OutsidePasser[9] = {0, 0, 7, 14, 21, 28, 34, 41, 55};

// The lazy exit in Eval multiplies the entry by a side's number of passers, using the enemy's
// piece material as the index. Two passers at index 5 give 2 * 43 = 86, which can widen the
// margin. An entry of -1 is multiplied like the others, and Max0 keeps the resulting margin term
// from going below 0.
INT g_PasserByMaterial[32] = {60, -1, -1, 37, -1, 43, 19, -1, 14, 9, 20, 4, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

INT g_UnstoppablePasser[1] = {800};

INT g_UndevelopedMinors[5] = {0, -6, -10, -16, -22};

// EvalEndgameScaling adds this to a side whose only piece is a bishop when the enemy has no bishop
// and at most one piece, and pawns stand on both the a to c and the f to h files.
INT g_BishopBothWings[1] = {33};

// EvalBishopPair adds an entry for both colours without a test, so row 0 must stay 0 or a side
// without the pair would score too. Row 1 needs bishops on both square colours, and its column is
// the pawn total of both sides: 53 with no pawns, 40 with all 16.
INT g_BishopPair[2][17] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {53, 52, 51, 50, 49, 48, 47, 45, 43, 41, 40, 40, 40, 40, 40, 40, 40},
};

INT g_BishopBlockedPawn[128] = {
      0,   0,   0,   0,   0,   0,   0,   0,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 8
     -4,  -6,  -7,  -7,  -7,  -7,  -6,  -4,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 7
     -6,  -7,  -9,  -8,  -8,  -9,  -7,  -6,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 6
     -7,  -8, -10, -11, -11, -10,  -8,  -7,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 5
     -7,  -8, -10, -11, -11, -10,  -8,  -7,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 4
     -6,  -7,  -9,  -8,  -8,  -9,  -7,  -6,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 3
     -4,  -6,  -7,  -7,  -7,  -7,  -6,  -4,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 2
      0,   0,   0,   0,   0,   0,   0,   0,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 1
};

INT g_BishopColourPawn[128] = {
      0,   0,   0,   0,   0,   0,   0,   0,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 8
     -1,  -1,  -2,  -2,  -2,  -2,  -1,  -1,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 7
     -3,  -4,  -4,  -4,  -4,  -4,  -4,  -3,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 6
     -4,  -5,  -7,  -8,  -8,  -7,  -5,  -4,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 5
     -4,  -5,  -7,  -8,  -8,  -7,  -5,  -4,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 4
     -3,  -4,  -4,  -4,  -4,  -4,  -4,  -3,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 3
     -1,  -1,  -2,  -2,  -2,  -2,  -1,  -1,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 2
      0,   0,   0,   0,   0,   0,   0,   0,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 1
};

// Fourteen entries cover 0 to 13 moves, 13 being the most a bishop has on an empty board. The sign
// turns at 5 moves, which score 0.
INT g_BishopMobility[14] = {-22, -14, -10, -5, -1, 0, 1, 3, 4, 5, 6, 7, 8, 9};

INT g_BishopLongestRay[8] = {-10, -4, 1, 3, 4, 5, 5, 5};

INT g_BishopOutpost[9] = {0, 33, 28, 18, 8, 4, 0, -10, -16};

// Closedness is computed in Eval as pawns plus rams minus pawns on their start rank, so the
// initial position gives 16 + 0 - 16 = 0 and reads 10 here. From index 15 on the bishop gets
// nothing, while g_KnightClosedness has been rising since index 10.
INT g_BishopClosedness[33] = {10, 10, 10, 9, 9, 8, 8, 7, 7, 6, 5, 4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Unlike the pawn tables, ranks 1 and 8 carry values, since a knight can stand there; the corners
// are worst at -12.
INT g_KnightSquare[128] = {
    -12,  -8,  -8,  -8,  -8,  -8,  -8, -12,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 8
     -8,  -2,  -2,   0,   0,  -2,  -2,  -8,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 7
     -8,  -2,   4,   5,   5,   4,  -2,  -8,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 6
     -8,  -2,   5,   8,   8,   5,  -2,  -8,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 5
     -8,  -2,   5,   8,   8,   5,  -2,  -8,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 4
     -8,  -2,   4,   5,   5,   4,  -2,  -8,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 3
     -8,  -2,  -2,   0,   0,  -2,  -2,  -8,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 2
    -12,  -8,  -8,  -8,  -8,  -8,  -8, -12,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 1
};

INT g_KnightTropism[9] = {0, 15, 12, 9, 4, 0, 0, 0, 0};

INT g_KnightOutpost[9] = {0, 25, 19, 14, 6, 0, 0, 0, 0};

INT g_KnightBlockade[2][9] = {
    {0, 12, 11, 9, 6, 3, 0, 0, 0},
    {0, 0, 0, 0, 3, 6, 9, 11, 12},
};

INT g_KnightMobility[9] = {-17, -10, -6, 0, 3, 5, 7, 8, 8};

INT g_KnightOutpostSupport[3] = {0, 4, 8};

INT g_KnightClosedness[33] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 4, 6, 9, 11, 12, 13, 15, 17, 19, 21, 21, 22, 22, 23, 23, 24, 24, 25, 25, 26, 27};

INT g_RookOpenFile[8] = {24, 22, 17, 14, 13, 13, 12, 12};

INT g_RookHalfOpenFile[8] = {12, 11, 9, 9, 8, 8, 8, 7};

INT g_RookOwnPawnFile[8] = {13, 12, 11, 11, 9, 9, 9, 8};

INT g_RookBehindPasser[2][9] = {
    {0, 0, 25, 17, 12, 6, 1, 0, 0},
    {0, 0, 0, 1, 6, 12, 17, 25, 0},
};

INT g_RookInFrontOfPasser[2][9] = {
    {0, 0, -22, -16, -13, -9, -5, -3, 0},
    {0, 0, -3, -5, -9, -13, -16, -22, 0},
};

INT g_TrappedRook[1] = {-40};

INT g_RookOnSeventh[1] = {22};

INT g_RookPawnCount[17] = {55, 51, 44, 38, 33, 27, 22, 16, 7, 1, -3, -6, -9, -12, -18, -22, -25};

INT g_RooksConnectedFile[1] = {7};

INT g_RooksConnectedRank[1] = {4};

// Entries run from 0 to 14 moves, the most a rook has on an empty board, with 6 moves as the
// neutral point.
INT g_RookMobility[15] = {-28, -24, -20, -14, -7, -2, 0, 4, 8, 12, 15, 17, 19, 21, 22};

INT g_RookLongestRay[8] = {-15, -6, 0, 4, 8, 8, 8, 8};

// The last index, 27, is the most moves a queen has on an empty board, from a central square.
INT g_QueenMobility[28] = {-30, -26, -22, -17, -11, -8, -4, -2, -1, 2, 4, 7, 10, 12, 14, 15, 16, 17, 18, 19, 20, 20, 21, 21, 22, 22, 23, 23};

INT g_QueenEarly[5] = {0, -14, -22, -26, -33};

INT g_QueenTropism[8] = {0, 34, 28, 22, 19, 17, 16, 15};

INT g_QueenKingZone[1] = {8};

// The white half is the black half turned upside down, so g1 for White and g8 for Black both read
// 0. CountKingZoneAttackers uses half of the entry, so the 4 of an advanced king adds 2 to its
// zone count.
INT g_KingSquareDanger[2][128] = {
    {  // [BLACK]
          1,   0,   0,   0,   1,   0,   0,   1,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 8
          1,   1,   1,   1,   1,   1,   1,   1,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 7
          3,   3,   3,   3,   3,   3,   3,   3,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 6
          4,   4,   4,   4,   4,   4,   4,   4,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 5
          4,   4,   4,   4,   4,   4,   4,   4,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 4
          4,   4,   4,   4,   4,   4,   4,   4,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 3
          4,   4,   4,   4,   4,   4,   4,   4,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 2
          4,   4,   4,   4,   4,   4,   4,   4,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 1
    },
    {  // [WHITE]
          4,   4,   4,   4,   4,   4,   4,   4,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 8
          4,   4,   4,   4,   4,   4,   4,   4,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 7
          4,   4,   4,   4,   4,   4,   4,   4,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 6
          4,   4,   4,   4,   4,   4,   4,   4,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 5
          4,   4,   4,   4,   4,   4,   4,   4,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 4
          3,   3,   3,   3,   3,   3,   3,   3,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 3
          1,   1,   1,   1,   1,   1,   1,   1,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 2
          1,   0,   0,   0,   1,   0,   0,   1,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 1
    },
};

INT g_KingEndgameSquare[128] = {
      0,   0,   0,   0,   0,   0,   0,   0,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 8
      1,   3,   5,   7,   7,   5,   3,   1,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 7
      3,   5,  13,  15,  15,  13,   5,   3,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 6
      5,   7,  17,  23,  23,  17,   7,   5,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 5
      5,   7,  17,  23,  23,  17,   7,   5,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 4
      3,   5,  13,  15,  15,  13,   5,   3,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 3
      1,   3,   5,   7,   7,   5,   3,   1,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 2
      0,   0,   0,   0,   0,   0,   0,   0,   0, 0, 0, 0, 0, 0, 0, 0,  // rank 1
};

// The penalty grows faster than the index: steps of 4 at the start, 15 in the middle and 30 near
// the end. It stays at -500 from index 34 to 41, the last valid index.
INT g_KingDanger[42] = {0, -4, -8, -12, -16, -20, -25, -31, -38, -50, -63, -76, -90, -105, -120, -135, -150, -165, -180, -195, -210, -225, -240, -255, -270, -290, -310, -330, -350, -370, -390, -410, -440, -470, -500, -500, -500, -500, -500, -500, -500, -500};

INT g_LostCastlingRight[1] = {-23};

// clang-format on

namespace {
// A table row for a flat or a two-level array: its first weight and count.
template <std::size_t N>
constexpr DNA_ENTRY DnaRow(INT (&a)[N]) {
  // N is deduced from the array's type, so the count follows the declaration when an array is
  // resized.
  return {a, static_cast<ULONG>(N)};
}
template <std::size_t M, std::size_t N>
constexpr DNA_ENTRY DnaRow(INT (&a)[M][N]) {
  // a[0] is the first inner array and decays to a pointer to its first weight. The rows lie back
  // to back, so one count of M * N covers them all: 3 * 17 = 51 for g_TradePiecesBonus.
  return {a[0], static_cast<ULONG>(M * N)};
}
}  // namespace

// Position is the file format: ParseEvalDna fills the arrays in this order and knows no names, so
// moving a row or resizing an array makes existing DNA files load into the wrong weights. A row
// too few still compiles and leaves a null entry at the end. The counts must add up to
// DNA_WEIGHT_COUNT, 1870. With constinit the table is ready before any dynamic initialiser runs.
constinit DNA_ENTRY g_DnaTable[DNA_ARRAY_COUNT] = {
    DnaRow(g_TradePiecesBonus),  // 0
    DnaRow(g_KeepPawnsBonus),  // 1
    DnaRow(g_AttackScale),  // 2
    DnaRow(g_RookMobilityScale),  // 3
    DnaRow(g_PasserKingScale),  // 4
    DnaRow(g_PawnSquare),  // 5
    DnaRow(g_BackwardPawn),  // 6
    DnaRow(g_BackwardPawnOpen),  // 7
    DnaRow(g_DoubledPawns),  // 8
    DnaRow(g_WeakPawnCount),  // 9
    DnaRow(g_WeakPawnFile),  // 10
    DnaRow(g_WeakPawnOpenFile),  // 11
    DnaRow(g_WeakPawnDoubled),  // 12
    DnaRow(g_PassedPawn),  // 13
    DnaRow(g_CandidatePawn),  // 14
    DnaRow(g_ConnectedPassers),  // 15
    DnaRow(g_SupportedPasser),  // 16
    DnaRow(g_OutsidePasser),  // 17
    DnaRow(g_PasserByMaterial),  // 18
    DnaRow(g_UnstoppablePasser),  // 19
    DnaRow(g_UndevelopedMinors),  // 20
    DnaRow(g_BishopBothWings),  // 21
    DnaRow(g_BishopPair),  // 22
    DnaRow(g_BishopBlockedPawn),  // 23
    DnaRow(g_BishopColourPawn),  // 24
    DnaRow(g_BishopMobility),  // 25
    DnaRow(g_BishopLongestRay),  // 26
    DnaRow(g_BishopOutpost),  // 27
    DnaRow(g_BishopClosedness),  // 28
    DnaRow(g_KnightSquare),  // 29
    DnaRow(g_KnightTropism),  // 30
    DnaRow(g_KnightOutpost),  // 31
    DnaRow(g_KnightBlockade),  // 32
    DnaRow(g_KnightMobility),  // 33
    DnaRow(g_KnightOutpostSupport),  // 34
    DnaRow(g_KnightClosedness),  // 35
    DnaRow(g_RookOpenFile),  // 36
    DnaRow(g_RookHalfOpenFile),  // 37
    DnaRow(g_RookOwnPawnFile),  // 38
    DnaRow(g_RookBehindPasser),  // 39
    DnaRow(g_RookInFrontOfPasser),  // 40
    DnaRow(g_TrappedRook),  // 41
    DnaRow(g_RookOnSeventh),  // 42
    DnaRow(g_RookPawnCount),  // 43
    DnaRow(g_RooksConnectedFile),  // 44
    DnaRow(g_RooksConnectedRank),  // 45
    DnaRow(g_RookMobility),  // 46
    DnaRow(g_RookLongestRay),  // 47
    DnaRow(g_QueenMobility),  // 48
    DnaRow(g_QueenEarly),  // 49
    DnaRow(g_QueenTropism),  // 50
    DnaRow(g_QueenKingZone),  // 51
    DnaRow(g_KingSquareDanger),  // 52
    DnaRow(g_KingEndgameSquare),  // 53
    DnaRow(g_KingDanger),  // 54
    DnaRow(g_LostCastlingRight),  // 55
};
