// The lock between writers of one file: a second locker waits, the lock
// file that a lock made goes with it, one that was there stays, and nothing
// that is no regular file is ever opened as the lock file.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/child_process.h"
#include "platform/lock_waiters.h"
#include "platform/posix.h"
#include "platform/special_files.h"

namespace {

std::vector<std::string> Names(const TempDirectory& dir) {
  std::vector<std::string> v;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path())) v.push_back(e.path().filename().string());
  std::sort(v.begin(), v.end());
  return v;
}

// True when someone holds the lock of the file that has the name now.
bool IsLocked(const std::string& sLock) {
  const int fd = open(sLock.c_str(), O_RDONLY);
  if (fd < 0) return false;
  const bool fLocked = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return fLocked;
}

TEST(LockTest, SecondLockerWaitsAndThenHoldsTheLockOfTheNameNotOfTheRemovedFile) {
  TempDirectory dir;
  const std::string sBook = dir / "book.bin";
  const std::string sLock = sBook + ".lock";
  SYSTEM_FILE_LOCK sFirst;
  ASSERT_TRUE(SystemLockFile(sBook.c_str(), &sFirst));
  EXPECT_EQ(Names(dir), std::vector<std::string>{"book.bin.lock"});
  EXPECT_TRUE(IsLocked(sLock));

  // The second waits on the file that the first made; the first removes it
  // on release, so the second has to lock a new file of that name.
  std::atomic<bool> fSecondHolds{false};
  SYSTEM_FILE_LOCK sSecond;
  std::thread t([&] {
    EXPECT_TRUE(SystemLockFile(sBook.c_str(), &sSecond));
    fSecondHolds = true;
  });
  ASSERT_TRUE(lock_waiters::WaitForWaiters(sLock, 1)) << "the second locker never waited";
  EXPECT_FALSE(fSecondHolds.load());
  SystemUnlockFile(&sFirst);
  t.join();
  ASSERT_TRUE(fSecondHolds.load());
  EXPECT_EQ(Names(dir), std::vector<std::string>{"book.bin.lock"});
  EXPECT_TRUE(IsLocked(sLock)) << "the second holds a lock nobody else sees";
  SystemUnlockFile(&sSecond);
  EXPECT_TRUE(Names(dir).empty());
  SystemUnlockFile(&sSecond);  // a second release does nothing
}

TEST(LockTest, LockFileThatWasThereIsKeptAndOneThatIsNoRegularFileIsRefused) {
  TempDirectory dir;
  const std::string sBook = dir / "book.bin";
  std::ofstream(sBook + ".lock") << "";
  SYSTEM_FILE_LOCK sLock;
  ASSERT_TRUE(SystemLockFile(sBook.c_str(), &sLock));
  EXPECT_TRUE(IsLocked(sBook + ".lock"));
  SystemUnlockFile(&sLock);
  EXPECT_EQ(Names(dir), std::vector<std::string>{"book.bin.lock"});
  EXPECT_FALSE(IsLocked(sBook + ".lock"));

  // Run in a child, so that a lock that opened the FIFO and blocked fails
  // here instead of hanging the test program.
  const std::string sFifoBook = dir / "fifo.bin";
  ASSERT_TRUE(special_files::MakeFifo(sFifoBook + ".lock"));
  ASSERT_EQ(mkdir((dir / "dir.bin.lock").c_str(), 0700), 0);
  for (const std::string& sName : {sFifoBook, dir / "dir.bin"}) {
    const CHILD_RESULT r = RunInChild(
        [&] {
          SYSTEM_FILE_LOCK s;
          _exit(SystemLockFile(sName.c_str(), &s) ? 1 : errno == EINVAL ? 0 : 2);
        },
        10);
    EXPECT_TRUE(r.fExited) << sName << (r.fTimedOut ? ": blocked" : "");
    EXPECT_EQ(r.iStatus, 0) << sName;
  }
}

}  // namespace
