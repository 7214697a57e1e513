#include "eval/score_text.h"

#include <cstdio>

#include "platform/posix.h"

namespace {

constexpr INT64 kMateScore = 32767;
constexpr INT64 kMateRange = 200;  // scores within this of the mate score are mates

}  // namespace

const char* ScoreToString(INT iScore) {
  // Wide enough for any 32-bit score, should an evaluation with odd weights
  // leave the usual range.
  static char s_szText[16];
  const INT64 i = iScore;
  const INT64 a = i < 0 ? -i : i;
  if (a >= kMateScore - kMateRange && a <= kMateScore) {
    const INT64 n = (kMateScore - a) / 2;
    const char chSign = i < 0 ? '-' : '+';
    if (n > 0) {
      std::snprintf(s_szText, sizeof(s_szText), "%cMATE%u", chSign, static_cast<unsigned>(n));
    } else {
      std::snprintf(s_szText, sizeof(s_szText), "%cMATE", chSign);
      if (i > 0) Trace("computer mates\n");
    }
    return s_szText;
  }
  std::snprintf(s_szText, sizeof(s_szText), "%c%u.%02u", i < 0 ? '-' : '+', static_cast<unsigned>(a / 100),
                static_cast<unsigned>(a % 100));
  return s_szText;
}
