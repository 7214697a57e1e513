// The evaluation weights ("DNA"): 56 integer arrays, the table that lists
// them in their fixed order, and their text form (one line of comma-separated
// decimal weights per array) that is printed, logged and read from and
// written to a DNA file.  The arrays are read without locks by every searcher
// thread; they change only at start-up and by the evaldna command.
#pragma once

#include "platform/types.h"

// One row of the DNA table: an array and its number of weights.
struct DNA_ENTRY {
  INT* pWeights;
  ULONG uCount;
};

constexpr ULONG DNA_ARRAY_COUNT = 56;
constexpr ULONG DNA_WEIGHT_COUNT = 1870;

extern DNA_ENTRY g_DnaTable[DNA_ARRAY_COUNT];

// Arrays indexed [2][...] hold [BLACK] first; board arrays are indexed by
// the 0x88 square (rank 8 first, the off-board half of each row 0).
extern INT g_TradePiecesBonus[3][17];
extern INT g_KeepPawnsBonus[3][9];
extern INT g_AttackScale[32];
extern INT g_RookMobilityScale[32];
extern INT g_PasserKingScale[32];
extern INT g_PawnSquare[128];
extern INT g_BackwardPawn[128];
extern INT g_BackwardPawnOpen[128];
extern INT g_DoubledPawns[4][9];
extern INT g_WeakPawnCount[9];
extern INT g_WeakPawnFile[9];
extern INT g_WeakPawnOpenFile[1];
extern INT g_WeakPawnDoubled[1];
extern INT g_PassedPawn[2][9];
extern INT g_CandidatePawn[2][9];
extern INT g_ConnectedPassers[2][9];
extern INT g_SupportedPasser[2][9];
extern INT g_OutsidePasser[9];
extern INT g_PasserByMaterial[32];
extern INT g_UnstoppablePasser[1];
extern INT g_UndevelopedMinors[5];
extern INT g_BishopBothWings[1];
extern INT g_BishopPair[2][17];
extern INT g_BishopBlockedPawn[128];
extern INT g_BishopColourPawn[128];
extern INT g_BishopMobility[14];
extern INT g_BishopLongestRay[8];
extern INT g_BishopOutpost[9];
extern INT g_BishopClosedness[33];
extern INT g_KnightSquare[128];
extern INT g_KnightTropism[9];
extern INT g_KnightOutpost[9];
extern INT g_KnightBlockade[2][9];
extern INT g_KnightMobility[9];
extern INT g_KnightOutpostSupport[3];
extern INT g_KnightClosedness[33];
extern INT g_RookOpenFile[8];
extern INT g_RookHalfOpenFile[8];
extern INT g_RookOwnPawnFile[8];
extern INT g_RookBehindPasser[2][9];
extern INT g_RookInFrontOfPasser[2][9];
extern INT g_TrappedRook[1];
extern INT g_RookOnSeventh[1];
extern INT g_RookPawnCount[17];
extern INT g_RooksConnectedFile[1];
extern INT g_RooksConnectedRank[1];
extern INT g_RookMobility[15];
extern INT g_RookLongestRay[8];
extern INT g_QueenMobility[28];
extern INT g_QueenEarly[5];
extern INT g_QueenTropism[8];
extern INT g_QueenKingZone[1];
extern INT g_KingSquareDanger[2][128];
extern INT g_KingEndgameSquare[128];
extern INT g_KingDanger[42];
extern INT g_LostCastlingRight[1];

// Size of the buffer that a DNA file's text is read into, terminating zero
// included: 10 characters per weight plus 1 (18,701 for the 1,870 weights).
ULONG EvalDnaTextSize();

// The DNA text of the current weights in a new buffer from the standard
// allocator (release it with std::free), as long as the weights need; null
// when the allocation fails.
char* EvalDnaToString();

// Fills every array, in table order, from the numbers of szDna (any character
// other than a digit or '-' separates them, so the layout does not matter).
// 1 when the text holds exactly one number per weight, each an optional '-'
// and decimal digits within the range of INT; 0 for fewer or more numbers or
// any other run of digits and '-', and then no weight changes.
FLAG ParseEvalDna(const char* szDna);

// Reads a DNA file ('#' starts a comment to the end of the line, line end
// included) and parses it.  1 when the file was read and parsed completely;
// 0 otherwise, and then no weight changes.
// Only a regular file is read ("Failed to open file" for anything else), and
// one of more than 4 MiB, comments included, is refused unparsed.
FLAG ReadEvalDnaFile(const char* szFilename);

// Writes the DNA text to a new file; never replaces or follows a link onto
// an existing path.  1 when the whole text was written and the file closed.
FLAG WriteEvalDnaFile(const char* szFilename);
