// Think and the opening book: every miss is counted, three misses in a row
// stop the probes, and a hit plays the book move at once and starts the
// count again.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "board/movetext.h"
#include "board/options.h"
#include "book/book.h"
#include "root/think.h"
#include "root_fixture.h"

namespace {

using root_test::HasLine;
using root_test::HasLineStartingWith;
using root_test::PrintedLines;

constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// Not in the book.
constexpr const char* NOT_IN_BOOK = "4k3/8/8/8/8/8/4P3/R3K3 w - - 0 1";

class ThinkBookTest : public root_test::RootTest {
 protected:
  void SetUp() override {
    RootTest::SetUp();
    char szDir[] = "/tmp/vantrel-think-book-XXXXXX";
    ASSERT_NE(mkdtemp(szDir), nullptr);
    m_dir = szDir;
    // A book of one record: 1. e4 from the start position.
    ASSERT_TRUE(ResetGameFromFen(START));
    BOOK_ENTRY e{};
    e.sig = PositionKey(&g_RootPosition);
    e.mv = SanToMove("e4", &g_RootPosition);
    ASSERT_NE(e.mv.uMove, 0u);
    e.uWins = 10;
    const std::string book = (m_dir / "book.bin").string();
    std::FILE* f = std::fopen(book.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(&e, sizeof(e), 1, f), 1u);
    std::fclose(f);
    std::snprintf(g_Options.BookFileName, sizeof(g_Options.BookFileName), "%s", book.c_str());
    g_Options.Xboard = 1;
    g_Options.SearchDepthLimit = 2;
    m_uTournamentMode = g_uTournamentMode;
    g_uTournamentMode = 1;
    g_uBookProbeFailures = 0;
  }
  void TearDown() override {
    g_uTournamentMode = m_uTournamentMode;
    g_uBookProbeFailures = 0;
    RootTest::TearDown();
    std::filesystem::remove_all(m_dir);
  }

  std::filesystem::path m_dir;
  ULONG m_uTournamentMode = 0;
};

TEST_F(ThinkBookTest, ThreeMissesInARowStopTheProbesAndAHitStartsTheCountAgain) {
  const struct {
    const char* szFen;
    ULONG uFailuresBefore;  // set as the set command would; ~0 keeps the count
    bool fProbed;
    bool fBookMove;         // played from the book, nothing searched
    ULONG uFailuresAfter;
  } kSteps[] = {
      {NOT_IN_BOOK, ~0u, true, false, 1},
      {NOT_IN_BOOK, ~0u, true, false, 2},
      {NOT_IN_BOOK, ~0u, true, false, 3},
      // The book would have a move here, but it is no longer asked.
      {START, ~0u, false, false, 3},
      {START, ~0u, false, false, 3},
      // Two misses still allow a probe; its hit resets the count.
      {START, 2, true, true, 0},
      {NOT_IN_BOOK, ~0u, true, false, 1},
      {START, ~0u, true, true, 0},
  };
  ULONG uStep = 0;
  for (const auto& s : kSteps) {
    SCOPED_TRACE("step " + std::to_string(uStep++));
    if (s.uFailuresBefore != ~0u) g_uBookProbeFailures = s.uFailuresBefore;
    ASSERT_TRUE(ResetGameFromFen(s.szFen));
    POSITION pos = g_RootPosition;
    const std::vector<std::string> lines = PrintedLines([&] { Think(&pos); });
    EXPECT_EQ(HasLine(lines, "BookMove: Signature not in book."), s.fProbed && !s.fBookMove);
    EXPECT_EQ(g_uBookProbeFailures, s.uFailuresAfter);
    if (s.fBookMove) {
      EXPECT_TRUE(HasLine(lines, "move e2e4"));
      EXPECT_EQ(g_ThinkContext.sCounters.uNodeCount, 0u) << "a book move is not searched";
    } else {
      EXPECT_TRUE(HasLineStartingWith(lines, "move "));
      EXPECT_GT(g_ThinkContext.sCounters.uNodeCount, 0u);
    }
  }
}

}  // namespace
