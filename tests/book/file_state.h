// What a test compares of a path before and after the engine has had it as
// a book or a PGN file: its kind, a link's target, its permission bits and
// its bytes (a directory's entry names); and the names in a directory, to
// show that nothing was left behind.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/child_process.h"

namespace file_state {

inline std::vector<std::string> Entries(const std::string& sDir) {
  std::vector<std::string> v;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(sDir, ec)) v.push_back(e.path().filename().string());
  std::sort(v.begin(), v.end());
  return v;
}

struct FILE_STATE {
  std::string sKind;
  std::string sLink;   // a link's target text
  std::string sBytes;  // a regular file's bytes, a directory's entry names
  unsigned uMode = 0;
  bool operator==(const FILE_STATE&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const FILE_STATE& s) {
  return os << s.sKind << " mode " << std::oct << s.uMode << std::dec << " link '" << s.sLink << "' "
            << s.sBytes.size() << " bytes";
}

inline FILE_STATE StateOf(const std::string& sPath) {
  FILE_STATE s;
  struct stat st;
  if (lstat(sPath.c_str(), &st) != 0) {
    s.sKind = "none";
    return s;
  }
  s.uMode = st.st_mode & 07777;
  if (S_ISLNK(st.st_mode)) {
    s.sKind = "link";
    std::error_code ec;
    s.sLink = std::filesystem::read_symlink(sPath, ec).string();
  } else if (S_ISREG(st.st_mode)) {
    s.sKind = "regular";
    s.sBytes = ReadWholeFile(sPath);
  } else if (S_ISDIR(st.st_mode)) {
    s.sKind = "directory";
    for (const std::string& sName : Entries(sPath)) s.sBytes += sName + "\n";
  } else {
    s.sKind = S_ISFIFO(st.st_mode) ? "fifo" : "other";
  }
  return s;
}

}  // namespace file_state
