// The version banner.
#include "frontend/banner.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "eval/dna.h"
#include "board/options.h"
#include "platform/posix.h"

namespace {

constexpr const char* VERSION_TEXT = "1.00";
// Has to stay below the 8191 characters that one printer call holds.
constexpr std::size_t LOG_PIECE_SIZE = 4096;

}  // namespace

void PrintBanner() {
  const ULONG uThreads = g_Options.uSearcherThreads;
  // 65536 entries of 16 bytes make one megabyte.
  const ULONG uMainHashMb = (g_Options.uMainHashEntries / 65536) & 0xFFF;

  Trace("Vantrel %s (built on %s %s):\n", VERSION_TEXT, __DATE__, __TIME__);
  Trace("    Chess engine for xboard/WinBoard interfaces; no warranty of any kind.\n");
  Trace("    $Id$\n");
  Trace("    Compiled with GNU C++ %s\n", __VERSION__);
  Trace("    Make profile used: %s\n", "P.G.O");
  Trace("    Multiprocessor enabled; %u searcher thread%s\n", uThreads, uThreads > 1 ? "s" : "");
  Trace("    Performance counters\n");
  // Only the main size follows the options: 1048576 entries divided by 65536 show as 16 Mb. The
  // pawn and eval sizes are literals that no setting changes.
  Trace("    Hash sizes: %u Mb (main), %u Mb / thread (pawn), %u Mb / thread (eval)\n",
        uMainHashMb, 3u, 15u);
  Trace("    QCheckPlies: %u\n", 1u);
  Trace("    FutilityBase: %u\n", 50u);
  Trace("    Logging Eval DNA.\n");
  char* szDna = EvalDnaToString();
  // A null text skips just the weights; the last banner line still prints.
  if (szDna != nullptr) {
    // The weight text is longer than one printer call holds (8191
    // characters), so it goes out in pieces.
    const std::size_t uLength = std::strlen(szDna);
    // A text of 10000 characters goes out as 4096, 4096 and 1808.
    for (std::size_t u = 0; u < uLength; u += LOG_PIECE_SIZE) {
      const std::size_t uPiece = uLength - u < LOG_PIECE_SIZE ? uLength - u : LOG_PIECE_SIZE;
      // The precision ends each piece, since the text has its terminator only at the very end.
      LogPrintf("%.*s", static_cast<int>(uPiece), szDna + u);
    }
    std::free(szDna);
  }
  Trace("    IID R-factor: %u ply\n", 2u);
}
