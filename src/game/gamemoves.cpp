// Official moves: making them with a legality test, taking them back from
// the stored FEN, the n-th move, the repetition walks and the move pool.
#include <cstdint>
#include <cstdlib>

#include "board/fen.h"
#include "board/movetext.h"
#include "board/verify.h"
#include "game/gamelist.h"
#include "board/context.h"

ULONG g_MoveNumber[2] = {1, 1};
GAME_MOVE g_GameMovePool[GAME_MOVE_POOL_SIZE];
SEARCHER_THREAD_CONTEXT g_GameMoveContext;

// The slots tried for one move start at rand() % 241 and run 15 on.
#define POOL_START_RANGE 241
#define POOL_SLOTS_TRIED 15

static bool g_fGameMoveContextSeeded = false;

FLAG OfficiallyMakeMove(MOVE mv) {
  UINT64 sigBefore = PositionKey(&g_RootPosition);

  if (!g_fGameMoveContextSeeded) {
    // The generator's per-ply stamps must be seeded once before first use.
    InitializeSearcherContext(nullptr, &g_GameMoveContext);
    g_fGameMoveContextSeeded = true;
  }
  ReInitializeSearcherContext(&g_RootPosition, &g_GameMoveContext);
  if (!MakeMatchingLegalMove(&g_GameMoveContext, mv)) {
    return FALSE;
  }

  GAME_MOVE* p = AllocateGameMove();
  p->uNumber = g_MoveNumber[g_uGameToMove]++;
  p->mv = mv;
  p->szSan = SystemStrDup(MoveToSan(mv, &g_RootPosition));
  p->szCoordinate = SystemStrDup(MoveToCoordinate(mv));
  p->szFen = PositionToFen(&g_RootPosition);
  p->sigAfter = PositionKey(&g_GameMoveContext.sPosition);
  p->sigBefore = sigBefore;
  // Searcher threads walk the list: link the record only once it is whole.
  InsertTailList(&g_GameData.sMoveList, &p->sLinks);

  g_uGameToMove = FLIP(g_uGameToMove);
  g_RootPosition = g_GameMoveContext.sPosition;
  VerifyPosition(&g_RootPosition);
  return TRUE;
}

// The half-move clock field of a FEN that this engine wrote, as written.
static ULONG _HalfMoveClockOf(const char* szFen) {
  const char* szClock = NthToken(szFen, 5);
  return szClock != nullptr ? static_cast<ULONG>(std::strtoul(szClock, nullptr, 10)) : 0;
}

FLAG OfficiallyTakebackMove() {
  LIST_ENTRY* pHead = &g_GameData.sMoveList;
  if (IsListEmpty(pHead)) return FALSE;
  GAME_MOVE* p = reinterpret_cast<GAME_MOVE*>(RemoveTailList(pHead));
  if (!FenToPosition(&g_RootPosition, p->szFen)) {
    Panic(8, &g_RootPosition, p->szFen, 0, 0, "gamelist", __LINE__);
  }
  // The FEN reader keeps a half-move clock of 1 to 99 only; the record's own
  // text holds the exact count, which the fifty-move rule needs back.
  g_RootPosition.uFifty = _HalfMoveClockOf(p->szFen);
  FreeGameMove(p);
  VerifyPosition(&g_RootPosition);
  ULONG uMover = FLIP(g_uGameToMove);
  g_MoveNumber[uMover]--;
  g_uGameToMove = uMover;
  return TRUE;
}

GAME_MOVE* GetNthGameMove(ULONG n) {
  LIST_ENTRY* pHead = &g_GameData.sMoveList;
  LIST_ENTRY* p = pHead->Flink;
  for (ULONG u = 0; u < n && p != pHead; u++) {
    p = p->Flink;
  }
  return p == pHead ? nullptr : reinterpret_cast<GAME_MOVE*>(p);
}

// Walks back from the last move to the last capture or pawn move (that move
// included), counting the records whose key after the move is sig; stops at
// the first match when fStopAtFirst.
static ULONG _WalkBackForKey(UINT64 sig, bool fStopAtFirst) {
  ULONG uCount = 0;
  LIST_ENTRY* pHead = &g_GameData.sMoveList;
  for (LIST_ENTRY* p = pHead->Blink; p != pHead; p = p->Blink) {
    const GAME_MOVE* pMove = reinterpret_cast<const GAME_MOVE*>(p);
    if (pMove->sigAfter == sig) {
      uCount++;
      if (fStopAtFirst) return uCount;
    }
    if (pMove->mv.pCaptured != EMPTY || IS_PAWN(pMove->mv.pMoved)) break;
  }
  return uCount;
}

ULONG CountRepetitions(UINT64 sig) { return _WalkBackForKey(sig, false); }

FLAG IsInGameHistory(UINT64 sig) { return _WalkBackForKey(sig, true) != 0; }

GAME_MOVE* AllocateGameMove() {
  ULONG uStart = static_cast<ULONG>(std::rand()) % POOL_START_RANGE;
  for (ULONG u = uStart; u < uStart + POOL_SLOTS_TRIED; u++) {
    GAME_MOVE* p = &g_GameMovePool[u];
    if (p->fPoolSlotInUse == 0) {
      // Only the main thread hands out slots; the increment is the claim.
      AtomicIncrement(&p->fPoolSlotInUse);
      return p;
    }
  }
  return static_cast<GAME_MOVE*>(SystemAllocateMemory(sizeof(GAME_MOVE)));
}

void ReleaseGameMove(GAME_MOVE* p) {
  auto u = reinterpret_cast<std::uintptr_t>(p);
  auto uBegin = reinterpret_cast<std::uintptr_t>(&g_GameMovePool[0]);
  auto uEnd = reinterpret_cast<std::uintptr_t>(&g_GameMovePool[GAME_MOVE_POOL_SIZE]);
  if (u >= uBegin && u < uEnd) {
    p->fPoolSlotInUse = 0;
  } else {
    SystemFreeMemory(p);
  }
}

void FreeGameMove(GAME_MOVE* p) {
  SystemFreeMemoryIfSet(p->szSan);
  SystemFreeMemoryIfSet(p->szCoordinate);
  SystemFreeMemoryIfSet(p->szFen);
  p->szSan = p->szCoordinate = p->szFen = nullptr;
  ReleaseGameMove(p);
}
