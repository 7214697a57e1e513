// help and dump.
#include "frontend/cmd_help.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "board/context.h"
#include "board/data.h"
#include "board/dump.h"
#include "board/generate.h"
#include "board/options.h"
#include "frontend/cmd_evaldna.h"
#include "game/gamelist.h"
#include "book/book.h"
#include "game/pgn.h"
#include "platform/posix.h"
#include "search/hash.h"
#include "search/movetimer.h"

namespace {


// The column where the number of a size line starts.
constexpr std::size_t SIZE_COLUMN = 41;

void _HelpLine(const COMMAND_ENTRY& e) { Trace("%-13s: %s\n", e.szName, e.szHelp); }

// "text. . . . . number bytes": a period in every odd column after the
// text, a blank in every even one, up to the size column.
void _SizeLine(const char* szText, unsigned long long uBytes, const char* szAfter) {
  // The text is cut to 41 characters, so with its terminator it stays well inside the buffer.
  char szLine[128];
  std::size_t u = std::strlen(szText);
  if (u > SIZE_COLUMN) u = SIZE_COLUMN;
  std::memcpy(szLine, szText, u);
  // Columns count from 0: "sizeof(MOVE)" fills 0 to 11, then 12 gets a blank, 13 a period, and so
  // on to a blank at 40, so the number starts at 41.
  for (; u < SIZE_COLUMN; u++) szLine[u] = (u & 1) ? '.' : ' ';
  szLine[u] = '\0';
  Trace("%s%llu bytes%s\n", szLine, uBytes, szAfter);
}

}  // namespace

COMMAND(HelpCommand) {
  if (argc < 2) {
    Trace("xboard/WinBoard protocol support commands:\n------------------------------------------\n");
    // Two passes over the same table split it into two groups; within each group the rows keep
    // their table order.
    for (const COMMAND_ENTRY& e : g_CommandTable) {
      if (e.fWinboard && !e.fHidden) _HelpLine(e);
    }
    Trace("\nInternal engine commands:\n-------------------------\n");
    for (const COMMAND_ENTRY& e : g_CommandTable) {
      if (!e.fWinboard && !e.fHidden) _HelpLine(e);
    }
    return;
  }
  // A hidden command prints nothing even when asked for by name, just like an unknown word.
  for (const COMMAND_ENTRY& e : g_CommandTable) {
    if (!e.fHidden && strcasecmp(e.szName, argv[1]) == 0) _HelpLine(e);
  }
}

// The colour of the moved piece, not the parity of n, picks the column: a white move opens a line
// with its number, a black move ends it.
void DumpGameMoves() {
  Trace("\twhite\tblack\n\t-----\t-----\n");
  for (ULONG n = 0;; n++) {
    const GAME_MOVE* p = GetNthGameMove(n);
    // The loop has no bound of its own; a null entry or a zero move ends the list.
    if (p == nullptr || p->mv.uMove == 0) break;
    if (PIECE_COLOR(p->mv.pMoved) == WHITE) {
      Trace("%2u.\t%s\t", p->uNumber, TextOrNull(p->szSan));
    } else {
      Trace("%s\n", TextOrNull(p->szSan));
    }
  }
  Trace("\n");
}

void DumpTypeSizes() {
// The macro makes the label from the type name itself, so label and size cannot disagree.
#define SIZE_LINE(name) _SizeLine("sizeof(" #name ")", sizeof(name), "")
  SIZE_LINE(PAWN_HASH_ENTRY);
  SIZE_LINE(HASH_ENTRY);
  SIZE_LINE(MOVE);
  SIZE_LINE(ATTACK_BITV);
  SIZE_LINE(SQUARE);
  SIZE_LINE(POSITION);
  SIZE_LINE(MOVE_STACK);
  SIZE_LINE(PLY_INFO);
  SIZE_LINE(COUNTERS);
  SIZE_LINE(SEARCHER_THREAD_CONTEXT);
  SIZE_LINE(GAME_OPTIONS);
  SIZE_LINE(MOVE_TIMER);
  SIZE_LINE(PIECE_DATA);
  SIZE_LINE(VECTOR_DELTA);
  SIZE_LINE(GAME_PLAYER);
  SIZE_LINE(GAME_HEADER);
  SIZE_LINE(GAME_MOVE);
  SIZE_LINE(GAME_DATA);
  SIZE_LINE(SEE_LIST);
  SIZE_LINE(BOOK_ENTRY);
#undef SIZE_LINE
  Trace("-------------------------------------------------\n");
  // Widened before the multiplication, so a large table cannot overflow a 32-bit product.
  const unsigned long long uBytes =
      static_cast<unsigned long long>(g_uHashTableEntries) * sizeof(HASH_ENTRY);
  char szAfter[64];
  // Whole megabytes, rounded down: 1572864 bytes show as ~1 Mb.
  std::snprintf(szAfter, sizeof(szAfter), " (~%llu Mb)", uBytes / 1048576ull);
  _SizeLine("Current main hash table size", uBytes, szAfter);
}

COMMAND(DumpCommand) {
  if (argc < 2) {
    Trace("Error (missing argument)\n");
    return;
  }
  const char* szWhat = argv[1];
  if (strcasecmp(szWhat, "board") == 0) {
    DumpPosition(pos);
  } else if (strcasecmp(szWhat, "moves") == 0) {
    DumpGameMoves();
  } else if (strcasecmp(szWhat, "pgn") == 0) {
    DumpGameAsPgn();
  } else if (strcasecmp(szWhat, "sizes") == 0) {
    DumpTypeSizes();
  } else if (strcasecmp(szWhat, "evaldna") == 0) {
    TraceEvalDna();
  }
}
