// Book tests run in a scratch directory of their own (the builder writes
// its temporary book into the working directory), with "book.bin" as the
// book and a small in-memory book so that a build stays cheap.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "book/book.h"
#include "game/pgn_fixture.h"

namespace book_test {

using pgn_test::ReadFile;
using pgn_test::WriteFile;

// One PGN game from the start position.
inline std::string Game(const char* szResult, const char* szMoves) {
  return std::string("[White \"w\"]\n[Black \"b\"]\n[Result \"") + szResult + "\"]\n\n" + szMoves + " " +
         szResult + "\n\n";
}

inline BOOK_ENTRY Entry(UINT64 sig, ULONG uMove, ULONG w, ULONG d, ULONG l, ULONG uFlags = 0) {
  BOOK_ENTRY e{};
  e.sig = sig;
  e.mv.uMove = uMove;
  e.uWins = w;
  e.uDraws = d;
  e.uLosses = l;
  e.bvFlags = uFlags;
  return e;
}

inline std::string Bytes(const std::vector<BOOK_ENTRY>& v) {
  return std::string(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(BOOK_ENTRY));
}

// Writes the records in book order.
inline void WriteBook(const std::string& sPath, std::vector<BOOK_ENTRY> v) {
  std::stable_sort(v.begin(), v.end(), BookEntryLess);
  WriteFile(sPath, Bytes(v));
}

inline std::vector<BOOK_ENTRY> ReadBook(const std::string& sPath) {
  const std::string s = ReadFile(sPath);
  std::vector<BOOK_ENTRY> v(s.size() / sizeof(BOOK_ENTRY));
  std::memcpy(static_cast<void*>(v.data()), s.data(), v.size() * sizeof(BOOK_ENTRY));
  return v;
}

class BookTest : public pgn_test::PgnTest {
 protected:
  void SetUp() override {
    pgn_test::PgnTest::SetUp();
    ASSERT_EQ(chdir(dir_.Path().c_str()), 0);
    std::snprintf(g_Options.BookFileName, sizeof(g_Options.BookFileName), "book.bin");
    g_uTournamentMode = 0;
    g_uMemBookCapacity = 1u << 16;
  }
  void TearDown() override {
    CleanupBook();
    g_uMemBookCapacity = MEMBOOK_CAPACITY;
    if (chdir("/") != 0) ADD_FAILURE() << "chdir";
  }

  // A legal move of the game position, from its SAN.
  static MOVE San(const char* sz) {
    MOVE mv = SanToMove(sz, &g_RootPosition);
    EXPECT_NE(mv.uMove, 0u) << sz;
    return mv;
  }
  static UINT64 Key() { return PositionKey(&g_RootPosition); }

  // What a call printed on standard output.
  template <class F>
  static std::string Output(F&& fn) {
    testing::internal::CaptureStdout();
    fn();
    return testing::internal::GetCapturedStdout();
  }
};

}  // namespace book_test
