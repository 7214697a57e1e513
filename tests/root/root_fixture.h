// Shared set-up of the root tests: options as the engine starts with them,
// the game from a FEN, and the printed output of a call.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "board/options.h"
#include "game/gamelist.h"
#include "root/frontend_hooks.h"
#include "search/movetimer.h"

namespace root_test {

inline void SetDefaultRootOptions() {
  std::memset(&g_Options, 0, sizeof(g_Options));
  g_Options.ComputerTimeRemainingSec = 600;
  g_Options.OpponentTimeRemainingSec = 600;
  g_Options.SearchDepthLimit = 63;
  g_Options.eClockMode = CLOCK_DISABLED;
  g_Options.ePlayMode = MODE_FORCE;
  g_RootHooks = ROOT_FRONTEND_HOOKS{};
  std::atomic_ref<ULONG>(g_MoveTimer.bvFlags).store(0);
}

inline ULONG TimerFlags() { return std::atomic_ref<ULONG>(g_MoveTimer.bvFlags).load(); }

// What fn printed on standard output, as lines.
inline std::vector<std::string> PrintedLines(const std::function<void()>& fn) {
  ::testing::internal::CaptureStdout();
  fn();
  std::istringstream in(::testing::internal::GetCapturedStdout());
  std::vector<std::string> v;
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

inline bool HasLine(const std::vector<std::string>& v, const std::string& s) {
  for (const std::string& l : v) {
    if (l == s) return true;
  }
  return false;
}

inline bool HasLineStartingWith(const std::vector<std::string>& v, const std::string& s) {
  for (const std::string& l : v) {
    if (l.compare(0, s.size(), s) == 0) return true;
  }
  return false;
}

class RootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDefaultRootOptions();
    ASSERT_TRUE(ResetGameToStart());
  }
  void TearDown() override { SetDefaultRootOptions(); }
};

}  // namespace root_test
