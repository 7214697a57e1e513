// The engine binary with bad table files in its tablebase path, given on the
// command line or set at run time: it names each bad file once, searches
// KQK and KRK to a legal move, and ends normally.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "bad_tables.h"
#include "board/movetext.h"
#include "frontend/session_driver.h"
#include "search_fixture.h"

namespace {

using egtb_test::BAD_KIND;
using session_test::EngineSession;
using session_test::IsMoveLine;
using session_test::StartsWith;

int CountLines(const std::vector<std::string>& lines, const std::string& text) {
  int n = 0;
  for (const std::string& s : lines) n += (s == text) ? 1 : 0;
  return n;
}

// The kind of bad file; the bad folder alone or before the good tables; the
// path on the command line or by "set EGTBPath".
class BadTablesSession : public ::testing::TestWithParam<std::tuple<BAD_KIND, bool, bool>> {};

TEST_P(BadTablesSession, SearchesToALegalMoveAndExits) {
  const auto& [kind, fGoodAfter, fSetAtRunTime] = GetParam();
  TempDirectory dir;
  const std::string bad = dir / "bad";
  egtb_test::MakeTableFolder(bad, kind, {"kqk", "krk"}, {});
  // A typed line takes ';' as a command separator, so the list uses ','.
  const std::string path = fGoodAfter ? bad + (fSetAtRunTime ? "," : ";") + egtb_test::TABLES_CP4 : bad;

  EngineSession e(fSetAtRunTime ? std::vector<std::string>{"--logfile", "-", "--egtbpath", "-"}
                                : std::vector<std::string>{"--logfile", "-", "--egtbpath", path});
  ASSERT_TRUE(e.Started());
  e.Send("xboard");
  e.Send("protover 2");
  if (fSetAtRunTime) e.Send("set EGTBPath " + path);
  std::vector<std::string> lines = e.Sync();
  ASSERT_TRUE(e.matched());

  for (const char* szFen : {"8/8/8/2k5/8/8/8/3QK3 w - - 0 1", "8/8/8/4k3/8/8/8/R3K3 b - - 0 1"}) {
    SCOPED_TRACE(szFen);
    e.Send(std::string("setboard ") + szFen);
    e.Send("sd 4");
    e.Send("go");
    std::vector<std::string> more = e.WaitFor(IsMoveLine, 60000);
    ASSERT_TRUE(e.matched());
    lines.insert(lines.end(), more.begin(), more.end());
    const std::string move = more.back().substr(5);
    SEARCHER_THREAD_CONTEXT* ctx = search_test::ContextAt(szFen);
    const MOVE mv = CoordinateToMove(move.c_str(), &ctx->sPosition);
    EXPECT_TRUE(MakeMatchingLegalMove(ctx, mv)) << move;
  }
  e.Send("quit");
  std::vector<std::string> rest;
  EXPECT_EQ(e.WaitForExit(&rest), 0);
  lines.insert(lines.end(), rest.begin(), rest.end());

  for (const char* szMaterial : {"kqk", "krk"}) {
    EXPECT_EQ(CountLines(lines, "Skipping unusable endgame tablebase file " + bad + "/" + szMaterial + ".gtb.cp4."), 1)
        << szMaterial;
  }
  EXPECT_EQ(CountLines(lines, "Found 3-men endgame tablebases."), fGoodAfter ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, BadTablesSession,
                         ::testing::Combine(::testing::ValuesIn(egtb_test::g_BadKinds), ::testing::Bool(),
                                            ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).szName) +
                                  (std::get<1>(info.param) ? "BeforeGoodTables" : "Alone") +
                                  (std::get<2>(info.param) ? "SetAtRunTime" : "OnTheCommandLine");
                         });

}  // namespace
