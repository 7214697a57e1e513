// The name behind a chain of links, and a new file made beside a name.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/child_process.h"
#include "platform/posix.h"

namespace {

// The followed name as a string; "<null>" when there is none.
std::string Followed(const std::string& sPath) {
  // The name comes back as a heap string that the caller must free, or null for a loop. It is
  // copied into s first, so the buffer can be released before the return.
  char* sz = SystemFollowLinks(sPath.c_str());
  const std::string s = sz != nullptr ? sz : "<null>";
  SystemFreeMemoryIfSet(sz);
  return s;
}

// Relative link text is joined to the directory of the link that holds it, and ".." is not folded
// away: sub/deeper/up leads to sub/deeper/../rel, whose text "file" then gives sub/deeper/../file.
// Names are compared as text, so this spelling counts.
TEST(ReplaceTest, FollowLinksTakesEachTargetFromItsLinksDirectory) {
  TempDirectory dir;
  const std::string d = dir.Path().string();
  std::filesystem::create_directories(dir.Path() / "sub/deeper");
  std::ofstream(d + "/sub/file") << "x";
  ASSERT_EQ(symlink("file", (d + "/sub/rel").c_str()), 0);             // beside the link, not the cwd
  ASSERT_EQ(symlink("../rel", (d + "/sub/deeper/up").c_str()), 0);     // a chain through a parent
  ASSERT_EQ(symlink((d + "/sub/file").c_str(), (d + "/abs").c_str()), 0);
  // A missing target is still an answer: following ends at the first name that is not a link,
  // whether or not it exists.
  ASSERT_EQ(symlink("nowhere", (d + "/dangling").c_str()), 0);
  ASSERT_EQ(symlink("loop2", (d + "/loop1").c_str()), 0);
  ASSERT_EQ(symlink("loop1", (d + "/loop2").c_str()), 0);
  const struct {
    std::string sPath;
    std::string sFollowed;
  } rgCases[] = {
      {d + "/sub/file", d + "/sub/file"},
      {d + "/missing", d + "/missing"},
      {"bare", "bare"},
      {d + "/sub/rel", d + "/sub/file"},
      {d + "/sub/deeper/up", d + "/sub/deeper/../file"},
      {d + "/abs", d + "/sub/file"},
      {d + "/dangling", d + "/nowhere"},
      {d + "/loop1", "<null>"},
  };
  for (const auto& c : rgCases) EXPECT_EQ(Followed(c.sPath), c.sFollowed) << c.sPath;
}

TEST(ReplaceTest, UniqueFileBesideIsNewPrivateAndInTheSameDirectory) {
  TempDirectory dir;
  const std::string sTarget = dir / "book.bin";
  char* szFirst = nullptr;
  char* szSecond = nullptr;
  // Both calls get the same target and prefix while the first file still exists, so the second has
  // to settle on another name.
  const int fdFirst = SystemCreateUniqueFileBeside(sTarget.c_str(), "tmp.", &szFirst);
  const int fdSecond = SystemCreateUniqueFileBeside(sTarget.c_str(), "tmp.", &szSecond);
  ASSERT_GE(fdFirst, 0);
  ASSERT_GE(fdSecond, 0);
  EXPECT_STRNE(szFirst, szSecond);
  for (const char* sz : {szFirst, szSecond}) {
    const std::filesystem::path p(sz);
    EXPECT_EQ(p.parent_path(), dir.Path()) << sz;
    EXPECT_EQ(p.filename().string().rfind("tmp.", 0), 0u) << sz;
    struct stat st;
    ASSERT_EQ(stat(sz, &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 0);
  }
  // The target lends its directory to the new files and is not itself created.
  EXPECT_FALSE(std::filesystem::exists(sTarget));
  close(fdFirst);
  close(fdSecond);
  SystemFreeMemory(szFirst);
  SystemFreeMemory(szSecond);

  // Starts as null so that the check below shows a failed call hands out no name, which leaves
  // nothing to free.
  char* szNone = nullptr;
  EXPECT_EQ(SystemCreateUniqueFileBeside((dir / "no/such/book.bin").c_str(), "tmp.", &szNone), -1);
  EXPECT_EQ(szNone, nullptr);
}

}  // namespace
