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

// Prints `[Name "value"]`, escaping backslash and double quote as PGN asks.
void TraceTag(const char* szName, const char* szValue) {
  Trace("[%s \"", szName);
  char szPiece[2 * PIECE_CHARS + 2];
  std::size_t n = 0;
  for (const char* p = szValue; *p != '\0'; p++) {
    if (*p == '\\' || *p == '"') szPiece[n++] = '\\';
    szPiece[n++] = PrintableChar(*p);
    if (n >= 2 * PIECE_CHARS) {
      szPiece[n] = '\0';
      Trace("%s", szPiece);
      n = 0;
    }
  }
  szPiece[n] = '\0';
  Trace("%s\"]\n", szPiece);
}

// A comment in braces; a closing brace inside would end it early.
void TraceComment(const char* szText) {
  char szPiece[PIECE_CHARS + 1];
  std::size_t n = 0;
  Trace("{");
  for (const char* p = szText; *p != '\0'; p++) {
    szPiece[n++] = (*p == '}') ? ')' : PrintableChar(*p);
    if (n == PIECE_CHARS) {
      szPiece[n] = '\0';
      Trace("%s", szPiece);
      n = 0;
    }
  }
  szPiece[n] = '\0';
  Trace("%s}\n", szPiece);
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
