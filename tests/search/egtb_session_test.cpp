// The engine binary with bad table files in its tablebase path, given on the
// command line or set at run time: it names each bad file once, searches
// KQK and KRK to a legal move, and ends normally; and however it ends, it
// leaves no private folder in the temporary directory.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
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

// ---------------------------------------------------------------- the private folder

const BAD_KIND& KindNamed(const char* szName) {
  for (const BAD_KIND& k : egtb_test::g_BadKinds) {
    if (std::strcmp(k.szName, szName) == 0) return k;
  }
  return egtb_test::g_BadKinds[0];
}

// The engines' folders in the temporary directory.
std::vector<std::string> EngineFolders(const std::filesystem::path& tmp) {
  std::vector<std::string> names = egtb_test::EntryNames(tmp);
  names.erase(std::remove_if(names.begin(), names.end(),
                             [](const std::string& n) { return !StartsWith(n, "vantrel-egtb-"); }),
              names.end());
  return names;
}

// A folder of bad tables before the good ones, so that the engine needs a
// private folder of links, in a temporary directory of the test's own.
class PrivateFolderSession : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(m_tables.Path().empty());
    ASSERT_FALSE(m_tmp.Path().empty());
    egtb_test::MakeTableFolder(m_tables / "bad", KindNamed("Fifo"), {"kqk"}, {});
    egtb_test::MakeTableFolder(m_tables / "damaged", KindNamed("GarbledHeader"), {"krk"}, {});
  }

  std::vector<std::string> Args(std::vector<std::string> more) const {
    std::vector<std::string> args = {"--egtbpath",
                                     m_tables / "bad" + "," + m_tables / "damaged" + "," + egtb_test::TABLES_CP4};
    if (std::find(more.begin(), more.end(), "--logfile") == more.end()) more.insert(more.begin(), {"--logfile", "-"});
    args.insert(args.begin(), more.begin(), more.end());
    return args;
  }

  std::string OwnFolderPrefix(const EngineSession& e) const {
    return "vantrel-egtb-" + std::to_string(e.Pid()) + "-";
  }

  TempDirectory m_tables;
  TempDirectory m_tmp;
  egtb_test::TmpdirOverride m_tmpdir{m_tmp.Path().string()};
};

struct WAY_OUT {
  const char* szName;
  std::vector<std::string> args;
  bool fInteractive;                 // waits for the engine to be up, then ends it with fnEnd
  void (*pfnEnd)(EngineSession* e);
  int iStatus;                       // as WaitForExit gives it
};

TEST_F(PrivateFolderSession, NoneIsLeftBehindOnAnyWayOut) {
  const WAY_OUT rgWays[] = {
      {"batch run", {"--batch", "--command", "sd 1"}, false, nullptr, 255},
      // The log file is opened after the tables are set up.
      {"panic", {"--logfile", "/nonexistent/folder/vantrel.log"}, false, nullptr, 255},
      {"quit", {}, true, [](EngineSession* e) { e->Send("quit"); }, 0},
      {"end of input", {}, true, [](EngineSession* e) { e->CloseInput(); }, 0},
      {"SIGTERM", {}, true, [](EngineSession* e) { e->Kill(SIGTERM); }, 128 + SIGTERM},
      {"SIGHUP", {}, true, [](EngineSession* e) { e->Kill(SIGHUP); }, 128 + SIGHUP},
  };
  for (const WAY_OUT& w : rgWays) {
    SCOPED_TRACE(w.szName);
    EngineSession e(Args(w.args));
    ASSERT_TRUE(e.Started());
    std::vector<std::string> lines;
    if (w.fInteractive) {
      lines = e.Sync();
      ASSERT_TRUE(e.matched());
      const std::vector<std::string> folders = EngineFolders(m_tmp.Path());
      ASSERT_EQ(folders.size(), 1u);
      EXPECT_TRUE(StartsWith(folders[0], OwnFolderPrefix(e))) << folders[0];
      w.pfnEnd(&e);
    }
    std::vector<std::string> rest;
    EXPECT_EQ(e.WaitForExit(&rest), w.iStatus);
    lines.insert(lines.end(), rest.begin(), rest.end());
    EXPECT_EQ(CountLines(lines, "Found 3-men endgame tablebases."), 1);
    EXPECT_EQ(EngineFolders(m_tmp.Path()), std::vector<std::string>{});
  }
}

// An engine killed outright leaves its folder; the next one to set its
// tables up clears it away, and nothing else.
TEST_F(PrivateFolderSession, ALaterStartClearsAKilledEnginesFolder) {
  const std::string live = "vantrel-egtb-" + std::to_string(getpid()) + "-aB3xYz";
  const std::string other = "vantrel-egtb-notes";
  for (const std::string& name : {live, other}) {
    std::filesystem::create_directory(m_tmp.Path() / name);
    std::filesystem::create_symlink(std::string(egtb_test::TABLES_CP4) + "/kqk.gtb.cp4",
                                    m_tmp.Path() / name / "kqk.gtb.cp4");
  }

  std::string killed;
  {
    EngineSession e(Args({}));
    ASSERT_TRUE(e.Started());
    e.Sync();
    ASSERT_TRUE(e.matched());
    for (const std::string& name : EngineFolders(m_tmp.Path())) {
      if (StartsWith(name, OwnFolderPrefix(e))) killed = name;
    }
    ASSERT_FALSE(killed.empty());
    e.Kill(SIGKILL);
    EXPECT_EQ(e.WaitForExit(), 128 + SIGKILL);
  }
  std::vector<std::string> expected = {killed, live, other};
  std::sort(expected.begin(), expected.end());
  ASSERT_EQ(EngineFolders(m_tmp.Path()), expected);

  EngineSession e(Args({}));
  ASSERT_TRUE(e.Started());
  e.Sync();
  ASSERT_TRUE(e.matched());
  std::vector<std::string> now = EngineFolders(m_tmp.Path());
  EXPECT_EQ(std::count(now.begin(), now.end(), killed), 0);
  EXPECT_EQ(std::count_if(now.begin(), now.end(), [&](const std::string& n) { return StartsWith(n, OwnFolderPrefix(e)); }),
            1);
  e.Send("quit");
  EXPECT_EQ(e.WaitForExit(), 0);
  expected = {live, other};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(EngineFolders(m_tmp.Path()), expected);
  for (const std::string& name : {live, other}) {
    EXPECT_EQ(egtb_test::EntryNames(m_tmp.Path() / name), std::vector<std::string>{"kqk.gtb.cp4"}) << name;
  }
}

}  // namespace
