// File queries, copy and delete.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix.h"

FLAG SystemDoesFileExist(const char* szPath) {
  struct stat st;
  if (stat(szPath, &st) == 0) {
    return 1;
  }
  // Only "no such file or directory" means absent: a missing directory on
  // the way (ENOENT) or a path component that is not a directory (ENOTDIR).
  // Anything else (access denied, ...) may hide a file that is there.
  return (errno == ENOENT || errno == ENOTDIR) ? 0 : 1;
}

int SystemStatFile(const char* szPath, SYSTEM_FILE_STATUS* pStatus) {
  struct stat st;
  if (stat(szPath, &st) != 0) {
    return errno ? errno : -1;
  }
  pStatus->uSize = static_cast<UINT64>(st.st_size);
  pStatus->fDirectory = S_ISDIR(st.st_mode) ? 1 : 0;
  return 0;
}

namespace {

// Writes all of the buffer, across short writes and interrupts.
bool WriteAll(int fd, const char* p, std::size_t uLength) {
  while (uLength > 0) {
    ssize_t n = write(fd, p, uLength);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    uLength -= static_cast<std::size_t>(n);
  }
  return true;
}

bool CopyContents(int fdIn, int fdOut) {
  char buffer[65536];
  for (;;) {
    ssize_t n = read(fdIn, buffer, sizeof(buffer));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    if (!WriteAll(fdOut, buffer, static_cast<std::size_t>(n))) return false;
  }
}

}  // namespace

FLAG SystemCopyFile(const char* szFrom, const char* szTo, FLAG fFailIfExists) {
  int fdIn = open(szFrom, O_RDONLY | O_CLOEXEC);
  if (fdIn < 0) {
    return 0;
  }
  struct stat stIn;
  if (fstat(fdIn, &stIn) != 0) {
    close(fdIn);
    return 0;
  }

  // O_EXCL with O_CREAT refuses any existing name, a symbolic link included
  // (it is not followed), so an exclusive copy never lands on an old file.
  // Without it the target is opened untruncated first, so that a copy of a
  // file onto itself is refused instead of emptying it.
  int iFlags = O_WRONLY | O_CREAT | O_CLOEXEC | (fFailIfExists ? O_EXCL : 0);
  int fdOut = open(szTo, iFlags, stIn.st_mode & 0777);
  if (fdOut < 0) {
    close(fdIn);
    return 0;
  }
  // Only a regular file is a copy target: a device or a pipe is neither
  // truncated nor removed on failure.
  struct stat stOut;
  if (fstat(fdOut, &stOut) != 0 || !S_ISREG(stOut.st_mode) ||
      (stOut.st_dev == stIn.st_dev && stOut.st_ino == stIn.st_ino)) {
    close(fdOut);
    close(fdIn);
    return 0;
  }
  if (!fFailIfExists && ftruncate(fdOut, 0) != 0) {
    close(fdOut);
    close(fdIn);
    unlink(szTo);
    return 0;
  }

  bool fOk = CopyContents(fdIn, fdOut);
  close(fdIn);
  if (close(fdOut) != 0) {
    fOk = false;
  }
  if (!fOk) {
    // A partial copy is worse than none: nobody could tell it from a good one.
    unlink(szTo);
    return 0;
  }
  return 1;
}

FLAG SystemDeleteFile(const char* szPath) {
  return unlink(szPath) == 0 ? 1 : 0;
}
