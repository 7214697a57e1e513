// File queries, copy and delete.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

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

// Opens the path with the open(2) flags without blocking in the open and
// keeps it only when it is a regular file; the descriptor (still
// non-blocking), or -1.  The kind is asked first so that no device is ever
// opened; the check after the open catches a file swapped in between.
int OpenRegular(const char* szPath, int iFlags, mode_t uMode, struct stat* pStat) {
  if (stat(szPath, pStat) == 0 && !S_ISREG(pStat->st_mode)) {
    errno = EINVAL;
    return -1;
  }
  int fd = open(szPath, iFlags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, uMode);
  if (fd < 0) {
    return -1;
  }
  if (fstat(fd, pStat) != 0 || !S_ISREG(pStat->st_mode)) {
    close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

// Clears O_NONBLOCK, which was only wanted for the open; false (and the
// descriptor closed) on failure.
bool Blocking(int fd) {
  const int iFlags = fcntl(fd, F_GETFL);
  if (iFlags < 0 || fcntl(fd, F_SETFL, iFlags & ~O_NONBLOCK) != 0) {
    close(fd);
    return false;
  }
  return true;
}

// Clears O_NONBLOCK and wraps the descriptor in a stream; null (and the
// descriptor closed) on failure.
std::FILE* StreamOf(int fd, const char* szMode) {
  if (!Blocking(fd)) return nullptr;
  std::FILE* pFile = fdopen(fd, szMode);
  if (pFile == nullptr) {
    close(fd);
  }
  return pFile;
}

}  // namespace

SYSTEM_FILE_KIND SystemFileKind(const char* szPath) {
  struct stat st;
  if (lstat(szPath, &st) != 0) {
    return (errno == ENOENT || errno == ENOTDIR) ? FILE_KIND_NONE : FILE_KIND_OTHER;
  }
  if (S_ISREG(st.st_mode)) return FILE_KIND_REGULAR;
  if (S_ISLNK(st.st_mode)) return FILE_KIND_LINK;
  return FILE_KIND_OTHER;
}

std::FILE* SystemOpenRegularFileForReading(const char* szPath) {
  struct stat st;
  const int fd = OpenRegular(szPath, O_RDONLY, 0, &st);
  return fd < 0 ? nullptr : StreamOf(fd, "rb");
}

int SystemOpenRegularFile(const char* szPath, int iFlags, unsigned uMode) {
  struct stat st;
  const int fd = OpenRegular(szPath, iFlags, static_cast<mode_t>(uMode), &st);
  return (fd >= 0 && Blocking(fd)) ? fd : -1;
}

std::FILE* SystemOpenExistingForAppending(const char* szPath) {
  const int fd = open(szPath, O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  return fd < 0 ? nullptr : StreamOf(fd, "ab");
}

FLAG SystemCopyFile(const char* szFrom, const char* szTo, FLAG fFailIfExists) {
  // Only a regular file is copied: a device or a FIFO could be endless or
  // block for ever.
  struct stat stIn;
  int fdIn = OpenRegular(szFrom, O_RDONLY, 0, &stIn);
  if (fdIn < 0) {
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

FLAG SystemMayWriteFile(const char* szPath) {
  if (faccessat(AT_FDCWD, szPath, W_OK, AT_EACCESS) != 0) return 0;
  // Root passes the access check for any file; a file that nobody may
  // write was made read-only on purpose, so root leaves it alone too.
  struct stat st;
  if (geteuid() == 0 && (stat(szPath, &st) != 0 || (st.st_mode & 0222) == 0)) return 0;
  return 1;
}

FLAG SystemDeleteFile(const char* szPath) {
  return unlink(szPath) == 0 ? 1 : 0;
}
