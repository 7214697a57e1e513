// The helper-thread pool: start-up with one and with several threads, the
// end on the exit flag and at clean-up, and the busy statistics.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>

#include "parallel_fixture.h"

namespace parallel_test {
namespace {

// Counts substring hits, restarting one character after each. The callers pass the text with its
// newline, so a line cut short does not match.
int CountLines(const std::string& sOutput, const std::string& sLine) {
  int n = 0;
  for (std::size_t u = sOutput.find(sLine); u != std::string::npos; u = sOutput.find(sLine, u + 1)) n++;
  return n;
}

// Must run before CleanupHelperThreads, which resets the count to zero: with no helpers the loop
// is skipped and the answer is true.
bool AllHelpersEnded() {
  for (ULONG u = 0; u < g_uNumHelperThreads; u++) {
    if (std::atomic_ref<FLAG>(g_pHelperThreads[u].fEnded).load(std::memory_order_acquire) == 0) return false;
  }
  return true;
}

// The option counts the searching thread itself, so 1 leaves an empty pool with a null array,
// which the clear and print calls below must cope with.
TEST_F(ParallelTest, OneSearcherThreadStartsNoHelper) {
  g_Options.uSearcherThreads = 1;
  EXPECT_EQ(InitializeParallelSearch(), 0u);
  EXPECT_EQ(g_uNumHelperThreads, 0u);
  EXPECT_EQ(g_pHelperThreads, nullptr);
  EXPECT_EQ(g_uNumIdleHelpers.load(), 0u);
  ClearHelperCounters();
  testing::internal::CaptureStdout();
  PrintHelperBusy();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(CleanupHelperThreads(), 1u);
}

TEST_F(ParallelTest, HelpersWaitForWorkAndEndOnTheExitFlag) {
  StartHelpers(4);
  ASSERT_EQ(g_uNumHelperThreads, 3u);
  EXPECT_EQ(g_uNumIdleHelpers.load(), 3u);
  // A set drops duplicates, so three entries at the end mean three distinct thread ids.
  std::set<ULONG> ids;
  for (ULONG u = 0; u < g_uNumHelperThreads; u++) {
    EXPECT_EQ(std::atomic_ref<INT>(g_pHelperThreads[u].iSplitIndex).load(), HELPER_IDLE);
    EXPECT_NE(g_pHelperThreads[u].uThreadId, 0u);
    ids.insert(g_pHelperThreads[u].uThreadId);
  }
  EXPECT_EQ(ids.size(), 3u);

  // They keep polling until the exit flag, then each ends on its own.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(AllHelpersEnded());
  // Capturing starts before the flag is raised, or a termination line could slip out uncounted.
  testing::internal::CaptureStdout();
  g_fExit.store(1);
  // Waits at most 500 times 10 ms, about five seconds, so helpers that ignore the flag fail the
  // next check.
  for (int i = 0; i < 500 && !AllHelpersEnded(); i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(AllHelpersEnded());
  EXPECT_EQ(CleanupHelperThreads(), 1u);
  g_fExit.store(0);
  EXPECT_EQ(CountLines(testing::internal::GetCapturedStdout(), "HELPER THREAD: thread terminating.\n"), 3);
  EXPECT_EQ(g_uNumHelperThreads, 0u);
  EXPECT_EQ(g_pHelperThreads, nullptr);
  EXPECT_EQ(g_uNumIdleHelpers.load(), 0u);
}

TEST_F(ParallelTest, CleanupEndsEveryHelperBeforeFreeingThem) {
  for (int i = 0; i < 10; i++) {
    testing::internal::CaptureStdout();
    StartHelpers(8);
    // Eight searcher threads mean seven helpers. The exit flag is not raised here, so the clean-up
    // itself has to end them, and their lines must be out by the time it returns.
    EXPECT_EQ(CleanupHelperThreads(), 1u);
    EXPECT_EQ(CountLines(testing::internal::GetCapturedStdout(), "HELPER THREAD: thread terminating.\n"), 7);
  }
}

TEST_F(ParallelTest, BusyStatisticsCountTheHelpersWork) {
  StartHelpers(2);
  Prepare("2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1");
  ClearHelperCounters();
  g_iHelperDelayMs = 1;
  SearchRoot(3);
  g_iHelperDelayMs = 0;
  // Without a split the helper would have had no work, and the busy checks below would prove
  // nothing.
  ASSERT_GT(ctx_->sCounters.uSplitCount, 0u);
  // The helper counts its busy time after it has left the last split point.
  for (int i = 0; i < 500 && g_uNumIdleHelpers.load() != 1; i++) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_GT(std::atomic_ref<UINT64>(g_pHelperThreads[0].uBusyCycles).load(), 0u);

  testing::internal::CaptureStdout();
  PrintHelperBusy();
  const std::string sBusy = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(sBusy.starts_with("Helper thread 0: ")) << sBusy;
  EXPECT_TRUE(sBusy.ends_with(" percent busy.\n")) << sBusy;
  EXPECT_NE(sBusy, "Helper thread 0:  0.00 percent busy.\n");

  ClearHelperCounters();
  // Only the busy counter is checked, because a waiting helper may add idle cycles again right
  // after the clear.
  EXPECT_EQ(std::atomic_ref<UINT64>(g_pHelperThreads[0].uBusyCycles).load(), 0u);
}

TEST_F(ParallelTest, ClearedStatisticsPrintAsNotBusy) {
  StartHelpers(3);
  // Keep the helpers from adding idle time between the clear and the print.
  AcquireSpinLock(&g_SplitLock);
  // With both counters at zero their sum is zero too, so the print must give 0.00 without dividing
  // by that sum.
  for (ULONG u = 0; u < g_uNumHelperThreads; u++) {
    std::atomic_ref<UINT64>(g_pHelperThreads[u].uIdleCycles).store(0);
    std::atomic_ref<UINT64>(g_pHelperThreads[u].uBusyCycles).store(0);
  }
  testing::internal::CaptureStdout();
  PrintHelperBusy();
  ReleaseSpinLock(&g_SplitLock);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Helper thread 0:  0.00 percent busy.\nHelper thread 1:  0.00 percent busy.\n");
}

}  // namespace
}  // namespace parallel_test
