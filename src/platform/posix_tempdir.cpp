// Private scratch directories under the system's temporary directory, named
// with the process id so that those of a process killed outright can be
// told and cleared away later.

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/posix.h"

namespace {

const char* TemporaryBase() {
  const char* szBase = std::getenv("TMPDIR");
  return (szBase == nullptr || szBase[0] == '\0') ? "/tmp" : szBase;
}

// The process id in a name of the pattern szPrefix, digits, '-' and six
// characters, or 0 when the name is not of that pattern.
pid_t PidOfName(const char* szName, const char* szPrefix) {
  const std::size_t uPrefix = std::strlen(szPrefix);
  if (std::strncmp(szName, szPrefix, uPrefix) != 0) return 0;
  const char* p = szName + uPrefix;
  long long llPid = 0;
  std::size_t uDigits = 0;
  for (; *p >= '0' && *p <= '9'; p++, uDigits++) {
    if (uDigits == 9) return 0;  // beyond any process id
    llPid = llPid * 10 + (*p - '0');
  }
  if (uDigits == 0 || llPid == 0 || *p != '-' || std::strlen(p + 1) != 6) return 0;
  return static_cast<pid_t>(llPid);
}

bool ProcessIsGone(pid_t pid) { return kill(pid, 0) == -1 && errno == ESRCH; }

// Removes the symbolic links in the directory fdDir, then the directory
// szName in fdBase when that leaves it empty.  Takes fdDir.
void ClearStaleDirectory(int fdBase, const char* szName, int fdDir) {
  DIR* pDir = fdopendir(fdDir);
  if (pDir == nullptr) {
    close(fdDir);
    return;
  }
  while (const dirent* e = readdir(pDir)) {
    struct stat st;
    if (fstatat(fdDir, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
      unlinkat(fdDir, e->d_name, 0);
    }
  }
  closedir(pDir);
  // Fails, as it should, for a directory that still holds something else.
  unlinkat(fdBase, szName, AT_REMOVEDIR);
}

}  // namespace

FLAG SystemCreateTemporaryDirectory(const char* szPrefix, char* szPath, std::size_t uSize) {
  const int n = std::snprintf(szPath, uSize, "%s/%s%ld-XXXXXX", TemporaryBase(), szPrefix,
                              static_cast<long>(getpid()));
  if (n < 0 || static_cast<std::size_t>(n) >= uSize) {
    if (uSize > 0) szPath[0] = '\0';
    return 0;
  }
  if (mkdtemp(szPath) == nullptr) {
    szPath[0] = '\0';
    return 0;
  }
  return 1;
}

void SystemRemoveStaleTemporaryDirectories(const char* szPrefix) {
  DIR* pBase = opendir(TemporaryBase());
  if (pBase == nullptr) return;
  const int fdBase = dirfd(pBase);
  while (const dirent* e = readdir(pBase)) {
    const pid_t pid = PidOfName(e->d_name, szPrefix);
    if (pid == 0 || pid == getpid() || !ProcessIsGone(pid)) continue;
    // O_NOFOLLOW: a link of that name is no directory of ours; the checks
    // are made on what was opened, so nothing can be swapped in between.
    const int fdDir = openat(fdBase, e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fdDir < 0) continue;
    struct stat st;
    if (fstat(fdDir, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
      close(fdDir);
      continue;
    }
    ClearStaleDirectory(fdBase, e->d_name, fdDir);
  }
  closedir(pBase);
}
