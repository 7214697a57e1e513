// psqt and the terminal-position tool.
#include "frontend/cmd_learn.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "board/context.h"
#include "board/dump.h"
#include "board/generate.h"
#include "board/move.h"
#include "board/options.h"
#include "eval/eval.h"
#include "game/gamelist.h"
#include "game/pgn.h"
#include "platform/posix.h"
#include "root/game_state_guard.h"

namespace {

// The share of the file read so far, to the console only: "\r" keeps it on
// one line, and it does not belong in the log.
void _ShowProgress(std::FILE* pFile, UINT64 uSize) {
  // ftell gives -1 on failure; that and an empty file both show as 0% instead of a negative share
  // or a division by zero.
  const long lPos = std::ftell(pFile);
  const double dDone = uSize > 0 && lPos > 0 ? 100.0 * static_cast<double>(lPos) / static_cast<double>(uSize) : 0.0;
  std::printf("(%5.2f%% done)\r", dDone);
  // Without a newline the text could sit in the stdout buffer, so it is pushed out by hand.
  std::fflush(stdout);
}

// Counts per piece code (2..13) and 0x88 target square.
constexpr ULONG PSQT_PIECES = 12;
// A 0x88 board has 16 columns per rank, of which the right 8 are off the board; their counts stay
// in the table so that a square can be the index as it is.
constexpr ULONG PSQT_SQUARES = 128;

// A context with its caches is far too big for a stack.
struct ScratchContext {
  // The constructor only allocates; PrepareSearcherContext must fill the context before use. The
  // destructor frees it on every return path of the owner.
  ScratchContext()
      : ctx(static_cast<SEARCHER_THREAD_CONTEXT*>(SystemAllocateMemory(sizeof(SEARCHER_THREAD_CONTEXT)))) {}
  ~ScratchContext() { SystemFreeMemory(ctx); }
  ScratchContext(const ScratchContext&) = delete;
  ScratchContext& operator=(const ScratchContext&) = delete;
  SEARCHER_THREAD_CONTEXT* ctx;
};

// True when the side to move in the context's position has no legal move.
bool _NoLegalEvasion(SEARCHER_THREAD_CONTEXT* ctx) {
  // Escape generation presumes a side in check, which the caller tests first. The generated moves
  // may still be illegal: MakeMove has the last word, and the first move it accepts is taken back
  // and settles the answer.
  GenerateMoves(ctx, GENERATE_ESCAPES, g_mvNone);
  for (ULONG u = ctx->sMoveStack.uBegin[ctx->uPly]; u < ctx->sMoveStack.uEnd[ctx->uPly]; u++) {
    const MOVE mv = ctx->sMoveStack.mvf[u].mv;
    if (MakeMove(ctx, mv)) {
      UnmakeMove(ctx, mv);
      return false;
    }
  }
  return true;
}

}  // namespace

FLAG LearnPsqtFromPgn(const char* szFile) {
  if (!SystemDoesFileExist(szFile)) {
    Trace("LearnPsqtFromPgn: file \"%s\" doesn't exist.\n", szFile);
    return FALSE;
  }
  SYSTEM_FILE_STATUS sStatus{};
  if (SystemStatFile(szFile, &sStatus) != 0) {
    Trace("Stat failed.\n");
    return FALSE;
  }
  // Only a regular file: a FIFO would block the open and a device such as
  // /dev/zero never ends.
  std::FILE* pFile = SystemOpenRegularFileForReading(szFile);
  if (pFile == nullptr) {
    Trace("LearnPsqtFromPgn: error reading file \"%s\".\n", szFile);
    return FALSE;
  }

  // Every game is played into the game record: the user's game comes back
  // afterwards.
  const GAME_STATE_GUARD keepGame;
  std::vector<ULONG> uCount(PSQT_PIECES * PSQT_SQUARES, 0);
  while (!g_fExit.load()) {
    char* szGame = ReadNextPgnGame(pFile);
    if (szGame == nullptr) break;
    _ShowProgress(pFile, sStatus.uSize);
    if (LoadPgnGame(szGame)) {
      for (ULONG n = 0;; n++) {
        const GAME_MOVE* p = GetNthGameMove(n);
        if (p == nullptr) break;
        const MOVE mv = p->mv;
        if (p->uNumber < 11 || p->uNumber > 49 || mv.pCaptured != EMPTY) continue;
        if (mv.pMoved < 2 || mv.pMoved > 13 || mv.cTo >= PSQT_SQUARES) continue;
        uCount[(mv.pMoved - 2) * PSQT_SQUARES + mv.cTo]++;
      }
    }
    SystemFreeMemory(szGame);
  }
  std::fclose(pFile);

  ULONG uMax = 0;
  for (ULONG u : uCount) uMax = u > uMax ? u : uMax;
  Trace("ULONG g_PSQT[12][128] = {\n");
  for (ULONG p = 0; p < PSQT_PIECES; p++) {
    Trace("// Piece 0x%x (%s)\n", p + 2, PieceGlyph(p + 2));
    Trace("{\n");
    for (ULONG c = 0; c < PSQT_SQUARES; c++) {
      if ((c % 16) == 0) Trace("\n");
      const ULONG u = uCount[p * PSQT_SQUARES + c];
      const ULONG uValue =
          uMax == 0 ? 0 : static_cast<ULONG>(static_cast<double>(u) / static_cast<double>(uMax) * 1000.0);
      Trace("%4u,", uValue);
    }
    Trace("},\n");
  }
  Trace("};\n");
  return TRUE;
}

COMMAND(PsqtCommand) {
  if (argc < 2) {
    Trace("Error (missing filename)\n");
    return;
  }
  LearnPsqtFromPgn(argv[1]);
}

FLAG FindTerminalPositions(const char* szFile, ULONG uTakebacks) {
  ScratchContext scratch;
  SEARCHER_THREAD_CONTEXT* ctx = scratch.ctx;
  if (!SystemDoesFileExist(szFile)) {
    Trace("FindTerminalPositions: file \"%s\" doesn't exist.\n", szFile);
    return FALSE;
  }
  SYSTEM_FILE_STATUS sStatus{};
  if (SystemStatFile(szFile, &sStatus) != 0) {
    Trace("FindTerminalPositions: Can't read file \"%s\".\n", szFile);
    return FALSE;
  }
  std::FILE* pFile = SystemOpenRegularFileForReading(szFile);  // as for psqt
  if (pFile == nullptr) {
    Trace("FindTerminalPositions: error reading file %s.\n", szFile);
    return FALSE;
  }
  const GAME_STATE_GUARD keepGame;  // as for psqt
  while (!g_fExit.load()) {
    char* szGame = ReadNextPgnGame(pFile);
    if (szGame == nullptr) break;
    if (LoadPgnGame(szGame) && InCheck(&g_RootPosition, g_RootPosition.uToMove)) {
      PrepareSearcherContext(&g_RootPosition, ctx);
      if (_NoLegalEvasion(ctx)) {
        for (ULONG u = 0; u < uTakebacks; u++) {
          if (!OfficiallyTakebackMove()) break;
        }
        PrepareSearcherContext(&g_RootPosition, ctx);
        DumpPosition(&g_RootPosition);
        Eval(ctx, -32767, 32767);
        Trace("King safeties: W=%d, B=%d\n", ctx->rgPlyInfo[ctx->uPly].iKingSafety[WHITE],
              ctx->rgPlyInfo[ctx->uPly].iKingSafety[BLACK]);
      }
    }
    SystemFreeMemory(szGame);
  }
  std::fclose(pFile);
  return TRUE;
}
