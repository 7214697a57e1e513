// The FEN and diagram dump of a position and the field-by-field dump of a
// move.  All output goes through Trace.
#include "board/dump.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "board/fen.h"
#include "board/movetext.h"
#include "board/options.h"
#include "platform/posix.h"

namespace {

char g_szTextBoard[8192];
char g_szPieceGlyph[3];
char g_szMoveFlags[5];

const char g_szGlyphLetters[] = "-pnbrqk";

// Appends formatted text to the diagram buffer; the layout is fixed and far
// below the buffer's size, but the append never writes past it.
void __attribute__((format(printf, 1, 2))) BoardAppend(const char* szFormat, ...) {
  const std::size_t uUsed = std::strlen(g_szTextBoard);
  va_list ap;
  va_start(ap, szFormat);
  std::vsnprintf(g_szTextBoard + uUsed, sizeof(g_szTextBoard) - uUsed, szFormat, ap);
  va_end(ap);
}

}  // namespace

const char* PieceGlyph(PIECE p) {
  if (!IS_VALID_PIECE(p)) {
    std::strcpy(g_szPieceGlyph, "??");
    return g_szPieceGlyph;
  }
  const char cLetter = g_szGlyphLetters[PIECE_TYPE(p)];
  if (PIECE_COLOR(p) == WHITE) {
    g_szPieceGlyph[0] = '.';
    g_szPieceGlyph[1] = (char)(cLetter - 'a' + 'A');
  } else {
    g_szPieceGlyph[0] = '*';
    g_szPieceGlyph[1] = cLetter;
  }
  g_szPieceGlyph[2] = '\0';
  return g_szPieceGlyph;
}

const char* DrawTextBoard(const POSITION* pos) {
  g_szTextBoard[0] = '\0';
  BoardAppend("    0x00 0x01 0x02 0x03 0x04 0x05 0x06 0x07\n");
  BoardAppend("   +---------------------------------------+\n");
  for (ULONG i = 0; i < 8; i++) {
    const ULONG r = 8 - i;
    BoardAppend(" %u |", r);
    for (ULONG f = 0; f < 8; f++) {
      const PIECE p = pos->rgSquare[i * 16 + f].pPiece;
      const bool fLight = ((r - 1 + f) & 1) != 0;
      if (fLight) {
        if (IS_EMPTY(p)) {
          BoardAppend("    |");
        } else {
          BoardAppend(" %2s |", PieceGlyph(p));
        }
      } else {
        if (IS_EMPTY(p)) {
          BoardAppend("::::|");
        } else {
          BoardAppend(":%2s:|", PieceGlyph(p));
        }
      }
    }
    BoardAppend(" 0x%x0\n", i);
  }
  BoardAppend("   +---------------------------------------+\n");
  BoardAppend("     A    B    C    D    E    F    G    H\n\n");
  return g_szTextBoard;
}

void DumpPosition(const POSITION* pos) {
  char* szFen = PositionToFen(pos);
  if (g_Options.Xboard) {
    Trace("; PositionToFen(pos): %s\n", TextOrNull(szFen));
  } else {
    Trace("FEN: %s\n\n", TextOrNull(szFen));
    Trace("\n%s\n", DrawTextBoard(pos));
  }
  SystemFreeMemoryIfSet(szFen);
}

const char* MoveFlagsToText(ULONG uFlags) {
  char* p = g_szMoveFlags;
  if (uFlags & 1) *p++ = 'S';
  if (uFlags & 4) *p++ = 'E';
  if (uFlags & 8) *p++ = '+';
  if (uFlags & 2) *p++ = '!';
  *p = '\0';
  return g_szMoveFlags;
}

void DumpMove(MOVE mv) {
  // SquareToText and PieceGlyph share one buffer each across calls, so every
  // line prints at most one text of each.
  Trace("--------------------------------------------------------------------------------\n"
        "MOVE:\n"
        "  +0x000 uMove                     : 0x%x\n"
        "  +0x000 cFrom      <pos 0, 8 bits>: 0x%x (%s)\n",
        mv.uMove, (ULONG)mv.cFrom, SquareToText(mv.cFrom));
  Trace("  +0x001 cTo        <pos 0, 8 bits>: 0x%x (%s)\n"
        "  +0x002 pMoved     <pos 0, 4 Bits>: 0x%x (%s)\n",
        (ULONG)mv.cTo, SquareToText(mv.cTo), (ULONG)mv.pMoved, PieceGlyph(mv.pMoved));
  Trace("  +0x002 pCaptured  <pos 4, 4 Bits>: 0x%x (%s)\n", (ULONG)mv.pCaptured,
        PieceGlyph(mv.pCaptured));
  Trace("  +0x003 pPromoted  <pos 0, 4 Bits>: 0x%x (%s)\n", (ULONG)mv.pPromoted,
        PieceGlyph(mv.pPromoted));
  Trace("  +0x003 bvFlags    <pos 4, 4 Bits>: 0x%x (%s)\n", (ULONG)mv.bvFlags,
        MoveFlagsToText(mv.bvFlags));
}

void PanicDumpHook(std::uintptr_t uPosition, std::uintptr_t uMove) {
  // A panic report must not crash on its way out: skip a missing position.
  if (uPosition != 0) {
    DumpPosition(reinterpret_cast<const POSITION*>(uPosition));
  }
  MOVE mv;
  mv.uMove = (ULONG)uMove;
  DumpMove(mv);
}
