// Shared by the PGN and book tests: tables and a fresh game per test, a
// scratch directory, files written from text, captured Trace output and the
// World Championship games that Debian ships with python3-networkx.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "board/board_tables.h"
#include "board/fen.h"
#include "board/movetext.h"
#include "board/options.h"
#include "game/game_fixture.h"
#include "game/gamelist.h"
#include "game/pgn.h"
#include "platform/child_process.h"
#include "platform/posix.h"

namespace pgn_test {

constexpr const char* kWccArchive =
    "/usr/share/doc/python3-networkx/examples/drawing/chess_masters_WCC.pgn.bz2";
constexpr const char* kPgnExtract = "/usr/games/pgn-extract";

inline void WriteFile(const std::string& sPath, const std::string& sText) {
  std::ofstream f(sPath, std::ios::binary);
  f << sText;
}

inline std::string ReadFile(const std::string& sPath) { return ReadWholeFile(sPath); }

inline std::string Fen(const POSITION* pos) {
  char* sz = PositionToFen(pos);
  std::string s = sz ? sz : "<null>";
  SystemFreeMemoryIfSet(sz);
  return s;
}

// The SAN texts of the game record, in order.
inline std::vector<std::string> GameSans() {
  std::vector<std::string> v;
  for (ULONG n = 0; GAME_MOVE* p = GetNthGameMove(n); n++) v.push_back(p->szSan ? p->szSan : "<null>");
  return v;
}

// Plays SAN moves into the game; false at the first that does not play.
inline bool PlaySans(const std::vector<std::string>& vMoves) {
  for (const std::string& s : vMoves) {
    MOVE mv = SanToMove(s.c_str(), &g_RootPosition);
    if (mv.uMove == 0 || !OfficiallyMakeMove(mv)) {
      ADD_FAILURE() << "move " << s << " does not play";
      return false;
    }
  }
  return true;
}

// Every game of a PGN file, loaded one after the other: the load results.
inline std::vector<bool> LoadEveryGame(const std::string& sPath, const std::function<void()>& fnAfterEach = {}) {
  std::vector<bool> v;
  std::FILE* f = std::fopen(sPath.c_str(), "rb");
  if (f == nullptr) return v;
  while (char* sz = ReadNextPgnGame(f)) {
    v.push_back(LoadPgnGame(sz) != 0);
    if (fnAfterEach) fnAfterEach();
    SystemFreeMemory(sz);
  }
  std::fclose(f);
  return v;
}

// Decompresses the WCC games into sPath; false when the archive is missing.
inline bool UnpackWcc(const std::string& sPath) {
  if (!SystemDoesFileExist(kWccArchive)) return false;
  const std::string sCommand = std::string("bzcat ") + kWccArchive + " > '" + sPath + "'";
  return std::system(sCommand.c_str()) == 0;
}

class PgnTest : public game_test::GameRecordTest {
 protected:
  void SetUp() override {
    GameRecordTest::SetUp();
    ASSERT_FALSE(dir_.Path().empty());
  }
  std::string Path(const std::string& sName) const { return dir_ / sName; }

  TempDirectory dir_;
};

}  // namespace pgn_test
