// How many processes or threads wait for the flock of a file, read from the
// kernel's table of locks: a test waits for that instead of guessing how long
// a locker needs to reach its wait.
#pragma once

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

namespace lock_waiters {

// The waiters ("->" lines) on the file's inode, or -1 when the file or the
// table cannot be read.
inline int CountWaiters(const std::string& sPath) {
  struct stat st;
  std::ifstream f("/proc/locks");
  if (stat(sPath.c_str(), &st) != 0 || !f) return -1;
  char szId[64];
  std::snprintf(szId, sizeof(szId), " %02x:%02x:%llu ", major(st.st_dev), minor(st.st_dev),
                static_cast<unsigned long long>(st.st_ino));
  int n = 0;
  for (std::string sLine; std::getline(f, sLine);) {
    if (sLine.find(" -> FLOCK ") != std::string::npos && sLine.find(szId) != std::string::npos) n++;
  }
  return n;
}

// True once at least n wait for the file's lock; false after iTimeoutMs.
inline bool WaitForWaiters(const std::string& sPath, int n, int iTimeoutMs = 30000) {
  const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(iTimeoutMs);
  while (CountWaiters(sPath) < n) {
    if (std::chrono::steady_clock::now() > tEnd) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace lock_waiters
