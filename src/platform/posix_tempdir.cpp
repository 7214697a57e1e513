// Private scratch directories under the system's temporary directory.

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>

#include "platform/posix.h"

FLAG SystemCreateTemporaryDirectory(const char* szPrefix, char* szPath, std::size_t uSize) {
  const char* szBase = std::getenv("TMPDIR");
  if (szBase == nullptr || szBase[0] == '\0') szBase = "/tmp";
  const int n = std::snprintf(szPath, uSize, "%s/%sXXXXXX", szBase, szPrefix);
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
