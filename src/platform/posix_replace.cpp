// What a writer needs to replace a file whole: the name behind its links,
// and a fresh file beside it to write before renaming it over the old one
// (a rename within one directory never crosses file systems).

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/posix.h"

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
