// The tablebase glue over the Gaviota 3-men tables that Debian ships:
// setting up from the path option, the men limits, and the scores, checked
// against the engine's own move generator (a position's score must follow
// from its children's scores one ply further from the mate).
#include "search/egtb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "board/generate.h"
#include "board/move.h"
#include "board/options.h"
#include "bad_tables.h"
#include "platform/child_process.h"
#include "search/tablebase.h"
#include "search_fixture.h"

namespace {

using search_test::ContextAt;

using egtb_test::TABLES_CP4;
using egtb_test::TmpdirOverride;
constexpr const char* TABLES_CP2 = "/usr/share/gaviotatb/gtb2";
constexpr const char* TABLES_CP1 = "/usr/share/gaviotatb/gtb1";

void SetPath(const std::string& path) {
  std::snprintf(g_Options.EGTBPath, sizeof(g_Options.EGTBPath), "%s", path.c_str());
}

class EgtbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetPath(TABLES_CP4);
    InitializeEgtb();
    ASSERT_EQ(g_uEgtbMaxMen, 3u) << "the gaviotatb package's tables are missing";
  }
  static void TearDownTestSuite() { CleanupEgtb(); }
};

// ---------------------------------------------------------------- setting up

TEST_F(EgtbTest, PathListsAndSchemes) {
  const struct {
    std::string path;
    ULONG uMen;
  } rgCases[] = {
      {"/nonexistent/tables", 0},
      {std::string("/nonexistent/tables;") + TABLES_CP2, 3},
      {std::string(TABLES_CP1) + "," + TABLES_CP4, 3},  // two schemes: one is used
      {std::string(" ") + TABLES_CP1 + " ", 3},
  };
  for (const auto& c : rgCases) {
    SetPath(c.path);
    testing::internal::CaptureStdout();
    InitializeEgtb();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(g_uEgtbMaxMen, c.uMen) << c.path;
    EXPECT_EQ(out, c.uMen ? "Found 3-men endgame tablebases.\n\n" : "") << c.path;
    if (c.uMen == 0) continue;
    // Whatever the scheme, the tables answer: a mate in one.
    SEARCHER_THREAD_CONTEXT* ctx = ContextAt("k7/8/1K6/8/8/8/8/2Q5 w - - 0 1");
    INT iScore = 0;
    ASSERT_TRUE(ProbeEgtb(ctx, &iScore)) << c.path;
    EXPECT_EQ(iScore, 32766) << c.path;
  }
}

TEST_F(EgtbTest, EmptyPathChangesNothing) {
  SetPath("");
  InitializeEgtb();
  EXPECT_EQ(g_uEgtbMaxMen, 3u);
  EXPECT_NE(g_pEgtbCache, nullptr);
}

TEST_F(EgtbTest, NoTablesRefusesEveryProbe) {
  SetPath("/nonexistent/tables");
  InitializeEgtb();
  ASSERT_EQ(g_uEgtbMaxMen, 0u);
  SEARCHER_THREAD_CONTEXT* ctx = ContextAt("k7/8/1K6/8/8/8/8/2Q5 w - - 0 1");
  INT iScore = 0;
  EXPECT_FALSE(ProbeEgtb(ctx, &iScore));
  EXPECT_EQ(ctx->sCounters.uEgtbProbes, 0u);
}

// ---------------------------------------------------------------- refusals

TEST_F(EgtbTest, RefusesTooManyMen) {
  const struct {
    const char* szFen;
    ULONG uMaxMen;   // what the tables are taken to hold
    ULONG uProbes;   // 0: refused before any work
  } rgCases[] = {
      {"8/8/3k4/8/8/4K3/R3P3/8 w - - 0 1", 3, 0},     // KRPK beyond 3-men tables
      {"8/8/3k4/8/8/4K3/RP2P3/8 w - - 0 1", 5, 0},    // four men on one side
      {"8/8/3k4/3p4/8/4K3/R7/8 w - - 0 1", 5, 1},     // probed, but no such table here
  };
  for (const auto& c : rgCases) {
    g_uEgtbMaxMen = c.uMaxMen;
    SEARCHER_THREAD_CONTEXT* ctx = ContextAt(c.szFen);
    INT iScore = 0;
    EXPECT_FALSE(ProbeEgtb(ctx, &iScore)) << c.szFen;
    EXPECT_EQ(ctx->sCounters.uEgtbProbes, c.uProbes) << c.szFen;
    EXPECT_EQ(ctx->sCounters.uEgtbHits, 0u) << c.szFen;
  }
}

TEST_F(EgtbTest, RefusesKingOffTheBoard) {
  SEARCHER_THREAD_CONTEXT* ctx = ContextAt("k7/8/1K6/8/8/8/8/2Q5 w - - 0 1");
  ctx->sPosition.cNonPawns[WHITE][0] = ILLEGAL_COORD;
  INT iScore = 0;
  EXPECT_FALSE(ProbeEgtb(ctx, &iScore));
}

// ---------------------------------------------------------------- scores

TEST_F(EgtbTest, KnownScores) {
  const struct {
    const char* szFen;
    INT iScore;
  } rgCases[] = {
      {"k7/8/1K6/8/8/8/8/2Q5 w - - 0 1", 32766},    // Qc8 mates
      {"k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", -32767},   // mated
      {"K7/1q6/1k6/8/8/8/8/8 w - - 0 1", -32767},   // mated, colours exchanged
      {"k7/2Q5/1K6/8/8/8/8/8 b - - 0 1", 0},        // stalemate
      {"8/8/3k4/8/8/4K3/B7/8 w - - 0 1", 0},
      {"8/8/3k4/8/8/4K3/N7/8 b - - 0 1", 0},
      {"8/8/8/4k3/4P3/8/8/4K3 w - - 0 1", 0},       // the defender holds
  };
  for (const auto& c : rgCases) {
    SEARCHER_THREAD_CONTEXT* ctx = ContextAt(c.szFen);
    INT iScore = 12345;
    ASSERT_TRUE(ProbeEgtb(ctx, &iScore)) << c.szFen;
    EXPECT_EQ(iScore, c.iScore) << c.szFen;
    EXPECT_EQ(ctx->sCounters.uEgtbProbes, 1u);
    EXPECT_EQ(ctx->sCounters.uEgtbHits, 1u);
  }
}

// A position's score from its children's: the best reply, one ply further
// from the mate.  A capture down to the bare kings is a draw.
INT ScoreFromChildren(SEARCHER_THREAD_CONTEXT* ctx) {
  POSITION* pos = &ctx->sPosition;
  GenerateMoves(ctx, GENERATE_PLAIN, g_mvNone);
  const ULONG uBegin = ctx->sMoveStack.uBegin[ctx->uPly];
  const ULONG uEnd = ctx->sMoveStack.uEnd[ctx->uPly];
  INT iBest = -32768;
  for (ULONG u = uBegin; u < uEnd; u++) {
    const MOVE mv = ctx->sMoveStack.mvf[u].mv;
    if (!MakeMove(ctx, mv)) continue;
    INT iChild = 0;
    const ULONG uMen = pos->uNonPawnCount[WHITE][0] + pos->uNonPawnCount[BLACK][0] +
                       pos->uPawnCount[WHITE] + pos->uPawnCount[BLACK];
    if (uMen > 2) {
      EXPECT_TRUE(ProbeEgtb(ctx, &iChild)) << "child of a probed position refused";
    }
    UnmakeMove(ctx, mv);
    INT v = -iChild;
    if (v > 0) v -= 1;
    if (v < 0) v += 1;
    iBest = std::max(iBest, v);
  }
  if (iBest == -32768) return InCheck(pos, pos->uToMove) ? -32767 : 0;
  return iBest;
}

// Every 3-men material, each side to move, the strong side white and black.
TEST_F(EgtbTest, ScoresAgreeWithTheChildren) {
  std::mt19937 random(20261226);
  ULONG uChecked = 0;
  for (const char cPiece : {'Q', 'q', 'R', 'r', 'P', 'p', 'B', 'n'}) {
    for (ULONG i = 0; i < 60; i++) {
      const std::string fen = search_test::RandomThreeMenFen(&random, cPiece, i & 1);
      SEARCHER_THREAD_CONTEXT* ctx = search_test::SharedContext();
      POSITION pos{};
      if (!FenToPosition(&pos, fen.c_str())) continue;  // kings touching, side not to move in check
      PrepareSearcherContext(&pos, ctx);
      INT iScore = 0;
      ASSERT_TRUE(ProbeEgtb(ctx, &iScore)) << fen;
      EXPECT_EQ(iScore, ScoreFromChildren(ctx)) << fen;
      uChecked++;
    }
  }
  EXPECT_GT(uChecked, 300u);
}

// Probes from several threads at once give the answers of a lone thread.
TEST_F(EgtbTest, ConcurrentProbesAgree) {
  std::mt19937 random(7);
  std::vector<POSITION> positions;
  std::vector<INT> expected;
  SEARCHER_THREAD_CONTEXT* ctx = search_test::SharedContext();
  while (positions.size() < 120) {
    const std::string fen = search_test::RandomThreeMenFen(&random, "QrPq"[positions.size() % 4], positions.size() & 1);
    POSITION pos{};
    if (!FenToPosition(&pos, fen.c_str())) continue;
    ctx->sPosition = pos;
    INT iScore = 0;
    ASSERT_TRUE(ProbeEgtb(ctx, &iScore)) << fen;
    positions.push_back(pos);
    expected.push_back(iScore);
  }
  // Another table scheme, so that the threads read the files afresh.
  SetPath(TABLES_CP2);
  InitializeEgtb();

  constexpr ULONG THREADS = 4;
  std::vector<SEARCHER_THREAD_CONTEXT*> contexts;
  for (ULONG t = 0; t < THREADS; t++) {
    contexts.push_back(static_cast<SEARCHER_THREAD_CONTEXT*>(SystemAllocateMemory(sizeof(SEARCHER_THREAD_CONTEXT))));
  }
  std::vector<ULONG> mismatches(THREADS, 0);
  std::vector<std::thread> threads;
  for (ULONG t = 0; t < THREADS; t++) {
    threads.emplace_back([&, t] {
      for (ULONG round = 0; round < 3; round++) {
        for (std::size_t i = 0; i < positions.size(); i++) {
          const std::size_t k = (i * (t + 1) + round) % positions.size();
          contexts[t]->sPosition = positions[k];
          INT iScore = 0;
          if (!ProbeEgtb(contexts[t], &iScore) || iScore != expected[k]) mismatches[t]++;
        }
      }
    });
  }
  for (std::thread& th : threads) th.join();
  for (ULONG t = 0; t < THREADS; t++) {
    EXPECT_EQ(mismatches[t], 0u) << "thread " << t;
    EXPECT_EQ(contexts[t]->sCounters.uEgtbHits, 3 * positions.size());
    SystemFreeMemory(contexts[t]);
  }
}

// ---------------------------------------------------------------- component

// An index function reads only the slots of its material, and the swap
// flag mirrors the board top to bottom.
TEST_F(EgtbTest, IndexFunctionReadsItsOwnSlots) {
  const INT rgCounts[10] = {0, 0, 0, 1, 0, /* black */ 0, 0, 0, 0, 0};  // KRK
  const INT k = TablebaseClassLookup(rgCounts);
  ASSERT_GT(k, 0);
  const INT rgSwappedCounts[10] = {0, 0, 0, 0, 0, /* black */ 0, 0, 0, 1, 0};
  EXPECT_EQ(TablebaseClassLookup(rgSwappedCounts), -k);
  const INT rgNone[10] = {0, 0, 0, 2, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(TablebaseClassLookup(rgNone), 0);

  const TABLEBASE_INDEX_FN pfn = TablebaseIndexFunction(k, 0);
  ASSERT_NE(pfn, nullptr);
  INT rgWhite[TABLEBASE_SQUARE_SLOTS] = {};
  INT rgBlack[TABLEBASE_SQUARE_SLOTS] = {};
  rgWhite[TABLEBASE_KING_SLOT] = 4;   // e1
  rgWhite[(4 - 1) * 3] = 0;           // Ra1
  rgBlack[TABLEBASE_KING_SLOT] = 60;  // e8
  const UINT64 uIndex = pfn(rgWhite, rgBlack, TABLEBASE_NO_EP, 0);
  INT rgWhiteNoise[TABLEBASE_SQUARE_SLOTS];
  INT rgBlackNoise[TABLEBASE_SQUARE_SLOTS];
  for (INT i = 0; i < TABLEBASE_SQUARE_SLOTS; i++) rgWhiteNoise[i] = rgBlackNoise[i] = 1000 + i;
  rgWhiteNoise[TABLEBASE_KING_SLOT] = 4;
  rgWhiteNoise[(4 - 1) * 3] = 0;
  rgBlackNoise[TABLEBASE_KING_SLOT] = 60;
  EXPECT_EQ(pfn(rgWhiteNoise, rgBlackNoise, TABLEBASE_NO_EP, 0), uIndex);

  INT rgMirrorWhite[TABLEBASE_SQUARE_SLOTS] = {};
  INT rgMirrorBlack[TABLEBASE_SQUARE_SLOTS] = {};
  rgMirrorWhite[TABLEBASE_KING_SLOT] = 60;
  rgMirrorWhite[(4 - 1) * 3] = 56;
  rgMirrorBlack[TABLEBASE_KING_SLOT] = 4;
  EXPECT_EQ(pfn(rgMirrorWhite, rgMirrorBlack, TABLEBASE_NO_EP, 1), uIndex);

  EXPECT_EQ(TablebaseRead(k + 1000, 0, uIndex), TABLEBASE_UNKNOWN);
  EXPECT_EQ(TablebaseIndexFunction(0, 0), nullptr);
}

// ---------------------------------------------------------------- bad table files

constexpr const char* KQK_MATE_IN_ONE = "k7/8/1K6/8/8/8/8/2Q5 w - - 0 1";
constexpr const char* KRK_MATE_IN_ONE = "k7/8/1K6/8/8/8/8/7R w - - 0 1";

// Folders of table files in a scratch directory: "bad" holds bad KQK and
// KRK tables, "mixed" a bad KQK and a good KRK, "allbad" the five 3-men
// tables, all bad.
class BadTableFiles : public EgtbTest, public ::testing::WithParamInterface<egtb_test::BAD_KIND> {
 protected:
  void SetUp() override {
    EgtbTest::SetUp();
    ASSERT_FALSE(m_dir.Path().empty());
    MakeFolder("bad", {"kqk", "krk"}, {});
    MakeFolder("mixed", {"kqk"}, {"krk"});
    MakeFolder("allbad", {"kbk", "knk", "kpk", "kqk", "krk"}, {});
  }

  std::string Folder(const std::string& name) const { return m_dir / name; }

  // Sets the path up and returns what it printed.
  static std::string Initialize(const std::string& path) {
    SetPath(path);
    testing::internal::CaptureStdout();
    InitializeEgtb();
    return testing::internal::GetCapturedStdout();
  }

  TempDirectory m_dir;

 private:
  void MakeFolder(const std::string& name, const std::vector<std::string>& bad,
                  const std::vector<std::string>& good) {
    egtb_test::MakeTableFolder(m_dir / name, GetParam(), bad, good);
  }
};

std::vector<std::string> SortedLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Each bad file is named once and kept from the library; the good tables
// are used, also a good file of the same name in a later folder.
TEST_P(BadTableFiles, AreSkippedAndTheGoodOnesUsed) {
  const std::string bad = Folder("bad");
  const std::string mixed = Folder("mixed");
  const std::string allbad = Folder("allbad");
  const auto Skip = [](const std::string& folder, const char* szMaterial) {
    return "Skipping unusable endgame tablebase file " + folder + "/" + szMaterial + ".gtb.cp4.";
  };
  const struct {
    std::string path;
    std::vector<std::string> skipped;  // the lines naming bad files
    bool fKqk, fKrk;                   // these tables answer
  } rgCases[] = {
      {bad, {Skip(bad, "kqk"), Skip(bad, "krk")}, false, false},
      {bad + ";" + TABLES_CP4, {Skip(bad, "kqk"), Skip(bad, "krk")}, true, true},
      {bad + "," + bad + ";" + TABLES_CP4, {Skip(bad, "kqk"), Skip(bad, "krk")}, true, true},
      {mixed, {Skip(mixed, "kqk")}, false, true},
      {mixed + ";" + TABLES_CP4, {Skip(mixed, "kqk")}, true, true},
      // With its five tables bad, scheme 4 gives way to scheme 1.
      {allbad + ";" + TABLES_CP1,
       {Skip(allbad, "kbk"), Skip(allbad, "knk"), Skip(allbad, "kpk"), Skip(allbad, "kqk"), Skip(allbad, "krk")},
       true, true},
  };
  for (const auto& c : rgCases) {
    SCOPED_TRACE(c.path);
    std::string out = Initialize(c.path);
    const std::string found = "Found 3-men endgame tablebases.\n\n";
    const bool fAny = c.fKqk || c.fKrk;
    ASSERT_GE(out.size(), fAny ? found.size() : 0);
    if (fAny) {
      EXPECT_EQ(out.substr(out.size() - found.size()), found);
      out.erase(out.size() - found.size());
    }
    std::vector<std::string> expected = c.skipped;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(SortedLines(out), expected);
    EXPECT_EQ(g_uEgtbMaxMen, fAny ? 3u : 0u);

    for (const auto& [szFen, fAnswers] : {std::pair{KQK_MATE_IN_ONE, c.fKqk}, std::pair{KRK_MATE_IN_ONE, c.fKrk}}) {
      INT iScore = 0;
      EXPECT_EQ(ProbeEgtb(ContextAt(szFen), &iScore), fAnswers ? 1u : 0u) << szFen;
      if (fAnswers) {
        EXPECT_EQ(iScore, 32766) << szFen;
      }
    }
  }
}

// The library gets a private folder of links to the good files when a bad
// one would be found first; it goes with the next set-up and at clean-up.
TEST_P(BadTableFiles, PrivateFolderIsRemoved) {
  TempDirectory tmp;
  TmpdirOverride tmpdir(tmp.Path().string());
  const auto Entries = [&] {
    return std::distance(std::filesystem::directory_iterator(tmp.Path()), std::filesystem::directory_iterator());
  };

  Initialize(Folder("bad") + ";" + TABLES_CP4);
  EXPECT_EQ(Entries(), 1);
  Initialize(TABLES_CP4);
  EXPECT_EQ(Entries(), 0);
  Initialize(Folder("mixed"));
  EXPECT_EQ(Entries(), 1);
  CleanupEgtb();
  EXPECT_EQ(Entries(), 0);
  EXPECT_EQ(g_uEgtbMaxMen, 0u);
  INT iScore = 0;
  EXPECT_FALSE(ProbeEgtb(ContextAt(KRK_MATE_IN_ONE), &iScore));
}

// Without a private folder the good files cannot be kept apart from the bad
// one: no tables are used, and the line says why.
TEST_P(BadTableFiles, NoPrivateFolderNoTables) {
  TmpdirOverride tmpdir(m_dir / "missing");
  const std::string out = Initialize(Folder("bad") + ";" + TABLES_CP4);
  EXPECT_NE(out.find("No endgame tablebases used: no private folder for the good files could be made.\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("Found"), std::string::npos) << out;
  EXPECT_EQ(g_uEgtbMaxMen, 0u);
  INT iScore = 0;
  EXPECT_FALSE(ProbeEgtb(ContextAt(KQK_MATE_IN_ONE), &iScore));
}

INSTANTIATE_TEST_SUITE_P(Kinds, BadTableFiles, ::testing::ValuesIn(egtb_test::g_BadKinds),
                         [](const auto& info) { return std::string(info.param.szName); });

}  // namespace
