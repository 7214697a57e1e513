/*
 * Checks the semaphores that the platform layer hands out as slot numbers from a table of eight. A
 * semaphore is created signalled and holds at most one signal. The table is shared by the whole
 * process and one test expects the slots 0 to 7 in order, so a test must delete what it creates.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/posix.h"

namespace {

using namespace std::chrono_literals;

// Waits up to five seconds for the flag.
bool WaitFor(const std::atomic<bool>& f) {
  for (int i = 0; i < 500 && !f.load(); i++) std::this_thread::sleep_for(10ms);
  // The flag is read once more so that a change during the last sleep still counts.
  return f.load();
}

TEST(SemaphoreTest, IsBinary) {
  INT iSlot = SystemCreateSemaphore();
  ASSERT_GE(iSlot, 0);

  // This also uses up the initial signal, so that the releases below start from an unsignalled
  // semaphore.
  SystemObtainSemaphoreResource(iSlot);  // created signalled: returns at once

  // Two releases signal it once: one obtain takes it, the next must wait.
  SystemReleaseSemaphoreResource(iSlot);
  SystemReleaseSemaphoreResource(iSlot);
  SystemObtainSemaphoreResource(iSlot);

  std::atomic<bool> fObtained{false};
  std::thread waiter([&] {
    SystemObtainSemaphoreResource(iSlot);
    fObtained = true;
  });
  // If two releases had been counted as two, the waiter would get through during this pause.
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(fObtained.load()) << "a second obtain got a semaphore released only once";

  SystemReleaseSemaphoreResource(iSlot);
  EXPECT_TRUE(WaitFor(fObtained)) << "a release did not wake the waiter";
  // The waiter must be out of the semaphore before its slot is deleted.
  waiter.join();
  EXPECT_EQ(SystemDeleteSemaphore(iSlot), 1u);
}

TEST(SemaphoreTest, TableHoldsEightAndDeleteFreesASlot) {
  std::vector<INT> slots;
  for (int i = 0; i < 8; i++) slots.push_back(SystemCreateSemaphore());
  EXPECT_EQ(slots, (std::vector<INT>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(SystemCreateSemaphore(), -1) << "ninth semaphore";

  EXPECT_EQ(SystemDeleteSemaphore(5), 1u);
  EXPECT_EQ(SystemDeleteSemaphore(5), 0u) << "second delete of the same slot";
  EXPECT_EQ(SystemCreateSemaphore(), 5);  // the lowest free slot
  EXPECT_EQ(SystemCreateSemaphore(), -1);

  // Slot 5 was deleted and created again, so the list once more names eight live slots.
  for (INT iSlot : slots) EXPECT_EQ(SystemDeleteSemaphore(iSlot), 1u);
}

TEST(SemaphoreTest, InvalidSlotsDoNothing) {
  // Creating and deleting gives a slot number that is within the table but empty.
  INT iEmpty = SystemCreateSemaphore();
  ASSERT_GE(iEmpty, 0);
  ASSERT_EQ(SystemDeleteSemaphore(iEmpty), 1u);

  for (INT iSlot : {-1, -2, 8, 100, iEmpty}) {
    SCOPED_TRACE(iSlot);
    SystemReleaseSemaphoreResource(iSlot);
    SystemObtainSemaphoreResource(iSlot);  // must return, not wait
    // A release that had wrongly left a signal could satisfy one obtain, but not a second.
    SystemObtainSemaphoreResource(iSlot);
    EXPECT_EQ(SystemDeleteSemaphore(iSlot), 0u);
  }
}

}  // namespace
