// Start-up, the command line, the new-game reset and shutdown.
#include "frontend/startup.h"

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <strings.h>

#include "board/data.h"
#include "book/book.h"
#include "eval/dna.h"
#include "eval/threat.h"
#include "frontend/logfile.h"
#include "frontend/root_hooks.h"
#include "game/gamelist.h"
#include "search/egtb.h"
#include "search/hash.h"
#include "search/history.h"
#include "search/recognizer.h"
#include "search/search.h"
#include "board/options.h"
#include "platform/posix.h"
#include "search/split.h"

char g_szInitialCommand[INITIAL_COMMAND_SIZE];

namespace {

// ---------------------------------------------------------------- command line

// Table sizes: the byte count of a table must fit in 32 bits.  Larger
// requests are refused instead of being allowed to wrap into a small table.
constexpr UINT64 MAX_TABLE_BYTES = 0xFFFFFFFFull;
constexpr std::size_t HASH_ENTRY_BYTES = sizeof(HASH_ENTRY);
constexpr UINT64 MAX_TABLE_ENTRIES = MAX_TABLE_BYTES / HASH_ENTRY_BYTES;
// One bucket of the transposition table.
constexpr UINT64 MIN_TABLE_ENTRIES = 4;

constexpr ULONG MAX_SEARCHER_THREADS = 64;
constexpr ULONG FALLBACK_SEARCHER_THREADS = 2;

// Reads an unsigned decimal number the way the C library does (leading
// blanks, an optional sign; a negative number reads as a very large one).
// 1 when at least one digit was read; *pszEnd points after the number.
FLAG ReadDecimal(const char* szText, UINT64* puValue, const char** pszEnd) {
  char* szEnd = nullptr;
  errno = 0;
  const unsigned long long u = std::strtoull(szText, &szEnd, 10);
  *pszEnd = szEnd;
  if (szEnd == szText) {
    *puValue = 0;
    return 0;
  }
  *puValue = (errno == ERANGE) ? ~0ull : static_cast<UINT64>(u);
  return 1;
}

// Copies an option text, keeping at most 255 characters.
void CopyOptionText(char* szTarget, const char* szSource) {
  const std::size_t uLength = strnlen(szSource, OPTION_TEXT_SIZE - 1);
  std::memcpy(szTarget, szSource, uLength);
  szTarget[uLength] = '\0';
}

void SetDefaultOptions() {
  std::memset(&g_Options, 0, sizeof(g_Options));
  g_szInitialCommand[0] = '\0';

  g_Options.ComputerTimeRemainingSec = 600;
  g_Options.OpponentTimeRemainingSec = 600;
  g_Options.SearchDepthLimit = 63;
  g_Options.ThinkOnOpponentsTime = 1;
  g_Options.PostLines = 1;
  g_Options.AnnounceOpening = 1;
  CopyOptionText(g_Options.LogfileName, "vantrel.log");
  CopyOptionText(g_Options.EGTBPath, "/egtb/three;/etc/four;/egtb/five");
  CopyOptionText(g_Options.BookFileName, "book.bin");
  g_Options.uSearcherThreads = 1;
  g_Options.uMainHashEntries = 65536;
  g_Options.VerbosePosting = 1;
  g_Options.StatusLine = 1;
  g_Options.eClockMode = CLOCK_DISABLED;
  g_Options.ePlayMode = MODE_FORCE;
}

void CpusOption(const char* szArg, const char*) {
  UINT64 u = 0;
  const char* szEnd = nullptr;
  ReadDecimal(szArg, &u, &szEnd);
  g_Options.uSearcherThreads =
      (u == 0 || u > MAX_SEARCHER_THREADS) ? FALLBACK_SEARCHER_THREADS : static_cast<ULONG>(u);
}

void CommandOption(const char* szArg, const char*) {
  // 253 characters, CR and LF fill the 256-byte buffer with its NUL.
  std::snprintf(g_szInitialCommand, sizeof(g_szInitialCommand), "%.253s\r\n", szArg);
}

void HashOption(const char* szArg, const char*) { g_Options.uMainHashEntries = ParseSizeArgument(szArg); }

void EgtbPathOption(const char* szArg, const char*) {
  CopyOptionText(g_Options.EGTBPath, std::strcmp(szArg, "-") == 0 ? "" : szArg);
}

void BookOption(const char* szArg, const char*) {
  CopyOptionText(g_Options.BookFileName, std::strcmp(szArg, "-") == 0 ? "" : szArg);
}

void BatchOption(const char*, const char*) { g_Options.BatchMode = 1; }

void DnaFileOption(const char* szArg, const char*) {
  if (!ReadEvalDnaFile(szArg)) {
    Panic(11, "Bad DNA file", szArg, "read", 0, "main", __LINE__);
  }
}

void LogfileOption(const char* szArg, const char*) { CopyOptionText(g_Options.LogfileName, szArg); }

void HelpOption(const char*, const char* szProgram) {
  Trace("Usage: %s [--batch] [--command arg] [--logfile arg] [--egtbpath arg]\n"
        "                [--dnafile arg] [--cpus arg] [--hash arg]\n"
        "\n"
        "    --batch    : operate the engine without an input thread\n"
        "    --book     : specify the opening book to use or '-' for none\n"
        "    --command  : specify initial command(s) (requires arg)\n"
        "    --cpus     : indicate the number of cpus to use (1..64)\n"
        "    --hash     : indicate desired hash size (e.g. 16m, 1g)\n"
        "    --egtbpath : supplies the egtb path or '-' for none\n"
        "    --logfile  : indicate desired output logfile name or '-' for none\n"
        "    --dnafile  : indicate desired eval profile input (requres arg)\n"
        "\n"
        "Example: %s --hash 256m --cpus 2\n"
        "         %s --logfile test.out --batch --command \"test\" --dnafile test.in\n",
        szProgram, szProgram, szProgram);
  SystemExitProcess(-1);
}

struct COMMAND_LINE_OPTION {
  const char* szName;
  FLAG fTakesArgument;
  void (*pfnHandler)(const char* szArg, const char* szProgram);
};

// Compared case-insensitively, in this order.
constexpr COMMAND_LINE_OPTION g_CommandLineOptions[] = {
    {"--cpus", TRUE, CpusOption},         {"--command", TRUE, CommandOption},
    {"--hash", TRUE, HashOption},         {"--egtbpath", TRUE, EgtbPathOption},
    {"--book", TRUE, BookOption},         {"--batch", FALSE, BatchOption},
    {"--dnafile", TRUE, DnaFileOption},   {"--logfile", TRUE, LogfileOption},
    {"--help", FALSE, HelpOption},
};

}  // namespace

ULONG ParseSizeArgument(const char* szText) {
  if (strcasecmp(szText, "none") == 0 || strcasecmp(szText, "no") == 0) {
    return 0;
  }

  UINT64 uNumber = 0;
  const char* szEnd = nullptr;
  const FLAG fNumber = ReadDecimal(szText, &uNumber, &szEnd);
  UINT64 uEntries = 0;

  if (fNumber && *szEnd != '\0') {
    // A byte count with a one-letter unit.
    UINT64 uUnit = 1;
    switch (*szEnd) {
      case 'K': case 'k': uUnit = 1ull << 10; break;
      case 'M': case 'm': uUnit = 1ull << 20; break;
      case 'G': case 'g': uUnit = 1ull << 30; break;
      default:
        Trace("Error (unrecognized size): \"%s\"\n", szText);
        break;
    }
    UINT64 uBytes = uNumber;
    if (uNumber > MAX_TABLE_BYTES / uUnit) {
      // Refused: the number alone is taken as the byte count, and when even
      // that does not fit there is no table.
      Trace("Error (size too large): \"%s\"\n", szText);
      uEntries = uBytes <= MAX_TABLE_BYTES ? uBytes / HASH_ENTRY_BYTES : 0;
    } else {
      uBytes = uNumber * uUnit;
      uEntries = uBytes / HASH_ENTRY_BYTES;
    }
  } else {
    // A bare number counts entries, not bytes.
    uEntries = uNumber;
    if (uEntries > MAX_TABLE_ENTRIES) {
      Trace("Error (size too large): \"%s\"\n", szText);
      uEntries = 0;
    }
  }

  uEntries = std::bit_floor(uEntries);
  if (uEntries != 0 && uEntries < MIN_TABLE_ENTRIES) {
    uEntries = MIN_TABLE_ENTRIES;
  }
  return static_cast<ULONG>(uEntries);
}

void ParseCommandLine(int argc, char* argv[]) {
  SetDefaultOptions();
  const char* szProgram = (argc > 0 && argv[0] != nullptr) ? argv[0] : "vantrel";

  for (int i = 1; i < argc; i++) {
    const char* szWord = argv[i];
    const COMMAND_LINE_OPTION* pMatch = nullptr;
    for (const COMMAND_LINE_OPTION& option : g_CommandLineOptions) {
      // An option that needs an argument counts only when one follows it.
      if (strcasecmp(szWord, option.szName) == 0 && (!option.fTakesArgument || i + 1 < argc)) {
        pMatch = &option;
        break;
      }
    }
    if (pMatch == nullptr) {
      Trace("Error (unknown argument): \"%s\"; try --help\n", szWord);
      continue;
    }
    const char* szArg = nullptr;
    if (pMatch->fTakesArgument) {
      szArg = argv[++i];
    }
    pMatch->pfnHandler(szArg, szProgram);
  }
}

FLAG PreGameReset(FLAG fResetBoard) {
  if (fResetBoard) {
    ResetGameToStart();
  }
  SetComputerPlayer();
  ClearHistory();
  ClearHashTable();
  g_uBookProbeFailures = 0;
  return 1;
}

FLAG InitializeEngine(int argc, char* argv[]) {
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  ParseCommandLine(argc, argv);
  InitializeEgtb();
  InitializeSignatures();
  InitializeRecognizers();
  InitializePlyMoveThresholds();
  InitializeSquareColors();
  InitializeVectorDelta();
  InitializeExchangeTable();
  InitializeDistanceTable();
  InitializeHistory();
  InitializeHashSystem();
  g_pfnIsInGameHistory = IsInGameHistory;
  g_pfnSearchSplitMove = SearchSplitMove;
  ClearThreatTable();
  InitializeParallelSearch();
  InstallRootHooks();
  PreGameReset(TRUE);
  // Last, so that everything before reaches the console only.
  OpenLogfile();
  return 1;
}

FLAG CleanupEverything() {
  CleanupBook();
  CleanupEgtb();
  CleanupHelperThreads();
  CleanupHashTable();
  CloseLogFile();
  return 1;
}
