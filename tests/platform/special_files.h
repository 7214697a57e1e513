// Special files for the tests that hand the engine something other than a
// regular file: character devices made with mknod in a scratch directory
// (never the real /dev entries) and FIFOs.
#pragma once

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace special_files {

// The memory devices by their fixed numbers.
constexpr unsigned kNullMinor = 3;
constexpr unsigned kZeroMinor = 5;
constexpr unsigned kFullMinor = 7;

// A node of the memory device 1:uMinor at sPath; false when the system does
// not let this process make or use device nodes there (not root, a container
// that forbids it, a file system mounted nodev).  Callers skip their case then.
inline bool MakeMemoryDevice(const std::string& sPath, unsigned uMinor) {
  if (mknod(sPath.c_str(), S_IFCHR | 0666, makedev(1, uMinor)) != 0) return false;
  const int fd = open(sPath.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) {
    unlink(sPath.c_str());
    return false;
  }
  close(fd);
  return true;
}

inline bool MakeFifo(const std::string& sPath) { return mkfifo(sPath.c_str(), 0666) == 0; }

// A source that never ends (a zero device, where this process may make one)
// and one that blocks a reader (a FIFO without a writer), made in sDir and
// added to *pPaths; false when not even the FIFO could be made.
inline bool MakeEndlessAndBlockingSources(const std::string& sDir, std::vector<std::string>* pPaths) {
  const std::string sDevice = sDir + "/zero";
  if (MakeMemoryDevice(sDevice, kZeroMinor)) {
    pPaths->push_back(sDevice);
  } else {
    std::printf("note: no device node made here; the /dev/zero case is skipped\n");
  }
  const std::string sFifo = sDir + "/fifo";
  if (!MakeFifo(sFifo)) return false;
  pPaths->push_back(sFifo);
  return true;
}

}  // namespace special_files
