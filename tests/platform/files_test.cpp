/*
 * Checks the platform layer's file calls against real files in a scratch directory: existence,
 * status, copying, kinds, opening and deleting. Each test starts with a new directory holding one
 * eight-byte file and one empty subdirectory, and adds the links, FIFOs or sparse files it needs.
 * Success reads differently from call to call: SystemStatFile gives 0, copying and deleting give
 * 1, and the openers give a descriptor or stream that the test has to close. A FIFO opened the
 * plain way would block, so a hang here is a failed case too.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/child_process.h"
#include "platform/special_files.h"
#include "platform/posix.h"

namespace {

// The stream closes on return, so the text is in the file before the call under test looks at it.
// An empty text still creates the file.
void WriteFile(const std::string& sPath, const std::string& sText) {
  std::ofstream out(sPath, std::ios::binary | std::ios::trunc);
  out << sText;
}

class FilesTest : public testing::Test {
 protected:
  void SetUp() override {
    // Without a scratch directory the path is empty and m_dir / "file" would name a file in the
    // current directory; a fatal failure here also skips the test body.
    ASSERT_FALSE(m_dir.Path().empty());
    WriteFile(m_dir / "file", "contents");
    std::filesystem::create_directory(m_dir / "dir");
  }
  TempDirectory m_dir;
};

TEST_F(FilesTest, DoesFileExist) {
  // The answer 0 needs an error that proves absence. A name of 300 characters is over the usual
  // limit of 255, so looking it up fails without saying whether anything is there, and the answer
  // stays 1.
  const struct {
    std::string sPath;
    FLAG fExpected;
  } kCases[] = {
      {m_dir / "file", 1},
      {m_dir / "dir", 1},
      {m_dir / "missing", 0},
      {m_dir / "missing-dir/vantrel.log", 0},       // ENOENT on the way
      {m_dir / "file/vantrel.log", 0},              // a file used as directory: ENOTDIR
      {m_dir / (std::string(300, 'n') + ".log"), 1},  // a bad name is not proof of absence
      {"", 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.sPath);
    EXPECT_EQ(SystemDoesFileExist(c.sPath.c_str()), c.fExpected);
  }
}

TEST_F(FilesTest, StatFileReportsSizeAndKind) {
  SYSTEM_FILE_STATUS status{};
  ASSERT_EQ(SystemStatFile((m_dir / "file").c_str(), &status), 0);
  EXPECT_EQ(status.uSize, 8u);
  EXPECT_EQ(status.fDirectory, 0u);

  ASSERT_EQ(SystemStatFile((m_dir / "dir").c_str(), &status), 0);
  EXPECT_EQ(status.fDirectory, 1u);

  EXPECT_NE(SystemStatFile((m_dir / "missing").c_str(), &status), 0);
}

TEST_F(FilesTest, StatFileSizeHas64Bits) {
  // 5 GiB + 7 is 5368709127; cut to 32 bits it would read 1073741831, so a narrowed size cannot
  // pass.
  const UINT64 uSize = (5ull << 30) + 7;  // sparse: takes no disk space
  std::string sBig = m_dir / "big";
  WriteFile(sBig, "");
  ASSERT_EQ(truncate(sBig.c_str(), static_cast<off_t>(uSize)), 0);
  SYSTEM_FILE_STATUS status{};
  ASSERT_EQ(SystemStatFile(sBig.c_str(), &status), 0);
  EXPECT_EQ(status.uSize, uSize);
}

TEST_F(FilesTest, CopyToNewNameAndOverExistingFile) {
  std::string sFile = m_dir / "file";
  std::string sCopy = m_dir / "copy";
  ASSERT_EQ(SystemCopyFile(sFile.c_str(), sCopy.c_str(), 1), 1u);
  EXPECT_EQ(ReadWholeFile(sCopy), "contents");

  // Without fFailIfExists a longer old file is replaced whole.
  WriteFile(sCopy, "a much longer old text");
  // The old text has 22 characters and the new one 8: without truncation the copy would read
  // "contentsonger old text".
  ASSERT_EQ(SystemCopyFile(sFile.c_str(), sCopy.c_str(), 0), 1u);
  EXPECT_EQ(ReadWholeFile(sCopy), "contents");
}

TEST_F(FilesTest, ExclusiveCopyNeverReplacesAnything) {
  std::string sFile = m_dir / "file";
  std::string sOld = m_dir / "old";
  WriteFile(sOld, "old log");
  std::string sLink = m_dir / "link";
  std::filesystem::create_symlink(sOld, sLink);
  std::string sDangling = m_dir / "dangling";
  std::filesystem::create_symlink(m_dir / "nowhere", sDangling);

  // The dangling link is the hard case: a check that follows links finds nothing there, and a
  // plain create would then make "nowhere" through it. An exclusive create refuses the link
  // itself.
  for (const std::string& sTarget : {sOld, sLink, sDangling}) {
    SCOPED_TRACE(sTarget);
    EXPECT_EQ(SystemCopyFile(sFile.c_str(), sTarget.c_str(), 1), 0u);
  }
  EXPECT_EQ(ReadWholeFile(sOld), "old log");
  EXPECT_FALSE(std::filesystem::exists(m_dir / "nowhere")) << "a dangling link was followed";
  EXPECT_TRUE(std::filesystem::is_symlink(sLink));
}

TEST_F(FilesTest, FailedCopiesLeaveNoTarget) {
  const struct {
    const char* szName;
    std::string sFrom;
    std::string sTo;
  } kCases[] = {
      {"missing source", m_dir / "missing", m_dir / "t1"},
      {"unreadable source (a directory)", m_dir / "dir", m_dir / "t2"},
      {"target in a missing directory", m_dir / "file", m_dir / "nodir/t3"},
      {"a FIFO nobody writes (would block)", m_dir / "fifo", m_dir / "t4"},
  };
  ASSERT_TRUE(special_files::MakeFifo(m_dir / "fifo"));
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.szName);
    // Both rounds use the same target name. On Linux a directory can be opened for reading and
    // fails only at the read, so a target created before that has to be removed again.
    for (FLAG fFailIfExists : {0u, 1u}) {
      EXPECT_EQ(SystemCopyFile(c.sFrom.c_str(), c.sTo.c_str(), fFailIfExists), 0u);
      EXPECT_FALSE(std::filesystem::exists(c.sTo));
    }
  }
}

TEST_F(FilesTest, CopyOntoItselfKeepsTheFile) {
  std::string sFile = m_dir / "file";
  std::string sLink = m_dir / "alias";
  std::filesystem::create_symlink(sFile, sLink);
  for (const std::string& sTarget : {sFile, sLink}) {
    SCOPED_TRACE(sTarget);
    // With fFailIfExists 0 the existing target is no reason to refuse, yet truncating it would
    // empty the source. The alias has another name but is the same file, so comparing paths would
    // not be enough.
    EXPECT_EQ(SystemCopyFile(sFile.c_str(), sTarget.c_str(), 0), 0u);
    EXPECT_EQ(ReadWholeFile(sFile), "contents");
  }
}

// Kinds as the log file and the DNA reader see them: a link is a link,
// whatever it points to, and only a regular file is opened for reading.
TEST_F(FilesTest, FileKindsAndOpeningOnlyRegularFilesForReading) {
  std::filesystem::create_symlink(m_dir / "file", m_dir / "link");
  ASSERT_TRUE(special_files::MakeFifo(m_dir / "fifo"));
  const struct {
    std::string sPath;
    SYSTEM_FILE_KIND eKind;
    bool fReadable;
  } kCases[] = {
      {m_dir / "file", FILE_KIND_REGULAR, true},
      {m_dir / "link", FILE_KIND_LINK, true},  // read through: it names a regular file
      {m_dir / "dir", FILE_KIND_OTHER, false},
      {m_dir / "fifo", FILE_KIND_OTHER, false},
      {m_dir / "missing", FILE_KIND_NONE, false},
      {m_dir / "file/below", FILE_KIND_NONE, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.sPath);
    EXPECT_EQ(SystemFileKind(c.sPath.c_str()), c.eKind);
    std::FILE* pFile = SystemOpenRegularFileForReading(c.sPath.c_str());
    EXPECT_EQ(pFile != nullptr, c.fReadable);
    if (pFile != nullptr) {
      char buf[16] = {};
      // Asks for 16 bytes and gets the 8 of "contents"; the zeroed rest of the buffer ends the
      // string for the comparison below.
      EXPECT_EQ(std::fread(buf, 1, sizeof(buf), pFile), 8u);
      EXPECT_STREQ(buf, "contents");
      std::fclose(pFile);
    }
  }
}

TEST_F(FilesTest, OpeningRegularFilesOnlyCreatesButNeverOpensAnythingElse) {
  ASSERT_TRUE(special_files::MakeFifo(m_dir / "fifo"));
  std::filesystem::create_symlink(m_dir / "file", m_dir / "link");
  const struct {
    std::string sPath;
    int iFlags;
    bool fOpens;
  } kCases[] = {
      {m_dir / "file", O_RDWR, true},
      {m_dir / "link", O_RDONLY, true},
      {m_dir / "new", O_RDWR | O_CREAT, true},
      {m_dir / "missing", O_RDWR, false},
      {m_dir / "dir", O_RDONLY, false},
      {m_dir / "fifo", O_RDONLY, false},        // would block without a writer
      {m_dir / "fifo", O_RDWR | O_CREAT, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.sPath);
    // The mode 0600 matters only where O_CREAT makes a file. Linux opens a FIFO with O_RDWR at
    // once, even without a partner, so the last case has to be refused for its kind and not
    // because the open fails.
    const int fd = SystemOpenRegularFile(c.sPath.c_str(), c.iFlags, 0600);
    EXPECT_EQ(fd >= 0, c.fOpens);
    if (fd < 0) continue;
    // Reads and writes block as usual again.
    EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    close(fd);
  }
  EXPECT_TRUE(std::filesystem::is_regular_file(m_dir / "new"));
  EXPECT_FALSE(std::filesystem::exists(m_dir / "missing"));
}

TEST_F(FilesTest, AppendingToExistingFilesNeverCreatesOrBlocks) {
  ASSERT_TRUE(special_files::MakeFifo(m_dir / "fifo"));
  EXPECT_EQ(SystemOpenExistingForAppending((m_dir / "missing").c_str()), nullptr);
  EXPECT_FALSE(std::filesystem::exists(m_dir / "missing"));
  // Opening a FIFO for writing alone waits for a reader, so this has to come back with null
  // instead of blocking.
  EXPECT_EQ(SystemOpenExistingForAppending((m_dir / "fifo").c_str()), nullptr);  // no reader
  std::FILE* pFile = SystemOpenExistingForAppending((m_dir / "file").c_str());
  ASSERT_NE(pFile, nullptr);
  std::fputs(" and more", pFile);
  // Closing flushes the stream; read back earlier, the file could still lack the added text.
  std::fclose(pFile);
  EXPECT_EQ(ReadWholeFile(m_dir / "file"), "contents and more");
}

TEST_F(FilesTest, DeleteFile) {
  std::string sFile = m_dir / "file";
  EXPECT_EQ(SystemDeleteFile(sFile.c_str()), 1u);
  EXPECT_FALSE(std::filesystem::exists(sFile));
  // The name is gone by now, and deleting a missing file counts as a failure.
  EXPECT_EQ(SystemDeleteFile(sFile.c_str()), 0u);
}

}  // namespace
