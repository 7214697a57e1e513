// The lock that writers of one file hold while they read it, write its
// replacement and rename that over it, so that two of them never build on
// the same old contents.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/posix.h"

FLAG SystemLockFile(const char* szPath, SYSTEM_FILE_LOCK* pLock) {
  pLock->fd = -1;
  pLock->szMade = nullptr;
  const std::string sName = std::string(szPath) + ".lock";
  for (;;) {
    bool fMade = true;
    int fd = open(sName.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) {
      fMade = false;
      // Never blocks, whatever was put there under that name.
      fd = SystemOpenRegularFile(sName.c_str(), O_RDONLY, 0);
      if (fd < 0 && errno == ENOENT) continue;  // its maker has just removed it
    }
    if (fd < 0) return 0;
    int iResult;
    while ((iResult = flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (iResult != 0) {
      const int iError = errno;
      close(fd);
      if (fMade) unlink(sName.c_str());
      errno = iError;
      return 0;
    }
    // The maker removes the lock file while it still holds the lock, so a
    // waiter may get the lock of a file that no longer has the name; the
    // next comer would then make a new one and hold a lock of its own.
    // Only the lock of the file that has the name counts.
    struct stat stHeld, stNamed;
    if (fstat(fd, &stHeld) == 0 && stat(sName.c_str(), &stNamed) == 0 && stHeld.st_dev == stNamed.st_dev &&
        stHeld.st_ino == stNamed.st_ino) {
      pLock->fd = fd;
      if (fMade) pLock->szMade = SystemStrDup(sName.c_str());
      return 1;
    }
    close(fd);
  }
}

void SystemUnlockFile(SYSTEM_FILE_LOCK* pLock) {
  if (pLock->fd < 0) return;
  // Removed before the lock goes, so that nobody can lock it in between
  // and think it the lock file of the name.
  if (pLock->szMade != nullptr) unlink(pLock->szMade);
  close(pLock->fd);
  pLock->fd = -1;
  SystemFreeMemoryIfSet(pLock->szMade);
  pLock->szMade = nullptr;
}
