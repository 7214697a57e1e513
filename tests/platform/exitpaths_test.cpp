// Paths removed on the way out: each way out of a child removes what it
// added (and nothing else), and a signal still ends the child as before.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>

#include "platform/child_process.h"
#include "platform/posix.h"

namespace {

namespace fs = std::filesystem;

// A folder added with a link and a file in it, as the tablebase code adds
// its folders, beside a file nobody added.
struct ExitPathsFixture {
  TempDirectory dir;
  std::string folder = dir / "folder";
  std::string link = folder + "/link";
  std::string file = folder + "/file";
  std::string other = dir / "other";

  ExitPathsFixture() {
    fs::create_directory(folder);
    fs::create_symlink(other, link);
    WriteFile(file);
    WriteFile(other);
  }
  static void WriteFile(const std::string& path) {
    if (std::FILE* f = std::fopen(path.c_str(), "w")) std::fclose(f);
  }
  // In the child.
  void Add() const {
    if (SystemAddExitPath(folder.c_str(), TRUE) < 0 || SystemAddExitPath(link.c_str(), FALSE) < 0 ||
        SystemAddExitPath(file.c_str(), FALSE) < 0) {
      _exit(90);
    }
  }
  bool AllGone() const { return !fs::exists(folder) && fs::exists(other); }
};

struct WAY_OUT {
  const char* szName;
  void (*pfnLeave)();
  int iStatus;  // when it exits
  int iSignal;  // when a signal ends it
};

const WAY_OUT g_WaysOut[] = {
    {"Exit", [] { SystemExitProcess(3); }, 3, 0},
    {"Panic", [] { Panic(4, 0, 0, 0, 0, "test", 1); }, 255, 0},
    {"Sigterm", [] { raise(SIGTERM); }, -1, SIGTERM},
    {"Sighup", [] { raise(SIGHUP); }, -1, SIGHUP},
    // Delivered to the process, so to any of its threads.
    {"SigtermWhileAnotherThreadWaits", [] {
       std::thread t([] { pause(); });
       kill(getpid(), SIGTERM);
       t.join();
     }, -1, SIGTERM},
};

TEST(ExitPaths, EachWayOutRemovesThemAndEndsAsBefore) {
  for (const WAY_OUT& w : g_WaysOut) {
    SCOPED_TRACE(w.szName);
    ExitPathsFixture f;
    const CHILD_RESULT r = RunInChild([&] {
      f.Add();
      w.pfnLeave();
      for (;;) pause();  // a signal's way out ends the child here
    });
    ASSERT_FALSE(r.fTimedOut);
    if (w.iSignal != 0) {
      EXPECT_FALSE(r.fExited);
      EXPECT_EQ(r.iSignal, w.iSignal);
    } else {
      EXPECT_TRUE(r.fExited);
      EXPECT_EQ(r.iStatus, w.iStatus);
    }
    EXPECT_TRUE(f.AllGone());
    EXPECT_TRUE(fs::exists(f.other)) << "the link's target is not the link";
  }
}

// A removed slot's path goes at once and is no longer removed at the exit;
// a folder that holds something nobody added stays, without its links.
TEST(ExitPaths, RemovedSlotsAndForeignFilesStay) {
  ExitPathsFixture f;
  const std::string again = f.dir / "again";
  const CHILD_RESULT r = RunInChild([&] {
    const INT iSlot = SystemAddExitPath(again.c_str(), FALSE);
    ExitPathsFixture::WriteFile(again);
    SystemRemoveExitPath(iSlot);
    std::printf("%d\n", fs::exists(again) ? 1 : 0);
    ExitPathsFixture::WriteFile(again);
    if (SystemAddExitPath(f.folder.c_str(), TRUE) < 0 || SystemAddExitPath(f.link.c_str(), FALSE) < 0) _exit(90);
    SystemExitProcess(0);
  });
  ASSERT_TRUE(r.fExited);
  EXPECT_EQ(r.iStatus, 0);
  EXPECT_EQ(r.sStdout, "0\n");
  EXPECT_TRUE(fs::exists(again));
  EXPECT_TRUE(fs::exists(f.file));
  EXPECT_FALSE(fs::is_symlink(f.link));
}

// Run under nohup, the process keeps ignoring SIGHUP.
TEST(ExitPaths, AnIgnoredSignalStaysIgnored) {
  ExitPathsFixture f;
  const CHILD_RESULT r = RunInChild([&] {
    signal(SIGHUP, SIG_IGN);
    f.Add();
    raise(SIGHUP);
    std::printf("%d\n", fs::exists(f.folder) ? 1 : 0);
    SystemExitProcess(0);
  });
  ASSERT_TRUE(r.fExited);
  EXPECT_EQ(r.sStdout, "1\n");
  EXPECT_TRUE(f.AllGone());
}

// A forked worker that a signal ends leaves its parent's paths alone.
TEST(ExitPaths, AChildProcessDoesNotRemoveItsParentsPaths) {
  ExitPathsFixture f;
  const CHILD_RESULT r = RunInChild([&] {
    f.Add();
    const FLAG fResult = SystemRunInChildProcess(
        [](void*) -> FLAG {
          raise(SIGTERM);
          return 1;
        },
        nullptr, 10000);
    std::printf("%u %d\n", fResult, fs::exists(f.link) && fs::exists(f.file) ? 1 : 0);
    SystemExitProcess(0);
  });
  ASSERT_TRUE(r.fExited);
  EXPECT_EQ(r.sStdout, "0 1\n");
  EXPECT_TRUE(f.AllGone());
}

}  // namespace
