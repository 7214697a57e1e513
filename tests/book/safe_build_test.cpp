// What a build may and may not do to the files around it: a file that is no
// valid book (the PGN itself, a text, a damaged book) is never merged into
// or replaced; the temporary book is made beside the book's real file and
// never left behind; a link to the book stays a link; readers open only
// regular files; a quit stops the import with the book as it was.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <random>

#include "book/book_fixture.h"
#include "book/file_state.h"
#include "platform/special_files.h"

namespace book_test {
namespace {

using file_state::Entries;
using file_state::FILE_STATE;
using file_state::StateOf;

// Two games of the same line, so that even a new book keeps it.
const std::string kTwoGames = Game("1-0", "1. e4 e5") + Game("1-0", "1. e4 e5");

// A valid old book of two records that no game of kTwoGames touches.
const std::vector<BOOK_ENTRY> kOldBook = {Entry(5, 1, 1, 2, 3), Entry(6, 1, 4, 5, 6, BOOK_FLAG_DONT_PLAY)};

// Each test takes the state of the files before an import, runs it, and compares the state
// afterwards. The helpers supply the book name, the import with both its result and its text, a
// separate directory for each case of a table, and the check of a finished merge.
class SafeBuildTest : public BookTest {
 protected:
  // snprintf cuts a name that is too long for the option's buffer and still ends it with a zero
  // byte.
  static void SetBook(const std::string& sName) {
    std::snprintf(g_Options.BookFileName, sizeof(g_Options.BookFileName), "%s", sName.c_str());
  }
  // An import as the book command starts it: a new book when none is there.
  static FLAG Import(const std::string& sPgn, std::string* psOut) {
    // The lambda sets the result through its reference, since Output returns only the printed
    // text. Many tests here need both: a refusal is told by FALSE, while TRUE alone does not say
    // that a book was built.
    FLAG fResult = FALSE;
    *psOut = Output([&] {
      fResult = LearnPgnOpenings(sPgn.c_str());
    });
    return fResult;
  }
  // Runs fn inside a fresh subdirectory of the scratch directory.
  void InSubdirectory(const std::string& sName, const std::function<void()>& fn) {
    // A failed ASSERT inside fn leaves only fn, so the change back to the parent directory still
    // happens and the next case starts from the right place. The directory must not exist yet,
    // which means that case names within one test have to differ.
    ASSERT_EQ(mkdir(sName.c_str(), 0700), 0) << sName;
    ASSERT_EQ(chdir(sName.c_str()), 0);
    fn();
    ASSERT_EQ(chdir(".."), 0);
  }
  // The old records are still there, and the two lines of kTwoGames are added.
  static void ExpectMergedBook(const std::string& sPath) {
    // Expects exactly one import of kTwoGames on top of kOldBook. A second import into the same
    // book would double the counters and fail the sum below.
    const std::vector<BOOK_ENTRY> v = ReadBook(sPath);
    ASSERT_EQ(v.size(), 4u) << sPath;
    // Whole records are compared as bytes, so counters and flags must both be unchanged.
    EXPECT_EQ(Bytes({v[0], v[1]}), Bytes(kOldBook)) << "keys 5 and 6 sort first";
    // Two 1-0 games give e4 two wins and e5 two losses, four in all. The sum is used because it
    // does not depend on which of the two keys sorts first.
    EXPECT_EQ(v[2].uWins + v[3].uWins + v[2].uLosses + v[3].uLosses, 4u);
    EXPECT_TRUE(Output([&] { EXPECT_TRUE(VerifyBook(sPath.c_str())); }).empty());
  }
};

TEST_F(SafeBuildTest, FileThatIsNoValidBookIsRefusedAndKeptByteForByte) {
  // A fixed seed gives the same bytes on each run, so the message can be expected to name the same
  // index. The length is exactly ten records: the size check passes and the order check has to
  // catch it.
  std::mt19937 rng(7);
  std::string sRandom;
  for (int i = 0; i < 36 * 10; i++) sRandom.push_back(static_cast<char>(rng()));
  const std::string sValid = Bytes({Entry(1, 1, 1, 0, 0), Entry(2, 1, 1, 0, 0), Entry(3, 1, 1, 0, 0)});
  // Swaps the first two records, giving the keys 2, 1, 3. The first wrong pair is then found at
  // index 1.
  const std::string sOutOfOrder = sValid.substr(36, 36) + sValid.substr(0, 36) + sValid.substr(72);
  const std::string sNotABook = " is not a valid book, refusing to change it: ";
  const std::string sSize = "Size of book is not a multiple of entry size.";

  // The first four cases reach the PGN under its own name, another spelling, a symbolic link and a
  // hard link. Comparing names would not find the hard link, which is a second name for the same
  // file with no target to follow. The rest are files whose size or order is wrong, and a
  // directory.
  const struct {
    const char* szName;
    const char* szBook;
    std::function<void()> fnMake;  // makes what the book name leads to (g.pgn is there)
    std::string sLine;             // the one line printed after "The book file <name>"
  } rgCases[] = {
      {"PgnItself", "g.pgn", [] {}, " is the PGN file g.pgn, refusing to build it."},
      {"PgnThroughDotSlash", "./g.pgn", [] {}, " is the PGN file g.pgn, refusing to build it."},
      {"PgnThroughLink", "link.bin", [] { ASSERT_EQ(symlink("g.pgn", "link.bin"), 0); },
       " is the PGN file g.pgn, refusing to build it."},
      {"PgnThroughHardLink", "hard.bin", [] { ASSERT_EQ(link("g.pgn", "hard.bin"), 0); },
       " is the PGN file g.pgn, refusing to build it."},
      {"TextFile", "notes.txt", [] { WriteFile("notes.txt", "my notes\n"); }, sNotABook + sSize},
      {"BookOneByteShort", "book.bin", [&] { WriteFile("book.bin", sValid.substr(0, sValid.size() - 1)); },
       sNotABook + sSize},
      {"RandomBytes", "book.bin", [&] { WriteFile("book.bin", sRandom); },
       sNotABook + "Book signatures out-of-order at index 1 (offset 36)."},
      {"RecordsOutOfOrder", "book.bin", [&] { WriteFile("book.bin", sOutOfOrder); },
       sNotABook + "Book signatures out-of-order at index 1 (offset 36)."},
      {"Directory", "bookdir",
       [] {
         ASSERT_EQ(mkdir("bookdir", 0700), 0);
         WriteFile("bookdir/inside", "keep");
       },
       " is not a regular file, refusing to change it."},
  };
  for (const auto& c : rgCases) {
    InSubdirectory(c.szName, [&] {
      WriteFile("g.pgn", kTwoGames);
      c.fnMake();
      SetBook(c.szBook);
      // Taken after fnMake and before the import. For a link, StateOf describes the link itself
      // and not what it leads to, so g.pgn is recorded separately.
      const FILE_STATE sBook = StateOf(c.szBook), sPgn = StateOf("g.pgn");
      const std::vector<std::string> vEntries = Entries(".");
      std::string sOut;
      EXPECT_FALSE(Import("g.pgn", &sOut)) << c.szName;
      EXPECT_EQ(sOut, std::string("LearnPgnOpenings: The book file ") + c.szBook + c.sLine + "\n") << c.szName;
      EXPECT_EQ(StateOf(c.szBook), sBook) << c.szName;
      EXPECT_EQ(StateOf("g.pgn"), sPgn) << c.szName;
      // The same names as before also means that no temporary book was left.
      EXPECT_EQ(Entries("."), vEntries) << c.szName;
      EXPECT_EQ(g_pMemBook, nullptr) << c.szName << ": nothing is read";
    });
  }
}

// Here the book is refused at the moment of writing, through _BookToDisk, and not at the start of
// an import. The counted lines must outlive the refusal, so that a later build with a good book
// can still use them.
TEST_F(SafeBuildTest, DamagedBookIsNotReplacedByLinesWaitingForABuild) {
  g_Options.BookFileName[0] = '\0';
  WriteFile("g.pgn", kTwoGames);
  std::string sOut;
  Import("g.pgn", &sOut);
  ASSERT_NE(g_pMemBook, nullptr) << "the lines wait for a book name";

  SetBook("book.bin");
  // Dropping the first byte leaves 71 bytes, which is not a multiple of 36.
  WriteFile("book.bin", Bytes(kOldBook).substr(1));
  const FILE_STATE sBefore = StateOf("book.bin");
  EXPECT_EQ(Output([] { EXPECT_FALSE(_BookToDisk()); }),
            "_BookToDisk: The book file book.bin is not a valid book, refusing to change it: Size of book is not a "
            "multiple of entry size.\n");
  EXPECT_EQ(StateOf("book.bin"), sBefore);
  EXPECT_EQ(Entries("."), (std::vector<std::string>{"book.bin", "g.pgn"}));
  ASSERT_NE(g_pMemBook, nullptr) << "the lines still wait";

  // With a valid book in place the same waiting lines are merged without reading the PGN again,
  // which shows that the refusal lost none of them.
  WriteBook("book.bin", kOldBook);
  EXPECT_NE(Output([] { EXPECT_TRUE(_BookToDisk()); }).find("Book successfully built.\n"), std::string::npos);
  ExpectMergedBook("book.bin");
}

// The builder's temporary file must not take a name that a user's file may already have. The test
// first keeps such a file beside the book, then makes that very file the book, under two
// spellings.
TEST_F(SafeBuildTest, UserFileCalledTempbookIsLeftAloneAndCanBeTheBook) {
  WriteFile("tempbook.bin", "the user's own file");
  WriteBook("book.bin", kOldBook);
  WriteFile("g.pgn", kTwoGames);
  std::string sOut;
  EXPECT_TRUE(Import("g.pgn", &sOut));
  EXPECT_NE(sOut.find("Book successfully built.\n"), std::string::npos) << sOut;
  ExpectMergedBook("book.bin");
  EXPECT_EQ(ReadFile("tempbook.bin"), "the user's own file");
  EXPECT_EQ(Entries("."), (std::vector<std::string>{"book.bin", "g.pgn", "tempbook.bin"}));

  for (const char* szName : {"tempbook.bin", "./tempbook.bin"}) {
    SetBook(szName);
    // Put back to the two old records on each pass, because ExpectMergedBook allows for one import
    // only.
    WriteBook("tempbook.bin", kOldBook);
    EXPECT_TRUE(Import("g.pgn", &sOut));
    EXPECT_NE(sOut.find("Book successfully built.\n"), std::string::npos) << szName << "\n" << sOut;
    ExpectMergedBook("tempbook.bin");
    EXPECT_EQ(Entries("."), (std::vector<std::string>{"book.bin", "g.pgn", "tempbook.bin"})) << szName;
  }
}

TEST_F(SafeBuildTest, BookThroughALinkStaysALinkAndItsTargetGetsTheNewBook) {
  // Contains the name of the Absolute case, since InSubdirectory uses that name for the directory.
  // Renaming the case means changing this path as well.
  const std::string sAbsolute = dir_ / "Absolute/real/target.bin";
  // The dangling case has a link whose target does not exist yet: the build has to create the
  // target and leave the link. In the chain the book is reached through a second link, whose text
  // also contains a "..".
  const struct {
    const char* szName;
    std::vector<std::pair<std::string, std::string>> vLinks;  // link name, link text
    bool fTargetExists;
  } rgCases[] = {
      {"Relative", {{"book.bin", "real/target.bin"}}, true},
      {"Absolute", {{"book.bin", sAbsolute}}, true},
      {"Chain", {{"book.bin", "mid.lnk"}, {"mid.lnk", "real/../real/target.bin"}}, true},
      {"Dangling", {{"book.bin", "real/target.bin"}}, false},
  };
  for (const auto& c : rgCases) {
    InSubdirectory(c.szName, [&] {
      ASSERT_EQ(mkdir("real", 0700), 0);
      if (c.fTargetExists) WriteBook("real/target.bin", kOldBook);
      for (const auto& [sLink, sText] : c.vLinks) ASSERT_EQ(symlink(sText.c_str(), sLink.c_str()), 0);
      WriteFile("g.pgn", kTwoGames);
      SetBook("book.bin");
      std::vector<FILE_STATE> vLinksBefore;
      // Holds the kind and text of the link and not the target's bytes, so it can stay equal while
      // the book behind the link changes.
      for (const auto& l : c.vLinks) vLinksBefore.push_back(StateOf(l.first));
      const std::vector<std::string> vEntries = Entries(".");

      std::string sOut;
      EXPECT_TRUE(Import("g.pgn", &sOut));
      EXPECT_NE(sOut.find("Book successfully built.\n"), std::string::npos) << c.szName << "\n" << sOut;
      for (std::size_t i = 0; i < c.vLinks.size(); i++) {
        EXPECT_EQ(StateOf(c.vLinks[i].first), vLinksBefore[i]) << c.szName;
      }
      EXPECT_EQ(Entries("."), vEntries) << c.szName;
      // A temporary book made beside the real file would show up here if it were left behind, and
      // not in the working directory.
      EXPECT_EQ(Entries("real"), std::vector<std::string>{"target.bin"}) << c.szName;
      if (c.fTargetExists) {
        ExpectMergedBook("real/target.bin");
      } else {
        // With no old book the single-game filter applies, and both moves pass it because the line
        // was played twice.
        EXPECT_EQ(ReadBook("real/target.bin").size(), 2u) << c.szName << ": e4 and e5 of a new book";
      }
    });
  }
}

// A rename cannot cross from one file system to another. A temporary book made in the working
// directory could therefore not simply be renamed over a book that lives elsewhere.
TEST_F(SafeBuildTest, BookOnAnotherFileSystemIsBuiltBesideItself) {
  // mkdtemp writes the name it chose over the X's, so the string has to be modifiable, and it is
  // copied only after the call.
  std::string sTemplate = "/dev/shm/vantrel-book-XXXXXX";
  if (mkdtemp(sTemplate.data()) == nullptr) GTEST_SKIP() << "no /dev/shm here";
  const std::string sOther = sTemplate;
  // Removed however the test ends.
  struct REMOVE_ALL {
    std::string s;
    // Runs on a failed ASSERT and on a skip as well. The form with an error code reports a failure
    // through it instead of throwing out of the destructor.
    ~REMOVE_ALL() {
      std::error_code ec;
      std::filesystem::remove_all(s, ec);
    }
  } sRemove{sOther};
  struct stat sHere, sThere;
  ASSERT_EQ(stat(".", &sHere), 0);
  ASSERT_EQ(stat(sOther.c_str(), &sThere), 0);
  // With both directories on one device the test would pass without showing anything.
  if (sHere.st_dev == sThere.st_dev) GTEST_SKIP() << "/dev/shm is on the scratch directory's file system";
  const std::string sBook = sOther + "/book.bin";
  WriteBook(sBook, kOldBook);
  // Once named directly, once through a link in the working directory.
  ASSERT_EQ(symlink(sBook.c_str(), "link.bin"), 0);
  WriteFile("g.pgn", kTwoGames);
  for (const std::string& sName : {sBook, std::string("link.bin")}) {
    SetBook(sName);
    std::string sOut;
    // Errors are caught apart from the normal output, because a build that works is expected to
    // print nothing there.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(Import("g.pgn", &sOut));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << sName;
    EXPECT_NE(sOut.find("Book successfully built.\n"), std::string::npos) << sName << "\n" << sOut;
    EXPECT_EQ(Entries(sOther), std::vector<std::string>{"book.bin"}) << sName;
    EXPECT_EQ(Entries("."), (std::vector<std::string>{"g.pgn", "link.bin"})) << sName;
  }
  // Both imports merged into the one file.
  const std::vector<BOOK_ENTRY> v = ReadBook(sBook);
  ASSERT_EQ(v.size(), 4u);
  // Two imports of two games with two plies each add 8 to the sum, twice what ExpectMergedBook
  // looks for.
  EXPECT_EQ(v[2].uWins + v[3].uWins + v[2].uLosses + v[3].uLosses, 8u);
  EXPECT_EQ(StateOf("link.bin").sLink, sBook);
}

// The replaced book keeps its permission bits and its group, which root may
// give it; a book that nobody may write (root included) is refused and kept.
TEST_F(SafeBuildTest, BookKeepsItsPermissionsAndAReadOnlyBookIsRefused) {
  // Root may give the book any group; anyone else keeps their own.
  const gid_t uGroup = geteuid() == 0 ? 4242 : getegid();
  // A newly created file gets its mode from the umask and its group from the process or directory,
  // so the modes 0640 and 0644 and the group show whether the build carries them over from the old
  // book. Mode 0444 is refused even for root, whom the system itself would let write.
  const struct {
    const char* szName;
    mode_t uMode;
    bool fThroughLink;
    bool fBuilt;
  } rgCases[] = {
      {"Mode644", 0644, false, true},
      {"Mode640", 0640, false, true},
      {"Mode640ThroughALink", 0640, true, true},
      {"Mode444", 0444, false, false},
  };
  for (const auto& c : rgCases) {
    InSubdirectory(c.szName, [&] {
      WriteFile("g.pgn", kTwoGames);
      WriteBook("real.bin", kOldBook);
      // An owner of -1 tells chown to leave the owner as it is and change only the group.
      ASSERT_EQ(chown("real.bin", static_cast<uid_t>(-1), uGroup), 0);
      ASSERT_EQ(chmod("real.bin", c.uMode), 0);
      if (c.fThroughLink) {
        ASSERT_EQ(symlink("real.bin", "book.bin"), 0);
      }
      SetBook(c.fThroughLink ? "book.bin" : "real.bin");
      const FILE_STATE sBefore = StateOf("real.bin");
      const std::vector<std::string> vEntries = Entries(".");

      std::string sOut;
      const FLAG fResult = Import("g.pgn", &sOut);
      // Read again after the import, when the name may lead to a new file that has replaced the
      // old one.
      struct stat st;
      ASSERT_EQ(stat("real.bin", &st), 0);
      EXPECT_EQ(st.st_mode & 07777, c.uMode) << c.szName;
      EXPECT_EQ(st.st_gid, uGroup) << c.szName;
      EXPECT_EQ(Entries("."), vEntries) << c.szName;
      if (c.fBuilt) {
        EXPECT_TRUE(fResult) << c.szName;
        EXPECT_NE(sOut.find("Book successfully built.\n"), std::string::npos) << c.szName << "\n" << sOut;
        ExpectMergedBook("real.bin");
      } else {
        EXPECT_FALSE(fResult) << c.szName;
        // The book is refused before the PGN is read, so no lines are left waiting in memory.
        EXPECT_EQ(sOut, "LearnPgnOpenings: The book file real.bin is read-only, refusing to change it.\n") << c.szName;
        EXPECT_EQ(StateOf("real.bin"), sBefore) << c.szName;
        EXPECT_EQ(g_pMemBook, nullptr) << c.szName << ": nothing is read";
      }
    });
  }
}

TEST_F(SafeBuildTest, TemporaryBookThatCannotBeMadeSaysWhyAndTheLinesWait) {
  WriteFile("g.pgn", kTwoGames);
  SetBook("nodir/book.bin");
  std::string sOut;
  // The import returns TRUE although no book was written: the games were read and counted, and
  // only the build failed. The output is what tells the two apart.
  EXPECT_TRUE(Import("g.pgn", &sOut));
  EXPECT_NE(sOut.find("_BookToDisk: Can't create a temporary book! (nodir/book.bin: No such file or directory)\n"),
            std::string::npos)
      << sOut;
  EXPECT_EQ(sOut.find("Book successfully built."), std::string::npos) << sOut;
  // The missing directory is not created for the book.
  EXPECT_EQ(Entries("."), std::vector<std::string>{"g.pgn"});
  EXPECT_NE(g_pMemBook, nullptr) << "the counted lines wait for a later build";
}

TEST_F(SafeBuildTest, WriteFailureLeavesTheOldBookAndNoTemporaryFile) {
  // An old book larger than the file size limit that the child sets, as
  // when the disk fills up during the merge.
  std::vector<BOOK_ENTRY> vOld;
  // 3000 records of 36 bytes make 108000 bytes, well over the 65536 that the child may write to
  // one file, so the merge has to fail partway. The book itself is written here, before any limit
  // is set.
  for (ULONG u = 1; u <= 3000; u++) vOld.push_back(Entry(u, 1, 1, 0, 0));
  WriteBook("book.bin", vOld);
  WriteFile("g.pgn", kTwoGames);
  const FILE_STATE sBefore = StateOf("book.bin");

  // The limit and the ignored signal belong to the process that sets them, so they are confined to
  // a child and the later tests are not affected.
  const CHILD_RESULT r = RunInChild([] {
    // Going over the limit raises SIGXFSZ, which would end the process. When it is ignored the
    // write returns an error instead, and the builder gets to handle it.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit sLimit;
    // Separate exit codes, so that a failure to set the limit is not taken for a result of the
    // import.
    if (getrlimit(RLIMIT_FSIZE, &sLimit) != 0) _exit(3);
    sLimit.rlim_cur = 64 * 1024;
    if (setrlimit(RLIMIT_FSIZE, &sLimit) != 0) _exit(4);
    LearnPgnOpenings("g.pgn");
  });
  ASSERT_TRUE(r.fExited);
  EXPECT_EQ(r.iStatus, 0);
  EXPECT_NE(r.sStdout.find("_BookToDisk: Error writing new book, aborting procedure.\n"), std::string::npos)
      << r.sStdout;
  EXPECT_EQ(r.sStdout.find("Book successfully built."), std::string::npos);
  // The old book is intact after the failed write, so the new one must not have been written over
  // it in place.
  EXPECT_EQ(StateOf("book.bin"), sBefore);
  EXPECT_EQ(Entries("."), (std::vector<std::string>{"book.bin", "g.pgn"}));
}

TEST_F(SafeBuildTest, QuitStopsTheImportAndLeavesTheBookAsItWas) {
  WriteBook("book.bin", kOldBook);
  WriteFile("g.pgn", kTwoGames);
  const FILE_STATE sBefore = StateOf("book.bin");
  // The destructor clears the flag on any way out of the block. Left set, it would stop the
  // imports of the tests that follow.
  struct EXIT_FLAG {
    EXIT_FLAG() { g_fExit = 1; }
    ~EXIT_FLAG() { g_fExit = 0; }
  };
  std::string sOut;
  {
    EXIT_FLAG sQuit;
    // A stopped import still returns TRUE, so the message below is what shows that it did not
    // finish.
    EXPECT_TRUE(Import("g.pgn", &sOut));
  }
  EXPECT_NE(sOut.find("LearnPgnOpenings: Stopped before the end of g.pgn, the book is left as it was.\n"),
            std::string::npos)
      << sOut;
  // The text of the merge step is absent, so the build was not started at all.
  EXPECT_EQ(sOut.find("Merging"), std::string::npos) << sOut;
  EXPECT_EQ(StateOf("book.bin"), sBefore);
  EXPECT_EQ(Entries("."), (std::vector<std::string>{"book.bin", "g.pgn"}));
  // After a quit the counted lines are dropped, unlike after a failed build, where they wait for
  // the next one.
  EXPECT_EQ(g_pMemBook, nullptr);
}

// Each reader of a named file runs in a child, so that one that blocks
// fails here instead of hanging the test program.
TEST_F(SafeBuildTest, ReadersRefuseFifosDevicesAndDirectories) {
  std::vector<std::string> vPaths;
  ASSERT_TRUE(special_files::MakeEndlessAndBlockingSources(dir_.Path(), &vPaths));
  ASSERT_EQ(mkdir("dir.pgn", 0700), 0);
  vPaths.push_back(dir_ / "dir.pgn");
  WriteFile("g.pgn", kTwoGames);

  for (const std::string& sPath : vPaths) {
    // Each reader is run on each path, and both output streams must match exactly. The import
    // reports on standard output, while a failed probe also writes a line to standard error.
    const struct {
      const char* szReader;
      std::function<void()> fnRun;
      std::string sStdout;
      std::string sStderr;
    } rgReaders[] = {
        {"PgnOfTheImport", [&] { LearnPgnOpenings(sPath.c_str()); },
         "LearnPgnOpenings: error reading file " + sPath + ".\n", ""},
        {"BookOfTheImport",
         [&] {
           // Changes the option in the child only, so the next reader starts again with
           // "book.bin".
           SetBook(sPath);
           LearnPgnOpenings("g.pgn");
         },
         "LearnPgnOpenings: The book file " + sPath + " is not a regular file, refusing to change it.\n",
         ""},
        {"BookOfTheProbe",
         [&] {
           SetBook(sPath);
           BookMove(&g_RootPosition, BOOK_LIST_MOVES);
         },
         "BookMove: Could not open the book file.\n", "_BookOpen: Failed to open book \"" + sPath + "\".\n"},
        {"LearnedOpenings",
         [&] {
           // This reader takes no path and opens a fixed name, so the file under test is put there
           // through a link. Exit code 3 means that the link could not be made. A file it cannot
           // use is passed over without any message.
           if (symlink(sPath.c_str(), LEARNED_OPENINGS_FILE) != 0) _exit(3);
           UpdateUserOpeningList();
           unlink(LEARNED_OPENINGS_FILE);
         },
         "", ""},
    };
    for (const auto& c : rgReaders) {
      const FILE_STATE sBefore = StateOf(sPath);
      // The limit of 10 ends a reader that blocks. fTimedOut then lets the failure message say so.
      const CHILD_RESULT r = RunInChild(c.fnRun, 10);
      EXPECT_TRUE(r.fExited) << c.szReader << " on " << sPath << (r.fTimedOut ? ": blocked" : "");
      EXPECT_EQ(r.iStatus, 0) << c.szReader << " on " << sPath;
      EXPECT_EQ(r.sStdout, c.sStdout) << c.szReader << " on " << sPath;
      EXPECT_EQ(r.sStderr, c.sStderr) << c.szReader << " on " << sPath;
      // Compares kind and mode, and for the directory also its entry names. StateOf does not open
      // a fifo or a device, so the check itself cannot block.
      EXPECT_EQ(StateOf(sPath), sBefore) << c.szReader;
      unlink(LEARNED_OPENINGS_FILE);  // a child that was killed leaves its link
    }
  }
  // None of the refused readers may have created the default book in passing.
  EXPECT_FALSE(SystemDoesFileExist("book.bin"));
}

}  // namespace
}  // namespace book_test
