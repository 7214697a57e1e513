// Work done in a forked copy of the process, so that whatever goes wrong in
// it (a crash, a hang) cannot take the engine down.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/posix_internal.h"

namespace {

// Waits until the child closes its end of the pipe, which it does however it
// ends.  false when the deadline passes first.
bool WaitForEndOfPipe(int fd, std::chrono::steady_clock::time_point tDeadline) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        tDeadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    const int n = poll(&p, 1, static_cast<int>(left.count()));
    if (n < 0 && errno != EINTR) return false;
    if (n <= 0) continue;
    char c;
    const ssize_t r = read(fd, &c, 1);
    if (r == 0) return true;
    if (r < 0 && errno != EINTR && errno != EAGAIN) return false;
  }
}

}  // namespace

FLAG SystemRunInChildProcess(CHILD_PROCESS_WORK pfnWork, void* pArgument, ULONG uTimeoutMs) {
  int rgPipe[2];
  if (pipe2(rgPipe, O_CLOEXEC) != 0) return 0;
  const auto tDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(uTimeoutMs);
  const pid_t pid = fork();
  if (pid < 0) {
    close(rgPipe[0]);
    close(rgPipe[1]);
    return 0;
  }
  if (pid == 0) {
    _SystemDropExitSignalHandlers();
    close(rgPipe[0]);
    // Nothing of the child (a library's messages, a sanitizer's report of
    // the crash) reaches the engine's output.
    const int fdNull = open("/dev/null", O_RDWR);
    if (fdNull >= 0) {
      dup2(fdNull, STDIN_FILENO);
      dup2(fdNull, STDOUT_FILENO);
      dup2(fdNull, STDERR_FILENO);
    }
    // _exit: the parent's exit handlers and buffered output are not the
    // child's to run or write.
    _exit(pfnWork(pArgument) ? 0 : 1);
  }
  close(rgPipe[1]);
  const bool fEnded = WaitForEndOfPipe(rgPipe[0], tDeadline);
  close(rgPipe[0]);
  if (!fEnded) kill(pid, SIGKILL);
  int iStatus = 0;
  while (waitpid(pid, &iStatus, 0) < 0) {
    if (errno != EINTR) return 0;
  }
  return (fEnded && WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0) ? 1 : 0;
}
