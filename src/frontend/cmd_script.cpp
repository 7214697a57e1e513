// script, solution and avoid.
#include "frontend/cmd_script.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/movetext.h"
#include "board/options.h"
#include "frontend/banner.h"
#include "frontend/input.h"
#include "frontend/mainloop.h"
#include "game/gamelist.h"
#include "platform/posix.h"
#include "root/think.h"
#include "root/testsuite.h"

namespace {

// The scripts now running, outermost first (their resolved paths): a
// script that is already running is not started again inside itself.
std::vector<std::string> g_RunningScripts;

std::string _ResolvedPath(const char* szPath) {
  char* sz = realpath(szPath, nullptr);
  std::string s = sz != nullptr ? sz : szPath;
  std::free(sz);
  return s;
}

double _Ratio(double dNumerator, double dDenominator) {
  return dDenominator > 0.0 ? dNumerator / dDenominator : 0.0;
}

// Runs one piece of a script line as if it had been typed: queued, then
// handed to the dispatcher.  False when the piece was a quit.
bool _RunPiece(const char* szPiece) {
  QueueInputLine(szPiece);
  if (g_fExit.load()) return false;
  ParseUserInput(FALSE);
  return true;
}

// A line may hold several commands separated by semicolons outside double
// quotes; every piece runs, in order, before the next line is read.  False
// once a piece was a quit.
bool _RunScriptLine(const char* szLine) {
  std::string sPiece;
  bool fInQuotes = false;
  for (const char* p = szLine;; p++) {
    if (*p == '\0' || (*p == ';' && !fInQuotes)) {
      // An empty piece would leave the reader waiting for input that is
      // not coming.
      if (!sPiece.empty() && !_RunPiece(sPiece.c_str())) return false;
      if (*p == '\0') return true;
      sPiece.clear();
      continue;
    }
    if (*p == '"') fInQuotes = !fInQuotes;
    sPiece += *p;
  }
}

void _ListProblemMoves(const PROBLEM_MOVES* pList, const char* szWord, const POSITION* pos) {
  const bool fMany = pList->uCount > 1;
  Trace("There %s %u %s move%s set:\n", fMany ? "are" : "is", pList->uCount, szWord,
        fMany ? "s" : "");
  for (ULONG u = 0; u < pList->uCount; u++) {
    Trace("    %s\n", TextOrNull(MoveToSan(pList->mv[u], pos)));
  }
}

void _ProblemMoveCommand(PROBLEM_MOVES* pList, const char* szWord, ULONG argc, char* argv[],
                         POSITION* pos) {
  if (argc < 2) {
    _ListProblemMoves(pList, szWord, pos);
    return;
  }
  const MOVE mv = TypedTextToMove(argv[1], pos);
  if (mv.uMove == 0) {
    Trace("Error (bad move): %s\n", argv[1]);
    return;
  }
  AddProblemMove(pList, mv);  // a fifth move is dropped
}

}  // namespace

COMMAND(SolutionCommand) { _ProblemMoveCommand(&g_SolutionMoves, "solution", argc, argv, pos); }

COMMAND(AvoidCommand) { _ProblemMoveCommand(&g_AvoidMoves, "avoid", argc, argv, pos); }

void PrintScriptStatistics(double dScriptTime) {
  const SCRIPT_STATS& s = g_ScriptStats;
  Trace("\nTEST SCRIPT execution complete.  Final statistics:\n"
        "--------------------------------------------------\n"
        "    correct solutions   : %u\n"
        "    incorrect solutions : %u\n"
        "    total problems      : %u\n"
        "    total nodecount     : %llu\n"
        "    avg. search speed   : %6.1f nps\n"
        "    avg. solution time  : %3.1f sec\n"
        "    avg. search depth   : %4.1f ply\n"
        "    script time         : %6.1f sec\n\n",
        s.uCorrect, s.uIncorrect, s.uTotal, static_cast<unsigned long long>(s.uTotalNodes),
        _Ratio(static_cast<double>(s.uTotalNodes), dScriptTime),
        _Ratio(s.dSolveTimeSum, static_cast<double>(s.uCorrect)),
        _Ratio(static_cast<double>(s.uDepthSum), static_cast<double>(s.uTotal)), dScriptTime);
  if (s.uTotal == 0) return;

  ULONG uMax = 0;
  for (ULONG u : s.uHistogram) uMax = u > uMax ? u : uMax;
  const double w = HistogramBucketWidth();
  for (ULONG k = 0; k < HISTOGRAM_BUCKETS; k++) {
    char szStars[64];  // at most 50
    const ULONG uStars = uMax == 0 ? 0 : static_cast<ULONG>(
        static_cast<UINT64>(s.uHistogram[k]) * 50 / uMax);
    std::memset(szStars, '*', uStars);
    szStars[uStars] = '\0';
    Trace("%4.1f .. %4.1f: %s\n", k * w, (k + 1) * w, szStars);
  }
}

COMMAND(ScriptCommand) {
  if (argc < 2) {
    Trace("Error (Usage: script <filename>): %s\n", argv[0]);
    return;
  }
  const char* szFile = argv[1];
  if (!SystemDoesFileExist(szFile)) {
    Trace("Error (file doesn't exist): %s\n", szFile);
    return;
  }
  const std::string sPath = _ResolvedPath(szFile);
  for (const std::string& s : g_RunningScripts) {
    if (s == sPath) {
      Trace("Error (script is already running): %s\n", szFile);
      return;
    }
  }
  if (g_RunningScripts.size() >= MAX_SCRIPT_NESTING) {
    Trace("Error (scripts nested too deeply): %s\n", szFile);
    return;
  }
  // Only a regular file: a FIFO would block the open and a device such as
  // /dev/zero would feed the script for ever.
  std::FILE* pFile = SystemOpenRegularFileForReading(szFile);
  if (pFile == nullptr) return;
  g_RunningScripts.push_back(sPath);

  const double dStart = SystemTimeStamp();
  g_szProblemId[0] = '\0';
  g_SolutionMoves = PROBLEM_MOVES{};
  g_AvoidMoves = PROBLEM_MOVES{};
  g_ScriptStats = SCRIPT_STATS{};

  char szLine[256];
  while (!g_fExit.load() && std::fgets(szLine, sizeof(szLine), pFile) != nullptr) {
    Trace("SCRIPT> %s\n", szLine);
    if (strncasecmp(szLine, "go", 2) == 0) {
      POSITION sPos = g_RootPosition;
      Think(&sPos);
      g_ScriptStats.uTotalNodes += g_Options.uLastSearchNodes;
    } else if (!_RunScriptLine(szLine)) {
      break;
    }
  }
  std::fclose(pFile);
  g_RunningScripts.pop_back();

  PrintBanner();
  PrintScriptStatistics(SystemTimeStamp() - dStart);
}
