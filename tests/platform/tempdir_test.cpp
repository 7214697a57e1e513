// Private scratch directories: new each time, under $TMPDIR, for this user only.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/child_process.h"
#include "platform/posix.h"

namespace {

TEST(CreateTemporaryDirectory, MakesAFreshPrivateDirectoryUnderTmpdir) {
  TempDirectory base;
  const CHILD_RESULT r = RunInChild([&] {
    setenv("TMPDIR", base.Path().c_str(), 1);
    char szFirst[4096], szSecond[4096];
    if (!SystemCreateTemporaryDirectory("probe-", szFirst, sizeof(szFirst))) _exit(2);
    if (!SystemCreateTemporaryDirectory("probe-", szSecond, sizeof(szSecond))) _exit(3);
    std::printf("%s\n%s\n", szFirst, szSecond);
  });
  ASSERT_TRUE(r.fExited);
  ASSERT_EQ(r.iStatus, 0);
  const std::size_t uNewline = r.sStdout.find('\n');
  const std::string first = r.sStdout.substr(0, uNewline);
  const std::string second = r.sStdout.substr(uNewline + 1, r.sStdout.size() - uNewline - 2);
  EXPECT_NE(first, second);
  for (const std::string& dir : {first, second}) {
    EXPECT_EQ(std::filesystem::path(dir).parent_path(), base.Path()) << dir;
    EXPECT_EQ(std::filesystem::path(dir).filename().string().rfind("probe-", 0), 0u) << dir;
    struct stat st{};
    ASSERT_EQ(stat(dir.c_str(), &st), 0) << dir;
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  }
}

TEST(CreateTemporaryDirectory, FailsWithAnEmptyPath) {
  TempDirectory base;
  const CHILD_RESULT r = RunInChild([&] {
    char szPath[32] = "stale";
    setenv("TMPDIR", (base.Path() / "missing").c_str(), 1);
    std::printf("%u [%s]\n", SystemCreateTemporaryDirectory("p-", szPath, sizeof(szPath)), szPath);
    setenv("TMPDIR", base.Path().c_str(), 1);
    char szShort[8] = "stale";
    std::printf("%u [%s]\n", SystemCreateTemporaryDirectory("p-", szShort, sizeof(szShort)), szShort);
  });
  ASSERT_TRUE(r.fExited);
  EXPECT_EQ(r.sStdout, "0 []\n0 []\n");
  EXPECT_TRUE(std::filesystem::is_empty(base.Path()));
}

}  // namespace
