// An engine set up in-process, without a log, whose input lines go through
// the input queue and the dispatcher exactly as the idle main loop hands
// them over; what a line prints is captured.
#pragma once

#include <atomic>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "board/options.h"
#include "frontend/input.h"
#include "frontend/mainloop.h"
#include "frontend/startup.h"
#include "game/gamelist.h"
#include "platform/posix.h"
#include "search/movetimer.h"

namespace engine_test {

inline std::vector<std::string> Lines(const std::string& s) {
  std::vector<std::string> v;
  std::istringstream in(s);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

class EngineTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(SystemDependentInitialization());
    char szProg[] = "vantrel", szLog[] = "--logfile", szNone[] = "-";
    char* argv[] = {szProg, szLog, szNone, nullptr};
    InitializeEngine(3, argv);
    _InitInputSystemCommonCode();
  }
  void SetUp() override {
    while (char* sz = DequeueInputLine()) SystemFreeMemory(sz);
    g_Options.PostLines = 0;
    g_Options.Xboard = 0;
    g_Options.StatusLine = 0;
    g_Options.ePlayMode = MODE_FORCE;
    std::atomic_ref<ULONG>(g_MoveTimer.bvFlags).store(0);
    ASSERT_TRUE(ResetGameToStart());
  }
  // Runs one input line (it may hold several pieces cut at ';': each runs).
  static std::string Run(const std::string& line) {
    QueueInputLine(line.c_str());
    ::testing::internal::CaptureStdout();
    while (NumberOfPendingInputEvents() != 0) ParseUserInput(FALSE);
    return ::testing::internal::GetCapturedStdout();
  }
};

}  // namespace engine_test
