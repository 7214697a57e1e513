// What a writer needs to replace a file whole: the name behind its links,
// a fresh file beside it to write before renaming it over the old one (a
// rename within one directory never crosses file systems), and the old
// file's permissions for the new one.

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/posix_internal.h"

namespace {

// The directory part of a path with its last '/', or "" for a bare name.
std::string DirectoryOf(const std::string& sPath) {
  const std::size_t u = sPath.rfind('/');
  return u == std::string::npos ? std::string() : sPath.substr(0, u + 1);
}

// The same limit on links in a row as the kernel's.
constexpr int kMaxLinks = 40;

}  // namespace

char* SystemFollowLinks(const char* szPath) {
  std::string sPath = szPath;
  for (int i = 0; i <= kMaxLinks; i++) {
    struct stat st;
    if (lstat(sPath.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      return SystemStrDup(sPath.c_str());
    }
    char szTarget[PATH_MAX];
    const ssize_t n = readlink(sPath.c_str(), szTarget, sizeof(szTarget));
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof(szTarget)) {
      return nullptr;
    }
    const std::string sTarget(szTarget, static_cast<std::size_t>(n));
    sPath = sTarget[0] == '/' ? sTarget : DirectoryOf(sPath) + sTarget;
  }
  errno = ELOOP;
  return nullptr;
}

int SystemCreateUniqueFileBeside(const char* szPath, const char* szPrefix, char** pszName) {
  *pszName = nullptr;
  std::string sTemplate = DirectoryOf(szPath) + szPrefix + "XXXXXX";
  // mkstemp makes the file O_EXCL with mode 0600.
  const int fd = mkostemp(sTemplate.data(), O_CLOEXEC);
  if (fd < 0) {
    return -1;
  }
  *pszName = SystemStrDup(sTemplate.c_str());
  return fd;
}

FLAG SystemGiveModeOfReplaced(int fd, const char* szReplaced) {
  struct stat st;
  if (stat(szReplaced, &st) != 0) {
    if (errno != ENOENT) return 0;
    return fchmod(fd, 0666 & ~static_cast<mode_t>(g_uFileCreationMask)) == 0 ? 1 : 0;
  }
  // The group first: a change of group may clear the set-group-id bit.
  // Only a member of the group (or root) may give a file to it; anyone else
  // keeps the group the new file got.
  if (fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0 && errno != EPERM) return 0;
  return fchmod(fd, st.st_mode & 07777) == 0 ? 1 : 0;
}
