// The recognizer table: registration, lookup and the bare-kings draw.
#include "search/recognizer.h"

#include <cstring>

#include "board/context.h"
#include "search/kpk_bitbase.h"

// Maps the material of both sides to the function that can settle such an ending. Start-up clears
// and fills two tables; a lookup then turns each side's piece counts into class bits, which pick a
// slot and a pair bit. Slots can be shared by different pairs, so the pair bit decides whether the
// slot's function applies.
RECOGNIZER g_Recognizers[64];
ULONG g_bvRecognizerPairs[32];

namespace {

// Records presence, not number: one knight and two give the same class.
ULONG ClassOf(const POSITION* pos, ULONG c) {
  return MaterialClass(pos->uPawnCount[c] > 0, pos->uNonPawnCount[c][KNIGHT] > 0,
                       pos->uNonPawnCount[c][BISHOP] > 0, pos->uNonPawnCount[c][ROOK] > 0,
                       pos->uNonPawnCount[c][QUEEN] > 0);
}

// Symmetric in its arguments. Bishop and pawn (5) against a bare king gives slot 5; bishop (4)
// against pawns (1) gives 5 + 32 = 37.
ULONG SlotOf(ULONG uClassA, ULONG uClassB) {
  return (uClassA | uClassB) + ((uClassA != 0 && uClassB != 0) ? 32 : 0);
}

}  // namespace

ULONG MaterialClass(ULONG fPawns, ULONG fKnights, ULONG fBishops, ULONG fRooks, ULONG fQueens) {
  return (fPawns ? MATERIAL_CLASS_PAWNS : 0) | (fKnights ? MATERIAL_CLASS_KNIGHTS : 0) | (fBishops ? MATERIAL_CLASS_BISHOPS : 0) |
         (fRooks ? MATERIAL_CLASS_ROOKS : 0) | (fQueens ? MATERIAL_CLASS_QUEENS : 0);
}

void AddRecognizer(RECOGNIZER pfn, ULONG uClassA, ULONG uClassB) {
  // Set both ways round, so either colour may hold either class. Pairs sharing a slot must
  // register the same function, since the last one stored wins.
  g_bvRecognizerPairs[uClassA] |= 1u << uClassB;
  g_bvRecognizerPairs[uClassB] |= 1u << uClassA;
  g_Recognizers[SlotOf(uClassA, uClassB)] = pfn;
}

void InitializeRecognizers() {
  std::memset(g_Recognizers, 0, sizeof(g_Recognizers));
  std::memset(g_bvRecognizerPairs, 0, sizeof(g_bvRecognizerPairs));
  // Solved here, before any searcher thread reads it.
  InitializeKpkBitbase();

  const ULONG K = 0, P = MATERIAL_CLASS_PAWNS, N = MATERIAL_CLASS_KNIGHTS, B = MATERIAL_CLASS_BISHOPS;
  AddRecognizer(RecognizeBareKings, K, K);
  AddRecognizer(RecognizeKingPawns, P, K);
  AddRecognizer(RecognizeKnights, N, K);
  AddRecognizer(RecognizeBishops, B, K);
  AddRecognizer(RecognizeBishopAndPawns, B | P, K);
  AddRecognizer(RecognizeMinorPieces, N | B, K);
  AddRecognizer(RecognizeKingPawns, P, P);
  AddRecognizer(RecognizeKnights, N, N);
  AddRecognizer(RecognizePawnsVsKnight, N, P);
  AddRecognizer(RecognizeBishops, B, B);
  AddRecognizer(RecognizeBishopAndPawns, B, P);
  AddRecognizer(RecognizeBishopAndPawns, B | P, P);
  AddRecognizer(RecognizeMinorPieces, B, N);
}

RECOGNIZER LookupRecognizer(const POSITION* pos) {
  if (pos->uNonPawnCount[WHITE][0] > RECOGNIZER_MAX_NON_PAWNS ||
      pos->uNonPawnCount[BLACK][0] > RECOGNIZER_MAX_NON_PAWNS) {
    return nullptr;
  }
  const ULONG uWhite = ClassOf(pos, WHITE);
  const ULONG uBlack = ClassOf(pos, BLACK);
  RECOGNIZER pfn = g_Recognizers[SlotOf(uBlack, uWhite)];
  // Bishop and pawn against bishop also lands on slot 37, but that pair's bit is clear, so it gets
  // null.
  if (pfn == nullptr || (g_bvRecognizerPairs[uWhite] & (1u << uBlack)) == 0) return nullptr;
  return pfn;
}

ULONG RecognizeBareKings(SEARCHER_THREAD_CONTEXT*, INT* piScore) {
  *piScore = 0;
  return RECOGNIZED_EXACT;
}
