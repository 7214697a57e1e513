// The engine variables of set and the command itself.
#include "frontend/cmd_set.h"

#include <strings.h>

#include <atomic>
#include <cstring>

#include "board/movetext.h"
#include "board/options.h"
#include "frontend/input.h"
#include "frontend/number_text.h"
#include "game/gamelist.h"
#include "book/book.h"
#include "platform/posix.h"
#include "search/egtb.h"
#include "search/movetimer.h"

// Keeps the table that ties each variable name to a type letter and an untyped address, and lets
// one command list, show or change the rows. A typed name is a prefix, so one line can act on
// several rows, in table order. SetCommand picks the rows and passes each to _Show or _Change,
// which choose by the type letter how to read or write the address. The variables belong to the
// options, the game header, the move timer and other modules, so a change takes effect there
// directly. SetCommandMayRunWhileSearching applies the same name match beforehand, without
// changing anything.
#define PLAYER(colour) g_GameData.sHeader.rgPlayer[colour]

const VARIABLE_ENTRY g_VariableTable[NUM_VARIABLES] = {
    {"AnnounceOpening", "B", &g_Options.AnnounceOpening, nullptr},
    {"BatchMode", "b", &g_Options.BatchMode, nullptr},
    {"BlackPlayer", "*", &PLAYER(BLACK).szName, nullptr},
    {"BlackRating", "U", &PLAYER(BLACK).uRating, nullptr},
    {"BlackDescription", "*", &PLAYER(BLACK).szDescription, nullptr},
    {"BlackIsComputer", "B", &PLAYER(BLACK).fIsComputer, nullptr},
    {"BookFileName", "S", g_Options.BookFileName, nullptr},
    {"BookProbeFailures", "u", &g_uBookProbeFailures, nullptr},
    {"ComputerTimeRemainingSec", "U", &g_Options.ComputerTimeRemainingSec, nullptr},
    {"EGTBPath", "S", g_Options.EGTBPath, InitializeEgtb},
    {"FastScript", "B", &g_Options.FastScript, nullptr},
    {"GameDescription", "*", &g_GameData.sHeader.GameDescription, nullptr},
    {"GameLocation", "*", &g_GameData.sHeader.GameLocation, nullptr},
    {"GameIsRated", "B", &g_GameData.sHeader.GameIsRated, nullptr},
    {"GameResultComment", "S", g_GameData.sHeader.sResult.szComment, nullptr},
    {"LastEval", "I", &g_Options.LastEval, nullptr},
    {"LogfileName", "S", g_Options.LogfileName, nullptr},
    {"MoveToPonder", "m", &g_Options.MoveToPonder, nullptr},
    {"MovesPerTimePeriod", "U", &g_Options.MovesPerTimePeriod, nullptr},
    {"OpponentTimeRemainingSec", "U", &g_Options.OpponentTimeRemainingSec, nullptr},
    {"PendingInputEvents", "u", &PendingInputEvents, nullptr},
    {"PonderingNow", "b", &g_Options.PonderingNow, nullptr},
    {"PostLines", "B", &g_Options.PostLines, nullptr},
    {"ResignThreshold", "I", &g_Options.ResignThreshold, nullptr},
    {"SearchDepthLimit", "U", &g_Options.SearchDepthLimit, nullptr},
    {"SearchTimeLimit", "U", &g_Options.SearchTimeLimit, nullptr},
    {"SearchStartedTime", "d", &g_MoveTimer.SearchStartedTime, nullptr},
    {"SearchSoftTimeLimit", "d", &g_MoveTimer.SearchSoftTimeLimit, nullptr},
    {"SearchHardTimeLimit", "d", &g_MoveTimer.SearchHardTimeLimit, nullptr},
    {"SearchNodesBetweenTimeCheck", "u", &g_MoveTimer.SearchNodesBetweenTimeCheck, nullptr},
    {"StatusLine", "B", &g_Options.StatusLine, nullptr},
    {"ThinkOnOpponentsTime", "B", &g_Options.ThinkOnOpponentsTime, nullptr},
    {"ThinkingNow", "b", &g_Options.ThinkingNow, nullptr},
    {"TournamentMode", "B", &g_uTournamentMode, nullptr},
    {"VerbosePosting", "B", &g_Options.VerbosePosting, nullptr},
    {"WhitePlayer", "*", &PLAYER(WHITE).szName, nullptr},
    {"WhiteRating", "U", &PLAYER(WHITE).uRating, nullptr},
    {"WhiteDescription", "*", &PLAYER(WHITE).szDescription, nullptr},
    {"WhiteIsComputer", "B", &PLAYER(WHITE).fIsComputer, nullptr},
    {"Xboard", "B", &g_Options.Xboard, nullptr},
};

#undef PLAYER

namespace {

// Text variables hold at most this many characters of a value.
constexpr std::size_t MAX_SET_TEXT = 127;

// The typed name must be a beginning of the variable's name, in any case: "book" matches
// BookFileName and BookProbeFailures, while "BatchModes" matches nothing. An empty name compares
// zero characters and so matches every row.
bool _Matches(const VARIABLE_ENTRY& v, const char* szName) {
  return strncasecmp(v.szName, szName, std::strlen(szName)) == 0;
}

// Some words are written by other threads (the input thread's count, the
// timer's fields during a search): read them whole.
ULONG _LoadU32(void* p) {
  // Relaxed order makes this one word whole but orders nothing else, so a listing made during a
  // search is no snapshot of one moment.
  return std::atomic_ref<ULONG>(*static_cast<ULONG*>(p)).load(std::memory_order_relaxed);
}

// Searcher threads read the limits and switches while set may change them.
void _StoreU32(void* p, ULONG u) {
  std::atomic_ref<ULONG>(*static_cast<ULONG*>(p)).store(u, std::memory_order_relaxed);
}

void _Show(const VARIABLE_ENTRY& v) {
  switch (v.szType[0]) {
    case 'B':
    case 'b':
      // Only the value 1 shows as TRUE; any other nonzero value would show as FALSE.
      Trace("%-28s => \"%s\"\n", v.szName, _LoadU32(v.pVariable) == 1 ? "TRUE" : "FALSE");
      break;
    case 'U':
    case 'u':
      Trace("%-28s => %u\n", v.szName, _LoadU32(v.pVariable));
      break;
    case 'I':
      Trace("%-28s => %d\n", v.szName, *static_cast<INT*>(v.pVariable));
      break;
    case 'S':
      Trace("%-28s => \"%s\"\n", v.szName, static_cast<char*>(v.pVariable));
      break;
    case '*':
      Trace("%-28s => \"%s\"\n", v.szName, TextOrNull(*static_cast<char**>(v.pVariable)));
      break;
    case 'm':
      Trace("%-28s => \"%s\"\n", v.szName,
            TextOrNull(MoveToCoordinate(*static_cast<MOVE*>(v.pVariable))));
      break;
    case 'd':
      Trace("%-28s => %f\n", v.szName, *static_cast<double*>(v.pVariable));
      break;
    default:
      break;
  }
}

// The buffer must have room for MAX_SET_TEXT + 1 = 128 bytes, since its size is not passed in.
// Longer values are cut without a message.
void _StoreText(char* szBuffer, const char* szValue) {
  std::size_t uLen = std::strlen(szValue);
  // A directory list is given in quotes when it holds blanks; the quotes
  // are no part of any directory.
  if (szBuffer == g_Options.EGTBPath && uLen >= 2 && szValue[0] == '"' && szValue[uLen - 1] == '"') {
    szValue++;
    uLen -= 2;
  }
  // Cut after the quotes are gone, so a quoted list of 127 characters, 129 with its quotes, is
  // kept whole.
  if (uLen > MAX_SET_TEXT) uLen = MAX_SET_TEXT;
  std::memcpy(szBuffer, szValue, uLen);
  szBuffer[uLen] = '\0';
}

// Stores the value into one matched row.  False when the whole command
// must end (a negative unsigned value).
bool _Change(const VARIABLE_ENTRY& v, const char* szName, const char* szValue) {
  switch (v.szType[0]) {
    case 'U': {
      const long long ll = ReadDecimal(szValue);
      // Ends the whole command, but rows matched earlier keep their new values: "set black -1"
      // stores "-1" as BlackPlayer, stops at BlackRating and never reaches BlackDescription.
      if (ll < 0) {
        Trace("Error (invalid value): %d\n", SaturateToI32(ll));
        return false;
      }
      // The depth limit stays within what a searcher context holds, as
      // with sd.
      if (v.pVariable == &g_Options.SearchDepthLimit && (ll < 1 || ll > MAX_PLY_PER_SEARCH - 1)) {
        Trace("Error (invalid value): %d\n", SaturateToI32(ll));
        // Unlike a negative value, this refuses only the one row: "set search 0" leaves the depth
        // limit alone and still sets SearchTimeLimit to 0.
        break;
      }
      _StoreU32(v.pVariable, SaturateToU32(ll));
      break;
    }
    case 'I':
      *static_cast<INT*>(v.pVariable) = SaturateToI32(ReadDecimal(szValue));
      break;
    case 'S':
      _StoreText(static_cast<char*>(v.pVariable), szValue);
      break;
    case 'B':
      // The first letter alone decides, so "t" and "True" both store 1, while "1", "on" or an
      // empty value is refused and the old setting stays.
      switch (szValue[0]) {
        case 'T':
        case 't':
          _StoreU32(v.pVariable, 1);
          break;
        case 'F':
        case 'f':
          _StoreU32(v.pVariable, 0);
          break;
        default:
          Trace("Error (invalid value, must be TRUE or FALSE): %s\n", szValue);
          break;
      }
      break;
    case '*': {
      char** psz = static_cast<char**>(v.pVariable);
      // The field owns its text, so the old copy is released before the pointer is replaced. The
      // value is copied because the field must outlive the input line.
      SystemFreeMemoryIfSet(*psz);
      *psz = SystemStrDup(szValue);
      break;
    }
    default:
      // The lower-case letters end here. The message gives the name as typed, so "set search 5"
      // changes two limits and then prints this line four times with "search".
      Trace("Error (variable is read only): %s\n", szName);
      break;
  }
  return true;
}

}  // namespace

COMMAND(SetCommand) {
  if (argc < 2) {
    for (const VARIABLE_ENTRY& v : g_VariableTable) _Show(v);
    return;
  }
  const char* szName = argv[1];
  bool fMatched = false;
  for (const VARIABLE_ENTRY& v : g_VariableTable) {
    if (!_Matches(v, szName)) continue;
    fMatched = true;
    // Without a value every match is shown, so a prefix lists a whole group, such as the six
    // variables starting with "Search".
    if (argc < 3) {
      _Show(v);
      continue;
    }
    if (!_Change(v, szName, argv[2])) return;
    // Runs after the store, so the routine sees the new value.
    if (v.pfnOnChange != nullptr) v.pfnOnChange();
  }
  if (!fMatched) Trace("Error (invalid variable): %s\n", szName);
}

// Uses the same prefix match as SetCommand, so a short form is caught too: "set e /tb" matches
// EGTBPath and must wait. One such row among the matches holds back the whole line. With fewer
// than three tokens the command only shows values, so it may run at once.
bool SetCommandMayRunWhileSearching(ULONG argc, char* argv[]) {
  if (argc < 3) return true;
  for (const VARIABLE_ENTRY& v : g_VariableTable) {
    if (v.pfnOnChange != nullptr && _Matches(v, argv[1])) return false;
  }
  return true;
}
