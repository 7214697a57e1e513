/*
 * Checks that a new thread starts its work only after its creator has recorded it and stored its
 * id. The threads run ProbeThread, which notes what it sees in a START_PROBE shared with the test;
 * the test waits for fDone before it reads the notes. g_SystemLock guards g_ThreadList and also
 * serves to hold a new thread back.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#include "platform/posix_internal.h"

namespace {

using namespace std::chrono_literals;

// The threads are detached and cannot be joined, so the probe must stay alive until fDone is set.
// The plain fields are written before that atomic store, which makes them readable once it is
// seen.
struct START_PROBE {
  ULONG uThreadId = 0;              // the caller's variable
  std::atomic<bool> fRan{false};
  std::atomic<bool> fDone{false};
  ULONG uIdSeen = 0;                // uThreadId as the thread saw it
  bool fRecorded = false;           // found in g_ThreadList with that id
  std::size_t uStackSize = 0;
  int iDetachState = -1;
};

ULONG ProbeThread(void* pArgument) {
  START_PROBE* pProbe = static_cast<START_PROBE*>(pArgument);
  // Set before the lock is taken below. Otherwise a thread that started too early would block
  // there and look as if it had not run.
  pProbe->fRan = true;
  pProbe->uIdSeen = pProbe->uThreadId;
  {
    // The list may change while other threads are being created, so it is walked under the lock.
    std::lock_guard<std::recursive_mutex> lock(g_SystemLock);
    for (LIST_ENTRY* p = g_ThreadList.Flink; p != &g_ThreadList; p = p->Flink) {
      THREAD_ENTRY* pThread = reinterpret_cast<THREAD_ENTRY*>(p);
      // The argument is the probe's own address, which tells this thread's entry from those of
      // others running the same function.
      if (pThread->pArgument == pProbe && pThread->uThreadIdCopy == pProbe->uIdSeen &&
          pThread->uThreadId == pProbe->uIdSeen && pThread->pfnEntry == &ProbeThread) {
        pProbe->fRecorded = true;
      }
    }
  }
  pthread_attr_t attr;
  // Asks for the attributes of the running thread. If this fails, the fields keep 0 and -1 and the
  // test's checks on them fail.
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    pthread_attr_getstacksize(&attr, &pProbe->uStackSize);
    pthread_attr_getdetachstate(&attr, &pProbe->iDetachState);
    pthread_attr_destroy(&attr);
  }
  // Has to be the last access to the probe: after it the test may return and the probe is gone.
  pProbe->fDone = true;
  return 0;
}

bool WaitFor(const std::atomic<bool>& f) {
  for (int i = 0; i < 500 && !f.load(); i++) std::this_thread::sleep_for(10ms);
  return f.load();
}

TEST(ThreadTest, StartsOnlyAfterItIsRecorded) {
  START_PROBE probe;
  {
    // Holding the (recursive) global lock across the creation stands for a
    // slow creator: the new thread must not start its work meanwhile.
    std::lock_guard<std::recursive_mutex> lock(g_SystemLock);
    ASSERT_EQ(SystemCreateThread(&ProbeThread, &probe, &probe.uThreadId), 1u);
    // Gives a thread that ignores the lock time to set fRan.
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(probe.fRan.load()) << "thread ran before its creator left the global lock";
  }
  ASSERT_TRUE(WaitFor(probe.fDone));
  EXPECT_NE(probe.uThreadId, 0u);
  EXPECT_EQ(probe.uIdSeen, probe.uThreadId) << "id not stored before the thread started";
  EXPECT_TRUE(probe.fRecorded) << "thread not in g_ThreadList when it started";
  // The bound is 1048576 bytes, one mebibyte.
  EXPECT_GE(probe.uStackSize, 1u << 20);
  EXPECT_EQ(probe.iDetachState, PTHREAD_CREATE_DETACHED);
}

TEST(ThreadTest, EveryThreadGetsItsOwnId) {
  constexpr int kThreads = 6;
  START_PROBE probes[kThreads];
  std::set<ULONG> ids;
  for (START_PROBE& probe : probes) {
    ASSERT_EQ(SystemCreateThread(&ProbeThread, &probe, &probe.uThreadId), 1u);
    // The id is read right after the creation call, so it must be stored by the time that call
    // returns.
    ids.insert(probe.uThreadId);
  }
  // Waiting for each probe also keeps the array alive until its threads are done with it.
  for (START_PROBE& probe : probes) {
    ASSERT_TRUE(WaitFor(probe.fDone));
    EXPECT_TRUE(probe.fRecorded);
  }
  // The set drops duplicates, so two threads sharing an id would leave fewer than six entries.
  EXPECT_EQ(ids.size(), static_cast<std::size_t>(kThreads));
  EXPECT_EQ(ids.count(0), 0u);
}

TEST(ThreadTest, ShortSleepLastsAboutATenthOfASecond) {
  auto tStart = std::chrono::steady_clock::now();
  SystemShortSleep();
  auto elapsed = std::chrono::steady_clock::now() - tStart;
  // The lower bound is strict, while the upper one leaves ample room for a busy machine.
  EXPECT_GE(elapsed, 100ms);
  EXPECT_LT(elapsed, 2s);
}

}  // namespace
