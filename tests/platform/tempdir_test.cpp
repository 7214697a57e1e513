// Private scratch directories: new each time, under $TMPDIR, for this user
// only, named with the process id; and those of processes that are gone
// cleared away.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/child_process.h"
#include "platform/posix.h"

namespace {

TEST(CreateTemporaryDirectory, MakesAFreshPrivateDirectoryUnderTmpdir) {
  TempDirectory base;
  // TMPDIR is changed in a child process, so the environment of the test process and of later
  // tests stays as it was.
  const CHILD_RESULT r = RunInChild([&] {
    setenv("TMPDIR", base.Path().c_str(), 1);
    char szFirst[4096], szSecond[4096];
    // The two exit codes tell which of the calls failed; either one trips the check for status 0
    // below.
    if (!SystemCreateTemporaryDirectory("probe-", szFirst, sizeof(szFirst))) _exit(2);
    if (!SystemCreateTemporaryDirectory("probe-", szSecond, sizeof(szSecond))) _exit(3);
    // The names carry the id of the process that made them, here the child, so the child has to
    // report its own id along with the paths.
    std::printf("%d\n%s\n%s\n", static_cast<int>(getpid()), szFirst, szSecond);
  });
  ASSERT_TRUE(r.fExited);
  ASSERT_EQ(r.iStatus, 0);
  std::istringstream lines(r.sStdout);
  std::string pid, first, second;
  std::getline(lines, pid);
  std::getline(lines, first);
  std::getline(lines, second);
  EXPECT_NE(first, second);
  for (const std::string& dir : {first, second}) {
    EXPECT_EQ(std::filesystem::path(dir).parent_path(), base.Path()) << dir;
    const std::string name = std::filesystem::path(dir).filename().string();
    EXPECT_EQ(name.rfind("probe-" + pid + "-", 0), 0u) << dir;
    // Only the length of the X part matters: with process id 4711 the name is "probe-4711-" plus
    // six characters that differ from call to call.
    EXPECT_EQ(name.size(), std::string("probe-" + pid + "-XXXXXX").size()) << dir;
    struct stat st{};
    ASSERT_EQ(stat(dir.c_str(), &st), 0) << dir;
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  }
}

// Two ways to fail: a TMPDIR that does not exist, and a buffer of 8 bytes that cannot hold the
// path. Both buffers start as "stale", so the empty brackets in the output prove that a failed
// call clears the buffer and does not leave old text in it.
TEST(CreateTemporaryDirectory, FailsWithAnEmptyPath) {
  TempDirectory base;
  const CHILD_RESULT r = RunInChild([&] {
    char szPath[32] = "stale";
    setenv("TMPDIR", (base.Path() / "missing").c_str(), 1);
    // The buffer is passed as a pointer and read by printf after the call has returned, so the
    // text shown is what the call left there, in whatever order the arguments are evaluated.
    std::printf("%u [%s]\n", SystemCreateTemporaryDirectory("p-", szPath, sizeof(szPath)), szPath);
    setenv("TMPDIR", base.Path().c_str(), 1);
    char szShort[8] = "stale";
    std::printf("%u [%s]\n", SystemCreateTemporaryDirectory("p-", szShort, sizeof(szShort)), szShort);
  });
  ASSERT_TRUE(r.fExited);
  EXPECT_EQ(r.sStdout, "0 []\n0 []\n");
  // The call with the short buffer had a usable TMPDIR, so this also shows that it left no
  // directory behind.
  EXPECT_TRUE(std::filesystem::is_empty(base.Path()));
}

// The id of a process that has ended and been waited for.
pid_t PidOfAGoneProcess() {
  // The wait matters: until its parent collects it, an ended child remains as a zombie and its id
  // still counts as in use.
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

TEST(RemoveStaleTemporaryDirectories, ClearsOnlyTheLinksAndFoldersOfGoneProcesses) {
  namespace fs = std::filesystem;
  TempDirectory base;
  TempDirectory elsewhere;
  const std::string target = elsewhere / "table";
  if (std::FILE* f = std::fopen(target.c_str(), "w")) std::fclose(f);
  const std::string gone = std::to_string(PidOfAGoneProcess());
  const std::string live = std::to_string(getpid());
  // Makes a folder under base holding one link to the target outside it, and on request a regular
  // file, which the cleanup has to leave alone.
  const auto Folder = [&](const std::string& name, bool fWithFile) {
    fs::create_directory(base.Path() / name);
    fs::create_symlink(target, base.Path() / name / "kqk.gtb.cp4");
    if (fWithFile) {
      if (std::FILE* f = std::fopen((base.Path() / name / "notes").c_str(), "w")) std::fclose(f);
    }
  };
  const struct {
    std::string name;
    bool fWithFile;
    std::vector<std::string> left;  // what stays in it; empty: the folder goes
  } rgCases[] = {
      {"p-" + gone + "-aB3xYz", false, {}},
      {"p-" + gone + "-Qq0000", true, {"notes"}},          // not put there by the engine
      {"p-" + live + "-aB3xYz", false, {"kqk.gtb.cp4"}},   // its process lives
      {"p-" + gone + "-short", false, {"kqk.gtb.cp4"}},    // not of the pattern
      {"p-x" + gone + "-aB3xYz", false, {"kqk.gtb.cp4"}},
      {"q-" + gone + "-aB3xYz", false, {"kqk.gtb.cp4"}},
  };
  for (const auto& c : rgCases) Folder(c.name, c.fWithFile);
  // A link of the pattern to a folder of links: neither is touched.
  Folder("linked", false);
  fs::create_directory_symlink(base.Path() / "linked", base.Path() / ("p-" + gone + "-LnkLnk"));
  // Another user's folder, where this process may make one.
  const std::string foreign = "p-" + gone + "-0ther0";
  Folder(foreign, false);
  // Giving a folder away normally needs root. The result is kept because the last check on this
  // folder makes sense only if the owner really changed.
  const bool fForeign = chown((base.Path() / foreign).c_str(), 65534, 65534) == 0;

  // The cleanup runs in a child, while the id in the "live" folder belongs to the waiting test
  // process. That folder must therefore survive because its process is running, not because it is
  // the caller's own.
  const CHILD_RESULT r = RunInChild([&] {
    setenv("TMPDIR", base.Path().c_str(), 1);
    SystemRemoveStaleTemporaryDirectories("p-");
  });
  ASSERT_TRUE(r.fExited);
  const auto Names = [](const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
  };
  for (const auto& c : rgCases) {
    SCOPED_TRACE(c.name);
    if (c.left.empty()) {
      // symlink_status does not follow links, so even a dangling link left under this name would
      // count as existing.
      EXPECT_FALSE(fs::exists(fs::symlink_status(base.Path() / c.name)));
    } else {
      ASSERT_TRUE(fs::is_directory(base.Path() / c.name));
      EXPECT_EQ(Names(base.Path() / c.name), c.left);
    }
  }
  EXPECT_TRUE(fs::is_symlink(base.Path() / ("p-" + gone + "-LnkLnk")));
  EXPECT_EQ(Names(base.Path() / "linked"), std::vector<std::string>{"kqk.gtb.cp4"});
  if (fForeign) {
    EXPECT_EQ(Names(base.Path() / foreign), std::vector<std::string>{"kqk.gtb.cp4"});
  } else {
    std::printf("note: no folder of another user made here; that case is skipped\n");
  }
  // Removing a link must not reach through it to the file it names.
  EXPECT_TRUE(fs::exists(target));
}

}  // namespace
