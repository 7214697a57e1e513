// The game record: the one game the engine keeps (header, players, result,
// the position it began from and the list of official moves) and the game
// position g_RootPosition beside it.  Changed only on the main thread and
// never while a search runs.
#pragma once

#include "board/chess.h"
#include "platform/posix.h"
#include "platform/types.h"

struct SEARCHER_THREAD_CONTEXT;

// ---------------------------------------------------------------- results

#define RESULT_BLACK_WINS (-1)
#define RESULT_DRAW 0
#define RESULT_WHITE_WINS 1
#define RESULT_IN_PROGRESS 2
#define RESULT_UNKNOWN 4

struct GAME_RESULT {
  INT eResult;
  char szComment[256];  // NUL-terminated reason, empty when there is none
};

// ---------------------------------------------------------------- records

struct GAME_PLAYER {
  char* szName;         // heap text, NULL until set
  char* szDescription;  // heap text or NULL
  FLAG fIsComputer;
  ULONG uRating;        // 0: unknown
};

struct GAME_HEADER {
  char* GameDescription;
  char* GameLocation;
  GAME_PLAYER rgPlayer[2];  // indexed by colour
  ULONG GameIsRated;
  GAME_RESULT sResult;
  char* szInitialFen;       // NULL when the game began from START_FEN
};

struct GAME_DATA {
  GAME_HEADER sHeader;
  LIST_ENTRY sMoveList;     // GAME_MOVEs, first move first
};

// One official move.
struct GAME_MOVE {
  LIST_ENTRY sLinks;
  ULONG uNumber;          // move number of the mover's colour, from 1
  MOVE mv;                // exactly the word that was passed in
  char* szSan;            // SAN in the position before the move
  char* szCoordinate;     // coordinate text
  char* szFen;            // FEN of the position before the move
  UINT64 sigAfter;        // full key after the move
  UINT64 sigBefore;       // full key before the move
  ULONG fPoolSlotInUse;   // non-zero while a pool slot is handed out
};

#define GAME_MOVE_POOL_SIZE 256

// The engine's own text for the initial position; only this exact text
// counts as "the start position" (no InitialFEN is stored for it).
#define START_FEN "rnbqkbnr/pppppppp/--------/8/8/--------/PPPPPPPP/RNBQKBNR w KQkq - 0 1"

extern GAME_DATA g_GameData;
extern POSITION g_RootPosition;
extern ULONG g_uGameToMove;
extern ULONG g_MoveNumber[2];
extern GAME_MOVE g_GameMovePool[GAME_MOVE_POOL_SIZE];
extern SEARCHER_THREAD_CONTEXT g_GameMoveContext;

// ---------------------------------------------------------------- game, players, result

void ClearGameRecord();
// A new game from a FEN; false (and nothing changed) when it does not parse.
// fen may be the record's own szInitialFen.
FLAG ResetGameFromFen(const char* szFen);
FLAG ResetGameToStart();
// Empties the record without touching the game position.
void ResetGameRecord();

ULONG GetMyColor();
ULONG GetOpponentsColor();
void SetComputerPlayer();
void SetComputerColor(ULONG uColor);
void SetOpponentsName(const char* szName);
void SetMyRating(ULONG uRating);
void SetOpponentsRating(ULONG uRating);
void SetGameResult(GAME_RESULT sResult);
GAME_RESULT GetGameResult();
POSITION* GetRootPosition();

// ---------------------------------------------------------------- official moves

// Plays mv in the game; false when it matches no legal move (nothing changes).
FLAG OfficiallyMakeMove(MOVE mv);
// Takes back the last move; false when the game has no moves.
FLAG OfficiallyTakebackMove();
// The move with index n (from 0), or NULL when the game has n moves or fewer.
GAME_MOVE* GetNthGameMove(ULONG n);
// How often sig is the key after a move, back to the last capture or pawn move.
ULONG CountRepetitions(UINT64 sig);
FLAG IsInGameHistory(UINT64 sig);

GAME_MOVE* AllocateGameMove();
void ReleaseGameMove(GAME_MOVE* p);
void FreeGameMove(GAME_MOVE* p);

// The full key of a position: both signatures combined.
inline UINT64 PositionKey(const POSITION* pos) { return pos->sigNonPawn ^ pos->sigPawn; }
