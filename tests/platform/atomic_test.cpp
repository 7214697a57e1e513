/*
 * Checks the atomic helpers and the spin lock built for sharing plain ULONG words between threads.
 * Single-threaded tests first fix the return values: the old word for a compare-and-swap, the new
 * one for an increment, and the number of failed tries for taking the lock. Threaded tests then
 * hammer one shared word and verify the totals after joining, when plain reads are race-free. A
 * lock word is 0 when free and 1 when held.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/posix.h"

namespace {

// The new value comes before the comparand, the same order as in the call. Swapping the two would
// still compile, as both are ULONG.
struct CasCase {
  ULONG uWord, uNew, uComparand;
  ULONG uReturned, uWordAfter;
};

TEST(CompareAndSwapTest, ReturnsOldValueAndSwapsOnlyOnMatch) {
  const CasCase kCases[] = {
      {5, 9, 4, 5, 5},                    // mismatch: untouched
      {5, 9, 5, 5, 9},                    // match: swapped
      {0, 1, 0, 0, 1},                    // the spin-lock take
      {1, 1, 0, 1, 1},                    // ... on a held lock
      {0xFFFFFFFFu, 7, 0xFFFFFFFFu, 0xFFFFFFFFu, 7},
  };
  for (const CasCase& c : kCases) {
    ULONG uWord = c.uWord;
    EXPECT_EQ(CompareAndSwap(&uWord, c.uNew, c.uComparand), c.uReturned);
    EXPECT_EQ(uWord, c.uWordAfter);
  }
}

TEST(AtomicIncrementTest, ReturnsNewValue) {
  ULONG uWord = 0;
  EXPECT_EQ(AtomicIncrement(&uWord), 1u);
  EXPECT_EQ(uWord, 1u);
  // The largest 32-bit value wraps round to 0, so a result of 0 does not mean that nothing was
  // added.
  uWord = 0xFFFFFFFFu;
  EXPECT_EQ(AtomicIncrement(&uWord), 0u);
}

// Each increment must hand out a distinct value: the game-move pool claims
// slots this way.
TEST(AtomicIncrementTest, ConcurrentIncrementsClaimDistinctValues) {
  constexpr int kThreads = 8;
  constexpr int kPerThread = 20000;
  ULONG uWord = 0;
  // Each thread fills its own inner vector and the outer one is never resized, so recording needs
  // no lock that might hide a race.
  std::vector<std::vector<ULONG>> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; t++) {
    threads.emplace_back([&, t] {
      seen[t].reserve(kPerThread);
      for (int i = 0; i < kPerThread; i++) seen[t].push_back(AtomicIncrement(&uWord));
    });
  }
  for (auto& th : threads) th.join();

  std::vector<ULONG> all;
  for (auto& v : seen) all.insert(all.end(), v.begin(), v.end());
  std::sort(all.begin(), all.end());
  ASSERT_EQ(all.size(), static_cast<std::size_t>(kThreads * kPerThread));
  for (std::size_t i = 0; i < all.size(); i++) {
    // Counting starts at 0 and returns the new value, so the sorted list must be exactly 1 to
    // 160000.
    ASSERT_EQ(all[i], i + 1) << "value handed out twice or skipped";
  }
  EXPECT_EQ(uWord, static_cast<ULONG>(kThreads * kPerThread));
}

TEST(SpinLockTest, FreeLockIsTakenAtOnceAndReleased) {
  ULONG uLock = 0;
  EXPECT_EQ(AcquireSpinLock(&uLock), 0u);
  EXPECT_EQ(uLock, 1u);
  ReleaseSpinLock(&uLock);
  EXPECT_EQ(uLock, 0u);
}

TEST(SpinLockTest, WaitsForHolderAndCountsFailedTries) {
  ULONG uLock = 0;
  ASSERT_EQ(AcquireSpinLock(&uLock), 0u);
  // Atomic because it is read while the waiter is still running; uFailedTries is plain and is read
  // only after the join.
  std::atomic<bool> fTaken{false};
  ULONG uFailedTries = 0;
  std::thread waiter([&] {
    uFailedTries = AcquireSpinLock(&uLock);
    fTaken = true;
    ReleaseSpinLock(&uLock);
  });
  // Gives the waiter time to start and fail at least once, which the count of failed tries below
  // depends on.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(fTaken.load()) << "lock taken while held";
  ReleaseSpinLock(&uLock);
  waiter.join();
  EXPECT_TRUE(fTaken.load());
  EXPECT_GT(uFailedTries, 0u);
  EXPECT_EQ(uLock, 0u);
}

// The lock must make a plain read-modify-write exclusive and publish it to
// the next holder.
TEST(SpinLockTest, GuardsPlainCounterAcrossThreads) {
  constexpr int kThreads = 8;
  constexpr int kPerThread = 50000;
  ULONG uLock = 0;
  UINT64 uCounter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; t++) {
    threads.emplace_back([&] {
      for (int i = 0; i < kPerThread; i++) {
        AcquireSpinLock(&uLock);
        // Deliberately not atomic: if two threads got in together, one addition would be lost and
        // the total would fall short of 400000.
        uCounter = uCounter + 1;
        ReleaseSpinLock(&uLock);
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(uCounter, static_cast<UINT64>(kThreads) * kPerThread);
  EXPECT_EQ(uLock, 0u);
}

}  // namespace
