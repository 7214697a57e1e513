// Runs a piece of code in a forked child and collects what it printed and
// how it ended.  The printers, Panic and SystemExitProcess end or redirect
// the whole process, so they are watched from outside.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

struct CHILD_RESULT {
  bool fExited = false;    // ended by exit, not by a signal or the time-out
  int iStatus = -1;        // exit status when fExited
  bool fTimedOut = false;
  int iSignal = 0;         // the signal that ended it, when one did
  std::string sStdout;
  std::string sStderr;
};

inline std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A fresh directory below the system's temporary directory, removed again
// when the object goes.
class TempDirectory {
 public:
  TempDirectory() {
    std::string sTemplate = (std::filesystem::temp_directory_path() / "vantrel-platform-XXXXXX").string();
    char* szDir = mkdtemp(sTemplate.data());
    if (szDir) m_path = szDir;
  }
  ~TempDirectory() {
    std::error_code ec;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
  }
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  const std::filesystem::path& Path() const { return m_path; }
  std::string operator/(const std::string& sName) const { return (m_path / sName).string(); }

 private:
  std::filesystem::path m_path;
};

// fnBody runs in the child with standard output and error sent to files; a
// body that returns ends the child with status 0 without running exit
// handlers.  The child is killed after iTimeoutSeconds.
inline CHILD_RESULT RunInChild(const std::function<void()>& fnBody, int iTimeoutSeconds = 20) {
  CHILD_RESULT result;
  TempDirectory dir;
  std::string sOut = dir / "stdout";
  std::string sErr = dir / "stderr";

  std::fflush(stdout);
  std::fflush(stderr);
  pid_t pid = fork();
  if (pid == 0) {
    int fdOut = open(sOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int fdErr = open(sErr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fdOut < 0 || fdErr < 0) _exit(126);
    dup2(fdOut, 1);
    dup2(fdErr, 2);
    fnBody();
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(0);
  }
  if (pid < 0) return result;

  int iWaitStatus = 0;
  auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(iTimeoutSeconds);
  for (;;) {
    pid_t r = waitpid(pid, &iWaitStatus, WNOHANG);
    if (r == pid) break;
    if (std::chrono::steady_clock::now() > tEnd) {
      kill(pid, SIGKILL);
      waitpid(pid, &iWaitStatus, 0);
      result.fTimedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!result.fTimedOut && WIFEXITED(iWaitStatus)) {
    result.fExited = true;
    result.iStatus = WEXITSTATUS(iWaitStatus);
  }
  if (!result.fTimedOut && WIFSIGNALED(iWaitStatus)) result.iSignal = WTERMSIG(iWaitStatus);
  result.sStdout = ReadWholeFile(sOut);
  result.sStderr = ReadWholeFile(sErr);
  return result;
}

// Number of times sNeedle occurs in sText.
inline int CountOccurrences(const std::string& sText, const std::string& sNeedle) {
  int n = 0;
  for (std::size_t i = sText.find(sNeedle); i != std::string::npos; i = sText.find(sNeedle, i + 1)) {
    ++n;
  }
  return n;
}
