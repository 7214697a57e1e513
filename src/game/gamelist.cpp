// The game record: new games from a FEN, the players and the result.
#include "game/gamelist.h"

#include <cstring>

#include "board/dump.h"
#include "board/fen.h"
#include "board/options.h"
#include "board/context.h"

// Keeps the single game as shared globals: the record, the board beside it and the side to move. A
// new game is parsed into a scratch position first, then the old record is freed and zeroed, and
// an empty one is started. The player setters choose their slot from the current play mode, so
// their effect depends on when that mode changes.
GAME_DATA g_GameData;
POSITION g_RootPosition;
ULONG g_uGameToMove = WHITE;

static void _FreeText(char** psz) {
  if (*psz != nullptr) {
    SystemFreeMemory(*psz);
    *psz = nullptr;
  }
}

// Leaves the list head zeroed, which is not a valid empty list, so _StartEmptyRecord must follow
// before moves are added or walked.
void ClearGameRecord() {
  LIST_ENTRY* pHead = &g_GameData.sMoveList;
  // A record that was never set up (all zero) has no moves to free.
  if (pHead->Flink != nullptr) {
    while (!IsListEmpty(pHead)) {
      // The cast works because sLinks is the first member of GAME_MOVE.
      FreeGameMove(reinterpret_cast<GAME_MOVE*>(RemoveHeadList(pHead)));
    }
  }
  GAME_HEADER* h = &g_GameData.sHeader;
  _FreeText(&h->GameDescription);
  _FreeText(&h->GameLocation);
  _FreeText(&h->rgPlayer[WHITE].szName);
  _FreeText(&h->rgPlayer[WHITE].szDescription);
  _FreeText(&h->rgPlayer[BLACK].szName);
  _FreeText(&h->rgPlayer[BLACK].szDescription);
  _FreeText(&h->szInitialFen);
  std::memset(static_cast<void*>(&g_GameData), 0, sizeof(g_GameData));
}

// The state every new game shares: no moves, fresh pool, both move
// numbers 1, result in progress.
static void _StartEmptyRecord(ULONG uToMove) {
  // Marks every pool slot free without releasing its texts, so the old moves must already have
  // been freed.
  std::memset(static_cast<void*>(g_GameMovePool), 0, sizeof(g_GameMovePool));
  InitializeListHead(&g_GameData.sMoveList);
  g_MoveNumber[WHITE] = 1;
  g_MoveNumber[BLACK] = 1;
  g_GameData.sHeader.sResult.eResult = RESULT_IN_PROGRESS;
  g_GameData.sHeader.sResult.szComment[0] = '\0';
  g_uGameToMove = uToMove;
}

FLAG ResetGameFromFen(const char* szFen) {
  // The text may be the record's own initial FEN, which the reset frees.
  char* szCopy = SystemStrDup(szFen);
  POSITION sScratch;
  std::memset(static_cast<void*>(&sScratch), 0, sizeof(sScratch));
  if (!FenToPosition(&sScratch, szCopy)) {
    SystemFreeMemory(szCopy);
    return FALSE;
  }
  g_RootPosition = sScratch;
  ClearGameRecord();
  _StartEmptyRecord(g_RootPosition.uToMove);
  if (std::strcmp(szCopy, START_FEN) != 0) {
    // The header takes ownership of the copy here; ClearGameRecord frees it later.
    g_GameData.sHeader.szInitialFen = szCopy;
  } else {
    SystemFreeMemory(szCopy);
  }
  if (g_Options.PostLines) {
    DumpPosition(&g_RootPosition);
  }
  return TRUE;
}

FLAG ResetGameToStart() { return ResetGameFromFen(START_FEN); }

void ResetGameRecord() {
  ClearGameRecord();
  _StartEmptyRecord(WHITE);
}

// Every mode other than MODE_PLAY_WHITE, including force and analysis, gives BLACK.
ULONG GetMyColor() { return g_Options.ePlayMode == MODE_PLAY_WHITE ? WHITE : BLACK; }

ULONG GetOpponentsColor() { return FLIP(GetMyColor()); }

// A reset wipes both players, so this has to run again after it. The rating is left as it was.
void SetComputerPlayer() {
  GAME_PLAYER* p = &g_GameData.sHeader.rgPlayer[GetMyColor()];
  _FreeText(&p->szName);
  p->szName = SystemStrDup("vantrel");
  _FreeText(&p->szDescription);
  p->szDescription = SystemStrDup("Ver: 1.00 Build Time: " __TIME__ " " __DATE__);
  p->fIsComputer = 1;
}

// Compares with the colour of the current mode, so call it before ePlayMode changes. Swapping
// whole structs moves the text pointers along with their ownership.
void SetComputerColor(ULONG uColor) {
  if (uColor == GetMyColor()) return;
  GAME_PLAYER* rg = g_GameData.sHeader.rgPlayer;
  GAME_PLAYER sTemp = rg[WHITE];
  rg[WHITE] = rg[BLACK];
  rg[BLACK] = sTemp;
}

void SetOpponentsName(const char* szName) {
  GAME_PLAYER* p = &g_GameData.sHeader.rgPlayer[GetOpponentsColor()];
  char* szCopy = SystemStrDup(szName);  // szName may be the old name
  _FreeText(&p->szName);
  p->szName = szCopy;
}

void SetMyRating(ULONG uRating) { g_GameData.sHeader.rgPlayer[GetMyColor()].uRating = uRating; }

void SetOpponentsRating(ULONG uRating) {
  g_GameData.sHeader.rgPlayer[GetOpponentsColor()].uRating = uRating;
}

void SetGameResult(GAME_RESULT sResult) { g_GameData.sHeader.sResult = sResult; }

GAME_RESULT GetGameResult() { return g_GameData.sHeader.sResult; }

POSITION* GetRootPosition() { return &g_RootPosition; }
