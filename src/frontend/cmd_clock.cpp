#include "frontend/cmd_clock.h"

#include <cstdlib>
#include <cstring>

#include "board/options.h"
#include "platform/posix.h"

namespace {

constexpr ULONG MAX_DEPTH_LIMIT = 63;

// Every decimal digit of the text, in order, the other characters passed
// over; at most 255 digits.
const char* KeepDigits(const char* szText) {
  static char szDigits[256];
  ULONG u = 0;
  for (const char* p = szText; *p != '\0' && u < sizeof(szDigits) - 1; p++) {
    if (*p >= '0' && *p <= '9') szDigits[u++] = *p;
  }
  szDigits[u] = '\0';
  return szDigits;
}

// A run of digits as a number that stops growing at the top of its range.
UINT64 DigitsToNumber(const char* szDigits) {
  UINT64 u = 0;
  for (const char* p = szDigits; *p != '\0'; p++) {
    const UINT64 uDigit = static_cast<UINT64>(*p - '0');
    if (u > (~0ull - uDigit) / 10) return ~0ull;
    u = u * 10 + uDigit;
  }
  return u;
}

ULONG ClampToUlong(UINT64 u) { return u > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<ULONG>(u); }

// The milliseconds of a decimal fraction's digits ("1" 100, "05" 50,
// "1239" 123): the first three digits count, the rest are cut off.
ULONG FractionToMilliseconds(const char* szDigits) {
  ULONG uMs = 0;
  ULONG uScale = 100;
  for (const char* p = szDigits; *p != '\0' && uScale != 0; p++, uScale /= 10) {
    uMs += static_cast<ULONG>(*p - '0') * uScale;
  }
  return uMs;
}

// The digits of the part of szText before the first cChar (all of it when
// there is none); *pszRest points after cChar, or is null.
UINT64 NumberBefore(const char* szText, char cChar, const char** pszRest) {
  const char* pEnd = std::strchr(szText, cChar);
  const std::size_t uLen = pEnd != nullptr ? static_cast<std::size_t>(pEnd - szText) : std::strlen(szText);
  char szPart[256];
  const std::size_t uCopy = uLen < sizeof(szPart) - 1 ? uLen : sizeof(szPart) - 1;
  std::memcpy(szPart, szText, uCopy);
  szPart[uCopy] = '\0';
  *pszRest = pEnd != nullptr ? pEnd + 1 : nullptr;
  return DigitsToNumber(KeepDigits(szPart));
}

// A level field: decimal digits, at least one, and nothing else but at most
// one cSeparator (the ':' of minutes:seconds, the '.' of a fraction; '\0'
// for none).  A sign, a letter or a second separator make it no field:
// reading only its digits would turn "-1" into 1 and "abc" into 0.
bool IsLevelField(const char* szText, char cSeparator) {
  bool fDigit = false;
  bool fSeparator = false;
  for (const char* p = szText; *p != '\0'; p++) {
    if (*p >= '0' && *p <= '9') {
      fDigit = true;
    } else if (*p == cSeparator && !fSeparator) {
      fSeparator = true;
    } else {
      return false;
    }
  }
  return fDigit;
}

// A signed decimal number (a leading minus allowed), saturated at the ends
// of the 64-bit range; text that is no number reads as 0.
INT64 ParseUnsigned64(const char* szText) { return static_cast<INT64>(std::strtoll(szText, nullptr, 10)); }

void PrintClockMode() {
  switch (g_Options.eClockMode) {
    case CLOCK_FIXED:
      Trace("The move timer is fixed, %u sec / move.\n", g_Options.SearchTimeLimit);
      break;
    case CLOCK_NORMAL:
      if (g_Options.MovesPerTimePeriod != 0) {
        Trace("The move timer is normal, %u moves / time period.\n", g_Options.MovesPerTimePeriod);
      } else {
        Trace("The move timer is normal, finish entire game in allotted time.\n");
      }
      break;
    case CLOCK_INCREMENT:
      Trace("The move timer is increment, additional %u sec / move.\n", g_Options.SearchTimeLimit);
      break;
    case CLOCK_DISABLED:
      Trace("The clock and move timer are disabled.\n");
      break;
    default:
      break;
  }
}

void PrintMyClock() {
  Trace("My clock stands at %u sec remaining.\n", g_Options.ComputerTimeRemainingSec);
  PrintClockMode();
}

// Centiseconds to whole seconds, kept inside the clock's range.
ULONG CentisecondsToSeconds(INT64 n) { return ClampToUlong(static_cast<UINT64>(n) / 100); }

}  // namespace

COMMAND(LevelCommand) {
  if (argc < 4) {
    Trace("Error (syntax): %s\n", argv[0]);
    return;
  }
  // A bad field refuses the whole line: the time control stays as it was.
  if (!IsLevelField(argv[1], '\0')) {
    Trace("Error (bad moves per period): %s\n", argv[1]);
    return;
  }
  if (!IsLevelField(argv[2], ':')) {
    Trace("Error (bad base time): %s\n", argv[2]);
    return;
  }
  if (!IsLevelField(argv[3], '.')) {
    Trace("Error (bad increment): %s\n", argv[3]);
    return;
  }
  const ULONG uMps = ClampToUlong(DigitsToNumber(KeepDigits(argv[1])));
  // The base is minutes, or minutes:seconds.
  const char* szSeconds = nullptr;
  const UINT64 uMinutes = NumberBefore(argv[2], ':', &szSeconds);
  const UINT64 uSeconds = szSeconds != nullptr ? DigitsToNumber(KeepDigits(szSeconds)) : 0;
  // The increment is seconds with an optional fraction (xboard sends 0.1 for
  // a tenth), kept to the millisecond.
  const char* szFraction = nullptr;
  const ULONG uInc = ClampToUlong(NumberBefore(argv[3], '.', &szFraction));
  const ULONG uIncMs = szFraction != nullptr ? FractionToMilliseconds(KeepDigits(szFraction)) : 0;

  const UINT64 uBase =
      uMinutes > 0xFFFFFFFFull / 60 ? 0xFFFFFFFFull : uMinutes * 60 + (uSeconds > 0xFFFFFFFFull ? 0xFFFFFFFFull : uSeconds);
  const ULONG uClock = ClampToUlong(uBase);

  g_Options.MovesPerTimePeriod = uMps;
  g_Options.SearchTimeLimit = uInc;
  g_Options.uIncrementFractionMs = uIncMs;
  g_Options.eClockMode = (uInc != 0 || uIncMs != 0) ? CLOCK_INCREMENT : CLOCK_NORMAL;
  g_Options.ComputerTimeRemainingSec = uClock;

  // The estimate and its line stay in whole seconds.
  const UINT64 uEtime = uClock / 60 + (2ull * uInc) / 3;
  const ULONG uEtimeShown = ClampToUlong(uEtime);
  Trace("etime = %u (clock %u and inc %u)\n", uEtimeShown, uClock, uInc);
  if (uEtime <= 6) {
    Trace("bullet game\n");
    g_Options.eGameSpeed = 1;
  } else if (uEtime <= 14) {
    Trace("blitz game\n");
    g_Options.eGameSpeed = 2;
  } else {
    Trace("standard game\n");
    g_Options.eGameSpeed = 3;
  }
}

COMMAND(TimeCommand) {
  if (argc < 2) {
    PrintMyClock();
    return;
  }
  const INT64 n = ParseUnsigned64(argv[1]);
  if (n < 0) {
    Trace("Error (illegal time): %lld\n", static_cast<long long>(n));
    return;
  }
  g_Options.ComputerTimeRemainingSec = CentisecondsToSeconds(n);
}

COMMAND(OtimCommand) {
  if (argc < 2) {
    Trace("My opponent's clock stands at %u sec remaining.\n", g_Options.OpponentTimeRemainingSec);
    PrintClockMode();
    return;
  }
  const INT64 n = ParseUnsigned64(argv[1]);
  if (n < 0) {
    Trace("Error (invalid time): %lld\n", static_cast<long long>(n));
    return;
  }
  g_Options.OpponentTimeRemainingSec = CentisecondsToSeconds(n);
}

COMMAND(StCommand) {
  if (argc < 2) {
    PrintMyClock();
    return;
  }
  const INT64 n = ParseUnsigned64(argv[1]);
  if (n < 0) {
    Trace("Error (illegal time per move): %u\n", static_cast<ULONG>(n));
    return;
  }
  g_Options.SearchTimeLimit = ClampToUlong(static_cast<UINT64>(n));
  g_Options.eClockMode = CLOCK_FIXED;
}

COMMAND(SdCommand) {
  if (argc < 2) {
    Trace("Current maximum depth limit is %u ply.\nThe largest depth the engine can search to is %u ply.\n",
          g_Options.SearchDepthLimit, 64u);
    return;
  }
  const INT64 n = ParseUnsigned64(argv[1]);
  if (n == 0) {
    Trace("Error (illegal depth): %d\n", 0);
  } else if (n < 0 || n > static_cast<INT64>(MAX_DEPTH_LIMIT)) {
    // A negative depth reads as a very large unsigned one.
    const unsigned long long uShown =
        n < 0 ? static_cast<unsigned long long>(static_cast<ULONG>(n)) : static_cast<unsigned long long>(n);
    Trace("Error (my max depth is %u): %llu\n", MAX_DEPTH_LIMIT, uShown);
  } else {
    g_Options.SearchDepthLimit = static_cast<ULONG>(n);
  }
}

COMMAND(SnCommand) {
  const INT64 n = argc < 2 ? -1 : ParseUnsigned64(argv[1]);
  if (n < 0) {
    g_Options.uSearchNodeLimit = 0;
    Trace("Search nodecount limit disabled.\n");
    return;
  }
  g_Options.uSearchNodeLimit = static_cast<UINT64>(n);
  Trace("Search node limit set to %llu.\n", static_cast<unsigned long long>(n));
}
