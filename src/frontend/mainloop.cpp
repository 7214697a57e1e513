// The main loop and both forms of the input dispatcher.
#include "frontend/mainloop.h"

#include <cstdio>
#include <cstring>

#include "board/fen.h"
#include "board/movetext.h"
#include "frontend/cmd_set.h"
#include "frontend/input.h"
#include "board/options.h"
#include "game/gamelist.h"
#include "platform/posix.h"
#include "root/iterate.h"
#include "root/think.h"
#include "search/split.h"

static bool _IsSpace(char ch) {
  return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f' || ch == '\v';
}

static GAME_RESULT _ResultInProgress() {
  GAME_RESULT s;
  s.eResult = RESULT_IN_PROGRESS;
  s.szComment[0] = '\0';
  return s;
}

// After the engine's move the line that stopped its search, if any, runs
// before the next pass decides what to do.
static void _RunStoppingLine() {
  if (NumberOfPendingInputEvents() != 0 && !g_fExit.load()) {
    ShowStatusPrompt();
    ParseUserInput(FALSE);
  }
}

void MainLoop() {
  while (!g_fExit.load()) {
    POSITION sPos = g_RootPosition;
    GAME_RESULT sResult = _ResultInProgress();
    bool fEngineToMove;
    switch (g_Options.ePlayMode) {
      case MODE_PLAY_WHITE:
        fEngineToMove = sPos.uToMove == WHITE;
        break;
      case MODE_PLAY_BLACK:
        fEngineToMove = sPos.uToMove == BLACK;
        break;
      case MODE_ANALYZE:
        // The search runs until input changes the position or ends the
        // analysis; that line then runs, and the next pass starts anew.
        Analyze(&sPos);
        if (!g_fExit.load()) {
          ShowStatusPrompt();
          ParseUserInput(FALSE);
        }
        continue;
      default:
        ShowStatusPrompt();
        ParseUserInput(FALSE);
        continue;
    }
    if (fEngineToMove) {
      sResult = Think(&sPos);
      // A game that the engine's move finished is announced before the line
      // that stopped the search runs (a pending "new" starts a fresh game).
      AnnounceResult(sResult);
      _RunStoppingLine();
    } else {
      if (g_Options.ThinkOnOpponentsTime) {
        sResult = Ponder(&sPos);
        if (PonderPlayedTheReply()) {
          // A ponder hit: the predicted move and the engine's reply are in
          // the game, as after Think, and the opponent is to move again; the
          // next pass ponders anew instead of waiting for input.
          AnnounceResult(sResult);
          _RunStoppingLine();
          continue;
        }
      }
      if (!g_fExit.load()) {
        ShowStatusPrompt();
        ParseUserInput(FALSE);
      }
      AnnounceResult(PonderedPositionResult());
    }
  }
}

void ShowStatusPrompt() {
  if (g_Options.StatusLine == 0 || g_Options.Xboard) return;
  char szPonder[64] = "_";  // a SAN text is at most a few characters
  if (g_Options.PonderingNow == 1 && g_Options.MoveToPonder.uMove != 0) {
    const char* szSan = MoveToSan(g_Options.MoveToPonder, &g_RootPosition);
    std::snprintf(szPonder, sizeof(szPonder), "_[pondering %.40s] ", TextOrNull(szSan));
  }
  char szLine[256];
  std::snprintf(szLine, sizeof(szLine), "%s%s(move %u)_", szPonder,
                g_uGameToMove == WHITE ? "white" : "black", g_MoveNumber[g_uGameToMove]);
  Trace("%s\n", szLine);
}

bool OnlyInputEndsTheSearch() {
  if (g_Options.PonderingNow == 1 || g_Options.ePlayMode == MODE_ANALYZE) return true;
  const bool fNoTimeLimits = g_MoveTimer.SearchSoftTimeLimit == -1.0;
  return fNoTimeLimits && g_Options.uSearchNodeLimit == 0 && g_Options.SearchDepthLimit >= MAX_ITERATION_DEPTH;
}

FLAG LooksLikeFen(const char* szText) {
  POSITION sScratch;
  std::memset(static_cast<void*>(&sScratch), 0, sizeof(sScratch));
  return FenToPosition(&sScratch, szText);
}

COMMAND(QuitCommand) {
  SetSearchStopFlag();
  // Give the helpers up to half a second to leave the search.
  for (int i = 0; i < 5; i++) {
    SystemShortSleep();
    if (g_uNumIdleHelpers.load(std::memory_order_relaxed) == g_uNumHelperThreads) break;
  }
}

ULONG TokenizeInputLine(char* sz, char* argv[]) {
  ULONG argc = 0;
  char* p = sz;
  while (argc < MAX_ARGS) {
    while (*p != '\0' && _IsSpace(*p)) p++;
    if (*p == '\0') break;
    argv[argc++] = p;
    bool fGrouped = false;
    while (*p != '\0' && (fGrouped || !_IsSpace(*p))) {
      if (*p == '"') {
        fGrouped = !fGrouped;
      } else if (*p == '{') {
        fGrouped = true;
      } else if (*p == '}') {
        fGrouped = false;
      }
      p++;
    }
    if (*p == '\0') break;
    *p++ = '\0';
  }
  return argc;
}

// Drops the line that the searching dispatcher looked at.
static void _RemovePeekedLine() { SystemFreeMemoryIfSet(DequeueInputLine()); }

static void _StopSearchForComplexInput() {
  Trace("COMPLEX INPUT --> stop searching now\n");
  SetSearchStopFlag();
}

static void _DispatchMove(MOVE mv, const char* szInput, FLAG fSearching) {
  if (mv.uMove == 0) {
    Trace("Unknown/illegal move/command: \"%s\"\n", szInput);
    if (fSearching) _RemovePeekedLine();
    return;
  }
  if (!fSearching) {
    if (!OfficiallyMakeMove(mv)) {
      Trace("Unknown/illegal move/command: \"%s\"\n", szInput);
    }
    return;
  }
  if (g_Options.PonderingNow == 1 && IS_SAME_MOVE(mv, g_Options.MoveToPonder)) {
    Trace("PREDICTED MOVE PLAYED --> converting to search\n");
    g_Options.PonderingNow = 0;
    g_Options.fPonderHit = 1;
    g_Options.ThinkingNow = 1;
    SetMoveTimer(TRUE, FLIP(PIECE_COLOR(mv.pMoved)));
    _RemovePeekedLine();
    return;
  }
  SetSearchStopFlag();
  Trace("NONPREDICTED MOVE PLAYED --> stop pondering now\n");
}

void ParseUserInput(FLAG fSearching) {
  // A search that runs out of batch input is stopped below; the engine
  // ends once it is back here outside the search.
  if (g_Options.BatchMode && NumberOfPendingInputEvents() == 0 && !fSearching) {
    Trace("Exhausted input in batch mode, exiting...\n");
    SystemExitProcess(-1);
  }
  if (g_fExit.load()) {
    QuitCommand(nullptr, 0, nullptr, &g_RootPosition);
    return;
  }

  char* szLine = fSearching ? PeekNextInputLine() : ReadInputLine();
  if (szLine == nullptr) {
    // After the end of the input (or of the batch commands) a search that
    // only input can end would run for ever instead of letting the engine
    // end; a search for the engine's move then plays its best move so far.
    if (fSearching && (g_fInputClosed.load() != 0 || g_Options.BatchMode) && !SearchStopped() &&
        OnlyInputEndsTheSearch()) {
      Trace("END OF INPUT --> stop searching now\n");
      SetSearchStopFlag();
    }
    return;
  }

  const char* p = szLine;
  while (*p != '\0' && _IsSpace(*p)) p++;
  bool fComment = p[0] == '#' || (p[0] == '/' && p[1] == '/');

  // The handler's copy: from the first non-blank, cut at the first newline.
  std::size_t uLen = std::strcspn(p, "\n");
  char* szInput = static_cast<char*>(SystemAllocateMemory(uLen + 1));
  std::memcpy(szInput, p, uLen);
  szInput[uLen] = '\0';
  char* szWork = SystemStrDup(szInput);
  char* argv[MAX_ARGS + 1] = {};
  ULONG argc = fComment ? 0 : TokenizeInputLine(szWork, argv);

  if (argc == 0) {
    // A comment or a blank line: nothing runs.
    if (fSearching) _RemovePeekedLine();
  } else {
    POSITION* pos = &g_RootPosition;
    const COMMAND_ENTRY* pCommand = nullptr;
    switch (LooksLikeMove(argv[0])) {
      case MOVE_TEXT_SAN:
      case MOVE_TEXT_COORDINATE:
        _DispatchMove(TypedTextToMove(argv[0], pos), szInput, fSearching);
        break;
      default:
        pCommand = LookupCommand(argv[0]);
        if (pCommand != nullptr) {
          if (!fSearching) {
            pCommand->pfnHandler(szInput, argc, argv, pos);
          } else if (pCommand->fRunsWhileSearching &&
                     (pCommand->pfnHandler != SetCommand ||
                      SetCommandMayRunWhileSearching(argc, argv))) {
            pCommand->pfnHandler(szInput, argc, argv, pos);
            _RemovePeekedLine();
          } else {
            _StopSearchForComplexInput();
          }
        } else if (LooksLikeFen(szInput)) {
          if (fSearching) {
            _StopSearchForComplexInput();
          } else if (!ResetGameFromFen(szInput)) {
            Trace("Unknown/illegal move/command: \"%s\"\n", szInput);
          }
        } else {
          _DispatchMove(MOVE{0}, szInput, fSearching);
        }
        break;
    }
  }

  SystemFreeMemory(szWork);
  SystemFreeMemory(szInput);
  SystemFreeMemory(szLine);
}
