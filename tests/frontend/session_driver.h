// Drives the real engine binary through pipes as a GUI does: send a line,
// then wait for the answer line, with a time-out on every wait.  The engine
// runs in a scratch directory of its own, without a log file.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace session_test {

class EngineSession {
 public:
  // Starts VANTREL_BINARY with these arguments (the program name is added);
  // fnInChild, when given, runs in the child just before the exec (to set a
  // umask, a limit or a signal's disposition that the engine inherits).
  explicit EngineSession(const std::vector<std::string>& args, const std::function<void()>& fnInChild = {}) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vantrel-session-XXXXXX").string();
    std::vector<char> dir(tmpl.begin(), tmpl.end());
    dir.push_back('\0');
    if (mkdtemp(dir.data()) != nullptr) dir_ = dir.data();

    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], STDIN_FILENO);
      dup2(out[1], STDOUT_FILENO);
      dup2(out[1], STDERR_FILENO);
      close(in[0]);
      close(in[1]);
      close(out[0]);
      close(out[1]);
      if (!dir_.empty() && chdir(dir_.c_str()) != 0) _exit(126);
      if (fnInChild) fnInChild();
      std::vector<char*> argv;
      std::string prog = VANTREL_BINARY;
      argv.push_back(prog.data());
      std::vector<std::string> copy = args;
      for (std::string& s : copy) argv.push_back(s.data());
      argv.push_back(nullptr);
      execv(prog.c_str(), argv.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    toEngine_ = in[1];
    fromEngine_ = out[0];
    signal(SIGPIPE, SIG_IGN);
  }

  ~EngineSession() {
    CloseInput();
    if (pid_ > 0 && status_ < -1) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (fromEngine_ >= 0) close(fromEngine_);
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }

  EngineSession(const EngineSession&) = delete;
  EngineSession& operator=(const EngineSession&) = delete;

  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }

  // Sends the engine a signal; WaitForExit then gives 128 + the signal for
  // an engine that it ended.
  void Kill(int iSignal) {
    if (pid_ > 0) kill(pid_, iSignal);
  }

  void Send(const std::string& line) {
    std::string s = line + "\n";
    if (toEngine_ >= 0) {
      ssize_t n = write(toEngine_, s.data(), s.size());
      (void)n;
    }
  }

  void CloseInput() {
    if (toEngine_ >= 0) close(toEngine_);
    toEngine_ = -1;
  }

  // Reads lines until one satisfies pred; returns every line read since the
  // last wait, the matching one last.  On a time-out or end of output the
  // lines are returned without a match and matched() is false.
  std::vector<std::string> WaitFor(const std::function<bool(const std::string&)>& pred,
                                   int timeoutMs = 10000) {
    std::vector<std::string> lines;
    matched_ = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      std::size_t nl;
      while ((nl = buffer_.find('\n')) != std::string::npos) {
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        lines.push_back(line);
        if (pred(line)) {
          matched_ = true;
          return lines;
        }
      }
      if (!ReadSome(deadline)) return lines;
    }
  }

  std::vector<std::string> WaitForLine(const std::string& exact, int timeoutMs = 10000) {
    return WaitFor([&](const std::string& s) { return s == exact; }, timeoutMs);
  }

  // Sends "ping n" and waits for "pong n": everything sent before has been run.
  std::vector<std::string> Sync() {
    std::string n = std::to_string(++ping_);
    Send("ping " + n);
    return WaitForLine("pong " + n);
  }

  bool matched() const { return matched_; }

  // Reads the rest of the output and waits for the exit; the exit status, or
  // -1 when the engine did not end in time (it is then killed).
  int WaitForExit(std::vector<std::string>* pRest = nullptr, int timeoutMs = 10000) {
    std::vector<std::string> rest = WaitFor([](const std::string&) { return false; }, timeoutMs);
    if (!buffer_.empty()) rest.push_back(buffer_);
    buffer_.clear();
    if (pRest) *pRest = rest;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
      int st = 0;
      pid_t r = waitpid(pid_, &st, WNOHANG);
      if (r == pid_) {
        status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        return status_;
      }
      usleep(10000);
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    status_ = -1;
    return -1;
  }

 private:
  // One read with the time-out; false at end of output or time-out.
  bool ReadSome(std::chrono::steady_clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fromEngine_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    char chunk[4096];
    ssize_t n = read(fromEngine_, chunk, sizeof(chunk));
    if (n <= 0) return false;
    buffer_.append(chunk, static_cast<std::size_t>(n));
    return true;
  }

  std::string dir_;
  pid_t pid_ = -1;
  int toEngine_ = -1;
  int fromEngine_ = -1;
  int status_ = -2;  // -2: not yet waited for
  int ping_ = 0;
  bool matched_ = false;
  std::string buffer_;
};

inline bool Contains(const std::vector<std::string>& lines, const std::string& s) {
  for (const std::string& l : lines) {
    if (l == s) return true;
  }
  return false;
}

inline bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

// The engine's own move, as an interface reads it.
inline bool IsMoveLine(const std::string& s) { return StartsWith(s, "move "); }

}  // namespace session_test
