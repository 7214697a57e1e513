// The PGN writer: the game record as one PGN game on standard output and in
// the log.  Whatever it prints must be readable by other PGN tools, so tag
// values are always quoted and escaped, and text that users can set (names,
// the result comment) cannot break the syntax or be cut by the printer.
#include <cstdio>
#include <cstring>
#include <ctime>

#include "game/gamelist.h"
#include "game/pgn.h"
#include "platform/posix.h"

namespace {

char g_szPgnDate[32];
char g_szPgnTime[32];

std::tm UtcNow() {
  const std::time_t t = std::time(nullptr);
  std::tm sTm{};
  gmtime_r(&t, &sTm);
  return sTm;
}

// Control characters would end a tag line or a comment early.
char PrintableChar(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return (u < 0x20 || u == 0x7F) ? ' ' : c;
}

// Trace formats at most 8191 characters, so long texts go out in pieces.
constexpr std::size_t PIECE_CHARS = 4000;

// Prints szText and then szClose, each character of the text through pfnPut,
// which writes its one or two output characters and returns their count.
void TraceInPieces(const char* szText, std::size_t (*pfnPut)(char c, char* pOut), const char* szClose) {
  char szPiece[PIECE_CHARS + 2];
  std::size_t n = 0;
  for (const char* p = szText; *p != '\0'; p++) {
    n += pfnPut(*p, szPiece + n);
    if (n >= PIECE_CHARS) {
      szPiece[n] = '\0';
      Trace("%s", szPiece);
      n = 0;
    }
  }
  szPiece[n] = '\0';
  Trace("%s%s", szPiece, szClose);
}

// A tag value escapes backslash and double quote as PGN asks.
std::size_t PutTagChar(char c, char* pOut) {
  std::size_t n = 0;
  if (c == '\\' || c == '"') pOut[n++] = '\\';
  pOut[n++] = PrintableChar(c);
  return n;
}

// In a comment in braces a closing brace would end it early.
std::size_t PutCommentChar(char c, char* pOut) {
  *pOut = (c == '}') ? ')' : PrintableChar(c);
  return 1;
}

// Prints `[Name "value"]`.
void TraceTag(const char* szName, const char* szValue) {
  Trace("[%s \"", szName);
  TraceInPieces(szValue, PutTagChar, "\"]\n");
}

void TraceComment(const char* szText) {
  Trace("{");
  TraceInPieces(szText, PutCommentChar, "}\n");
}

const char* ResultText(INT eResult) {
  switch (eResult) {
    case RESULT_BLACK_WINS: return "0-1";
    case RESULT_WHITE_WINS: return "1-0";
    case RESULT_DRAW: return "1/2-1/2";
    default: return "*";
  }
}

}  // namespace

const char* PgnDateString() {
  const std::tm sTm = UtcNow();
  std::snprintf(g_szPgnDate, sizeof(g_szPgnDate), "%u.%02u.%02u",
                static_cast<unsigned>(sTm.tm_year + 1900), static_cast<unsigned>(sTm.tm_mon + 1),
                static_cast<unsigned>(sTm.tm_mday));
  return g_szPgnDate;
}

const char* PgnTimeString() {
  const std::tm sTm = UtcNow();
  std::snprintf(g_szPgnTime, sizeof(g_szPgnTime), "%u:%02u:%02u",
                static_cast<unsigned>(sTm.tm_hour), static_cast<unsigned>(sTm.tm_min),
                static_cast<unsigned>(sTm.tm_sec));
  return g_szPgnTime;
}

void DumpGameAsPgn() {
  const GAME_HEADER* h = &g_GameData.sHeader;

  Trace("[Event \"Computer Chess Game\"]\n");
  if (h->GameLocation != nullptr) TraceTag("Site", h->GameLocation);
  TraceTag("Date", PgnDateString());
  Trace("[Round \"0\"]\n");
  TraceTag("White", TextOrNull(h->rgPlayer[WHITE].szName));
  TraceTag("Black", TextOrNull(h->rgPlayer[BLACK].szName));
  TraceTag("Result", ResultText(h->sResult.eResult));
  if (h->rgPlayer[WHITE].uRating != 0) Trace("[WhiteElo \"%u\"]\n", h->rgPlayer[WHITE].uRating);
  if (h->rgPlayer[BLACK].uRating != 0) Trace("[BlackElo \"%u\"]\n", h->rgPlayer[BLACK].uRating);
  if (h->szInitialFen != nullptr) TraceTag("InitialFEN", h->szInitialFen);
  TraceTag("Time", PgnTimeString());
  Trace("\n");

  // Eleven half-moves a line; only white moves carry a number.
  ULONG c = 0;
  const LIST_ENTRY* pHead = &g_GameData.sMoveList;
  if (pHead->Flink != nullptr) {
    for (const LIST_ENTRY* p = pHead->Flink; p != pHead; p = p->Flink) {
      const GAME_MOVE* pMove = reinterpret_cast<const GAME_MOVE*>(p);
      if (PIECE_COLOR(pMove->mv.pMoved) == WHITE) {
        Trace("%2u. %s ", pMove->uNumber, TextOrNull(pMove->szSan));
      } else {
        Trace("%s ", TextOrNull(pMove->szSan));
      }
      if (++c == 11) {
        Trace("\n");
        c = 0;
      }
    }
  }
  Trace("%s\n", ResultText(h->sResult.eResult));
  Trace("\n");
  if (h->sResult.szComment[0] != '\0') {
    // The record's comment is a fixed array; never read past it.
    char szComment[sizeof(h->sResult.szComment)];
    std::memcpy(szComment, h->sResult.szComment, sizeof(szComment));
    szComment[sizeof(szComment) - 1] = '\0';
    TraceComment(szComment);
  }
}
