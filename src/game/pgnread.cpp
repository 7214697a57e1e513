// The PGN reader: cuts one game's text at a time out of a PGN file and plays
// its moves into the game record.  It reads the export form (tags, blank
// line, movetext, blank line) and uses only the White, Black and Result
// tags; every game starts from the initial position.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <sys/types.h>

#include "board/movetext.h"
#include "board/options.h"
#include "game/gamelist.h"
#include "game/pgn.h"
#include "platform/posix.h"

namespace {

// Longer lines are read in pieces of one less, each taken as a line.
constexpr int PGN_LINE_BUFFER = 8192;
// The first 15 characters of a move token are parsed.
constexpr std::size_t MOVE_TOKEN_BUFFER = 16;
// A game's text beyond this is not a game but a damaged or foreign file
// (for example one without blank lines); it is skipped with a message.
constexpr INT64 MAX_GAME_TEXT = 64 * 1024 * 1024;

enum READ_STATE { BEFORE_GAME = 0, IN_TAGS = 1, IN_MOVES = 2 };

bool IsBlankLine(const char* sz) {
  for (; *sz != '\0'; sz++) {
    if (!std::isspace(static_cast<unsigned char>(*sz))) return false;
  }
  return true;
}

bool StartsWithTag(const char* sz) {
  while (*sz != '\0' && std::isspace(static_cast<unsigned char>(*sz))) sz++;
  return *sz == '[';
}

// The bytes from uStart to uEnd of the file as a heap text, or NULL when
// they cannot be read back.
char* ReadGameText(std::FILE* pFile, INT64 uStart, INT64 uEnd) {
  const std::size_t uLength = static_cast<std::size_t>(uEnd - uStart);
  if (fseeko(pFile, static_cast<off_t>(uStart), SEEK_SET) != 0) return nullptr;
  char* sz = static_cast<char*>(SystemAllocateMemory(uLength + 1));
  if (std::fread(sz, 1, uLength, pFile) != uLength) {
    SystemFreeMemory(sz);
    return nullptr;
  }
  sz[uLength] = '\0';
  return sz;
}

bool IsTooLong(INT64 uStart, INT64 uEnd) {
  if (uEnd - uStart <= MAX_GAME_TEXT) return false;
  Trace("ReadNextPgnGame: the game at byte %lld is longer than %lld bytes, skipped.\n",
        static_cast<long long>(uStart), static_cast<long long>(MAX_GAME_TEXT));
  return true;
}

void StorePlayerName(ULONG uColor, const char* szBegin, std::size_t uLength) {
  char* szName = static_cast<char*>(SystemAllocateMemory(uLength + 1));
  std::memcpy(szName, szBegin, uLength);
  szName[uLength] = '\0';
  GAME_PLAYER* p = &g_GameData.sHeader.rgPlayer[uColor];
  SystemFreeMemoryIfSet(p->szName);
  p->szName = szName;
}

// Plays one move token; false (with the message) when it is not a legal move.
bool PlayMoveToken(const char* szToken) {
  // Other programs write a bishop disambiguated by rank (B1f4), which also
  // looks like coordinates; the typed-token reader sorts that out.
  const MOVE mv = TypedTextToMove(szToken, &g_RootPosition);
  if (!OfficiallyMakeMove(mv)) {
    Trace("Error in PGN(?)  Can't play move \"%s\"\n", szToken);
    return false;
  }
  return true;
}

}  // namespace

char* ReadNextPgnGame(std::FILE* pFile) {
  char szLine[PGN_LINE_BUFFER];
  READ_STATE eState = BEFORE_GAME;
  INT64 uStart = 0;

  for (;;) {
    const INT64 uOffset = static_cast<INT64>(ftello(pFile));
    if (uOffset < 0) return nullptr;
    if (std::fgets(szLine, sizeof(szLine), pFile) == nullptr) {
      // The last game needs no blank line after it.
      if (std::ferror(pFile) || eState == BEFORE_GAME || IsTooLong(uStart, uOffset)) return nullptr;
      return ReadGameText(pFile, uStart, uOffset);
    }
    const bool fBlank = IsBlankLine(szLine);
    switch (eState) {
      case BEFORE_GAME:
        if (StartsWithTag(szLine)) {
          uStart = uOffset;
          eState = IN_TAGS;
        }
        break;
      case IN_TAGS:
        if (fBlank) eState = IN_MOVES;
        break;
      case IN_MOVES:
        if (fBlank) {
          if (IsTooLong(uStart, uOffset)) {
            eState = BEFORE_GAME;
            break;
          }
          char* sz = ReadGameText(pFile, uStart, uOffset);
          // The stream is left at the blank line, which the next call skips.
          return sz;
        }
        break;
    }
  }
}

void SplitPgnTagLine(char* sz, char** pszName, char** pszValue) {
  *pszName = nullptr;
  *pszValue = nullptr;
  if (sz == nullptr || *sz != '[') return;
  char* p = sz + 1;
  *pszName = p;
  while (*p != '\0' && !std::isspace(static_cast<unsigned char>(*p))) p++;
  if (*p != '\0') *pszValue = p + 1;
}

void ParsePgnTag(char* sz) {
  char* szName = nullptr;
  char* szValue = nullptr;
  SplitPgnTagLine(sz, &szName, &szValue);
  if (szName == nullptr || szValue == nullptr) return;

  // The blank inside "BLACK " and "WHITE " keeps WhiteElo and the like out.
  ULONG uColor = 2;
  if (strncasecmp(szName, "BLACK ", 6) == 0) {
    uColor = BLACK;
  } else if (strncasecmp(szName, "WHITE ", 6) == 0) {
    uColor = WHITE;
  }
  if (uColor != 2) {
    const char* szEnd = std::strchr(szValue, ']');
    if (szEnd == nullptr) return;
    const std::size_t uValue = static_cast<std::size_t>(szEnd - szValue);
    const char* szFirst = static_cast<const char*>(std::memchr(szValue, '"', uValue));
    const char* szLast = static_cast<const char*>(memrchr(szValue, '"', uValue));
    if (szFirst != nullptr && szLast != szFirst) {
      StorePlayerName(uColor, szFirst + 1, static_cast<std::size_t>(szLast - szFirst - 1));
    } else {
      StorePlayerName(uColor, szValue, uValue);
    }
    return;
  }

  if (strncasecmp(szName, "RESULT", 6) == 0) {
    const char* szResult = szValue;
    if (*szResult == '"') szResult++;
    GAME_RESULT sResult;
    if (strncasecmp(szResult, "1-0", 3) == 0) {
      sResult.eResult = RESULT_WHITE_WINS;
    } else if (strncasecmp(szResult, "0-1", 3) == 0) {
      sResult.eResult = RESULT_BLACK_WINS;
    } else if (strncasecmp(szResult, "1/2", 3) == 0) {
      sResult.eResult = RESULT_DRAW;
    } else {
      return;
    }
    std::snprintf(sResult.szComment, sizeof(sResult.szComment), "PGN game");
    SetGameResult(sResult);
  }
}

FLAG LoadPgnGame(char* szGame) {
  const FLAG fPostLines = g_Options.PostLines;
  g_Options.PostLines = 0;  // the reset prints no board
  ResetGameRecord();
  ResetGameToStart();

  for (char* p = szGame; *p != '\0'; p++) {
    if (std::isspace(static_cast<unsigned char>(*p)) || *p == '.') *p = ' ';
  }

  FLAG fResult = TRUE;
  char* p = szGame;
  while (*p != '\0') {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == ' ' || std::isdigit(c)) {
      // Blanks and move numbers; a result such as 1-0 loses its digit here
      // and the rest goes as an unknown token below.
      p++;
    } else if (c == '[') {
      ParsePgnTag(p);
      char* q = std::strchr(p, ']');
      if (q == nullptr) break;
      p = q + 1;
    } else if (c == '{') {
      char* q = std::strchr(p, '}');
      if (q == nullptr) break;
      p = q + 1;
    } else if (std::isalpha(c)) {
      char szToken[MOVE_TOKEN_BUFFER];
      std::size_t n = 0;
      for (; *p != '\0' && *p != ' '; p++) {
        if (n < MOVE_TOKEN_BUFFER - 1) szToken[n++] = *p;
      }
      szToken[n] = '\0';
      if (!PlayMoveToken(szToken)) {
        fResult = FALSE;
        break;
      }
    } else {
      // Anything else (*, the rest of a result, $n, parentheses, ';') goes
      // up to the next blank.
      while (*p != '\0' && *p != ' ') p++;
    }
  }

  g_Options.PostLines = fPostLines;
  return fResult;
}
