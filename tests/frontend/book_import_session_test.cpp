// What the real engine does to the book file of an import under what it
// inherits and shares: a new book's mode from the umask, a file-size limit
// that the write runs into, and a second engine importing into the same book
// at the same time.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "book/book.h"
#include "book/file_state.h"
#include "platform/child_process.h"
#include "platform/lock_waiters.h"
#include "session_driver.h"

namespace {

using session_test::EngineSession;

// n games of one line, all won by White.
std::string Games(int n, const std::string& sMoves) {
  std::string s;
  for (int i = 0; i < n; i++) s += "[Result \"1-0\"]\n\n" + sMoves + " 1-0\n\n";
  return s;
}

void WriteText(const std::string& sPath, const std::string& sText) {
  std::ofstream(sPath, std::ios::binary) << sText;
}

bool IsBuiltLine(const std::string& s) { return s.find("Book successfully built.") != std::string::npos; }

// Starts the engine on the book, with fnInChild run just before the exec.
struct IMPORTER {
  EngineSession e;
  IMPORTER(const std::string& sBook, const std::function<void()>& fnInChild = {})
      : e({"--logfile", "-", "--book", sBook}, fnInChild) {
    e.Send("xboard");
    e.Sync();
  }
  // Everything that the import printed up to the line that matched (or all
  // of it, when nothing did within a minute).
  std::vector<std::string> Import(const std::string& sPgn,
                                  const std::function<bool(const std::string&)>& fnLast = IsBuiltLine) {
    e.Send("book import " + sPgn);
    return e.WaitFor(fnLast, 60000);
  }
  // The engine still answers, and ends with status 0 at quit.
  int Quit() {
    e.Sync();
    if (!e.matched()) return -2;
    e.Send("quit");
    return e.WaitForExit();
  }
};

TEST(BookImportSessionTest, NewBookGetsTheModeOfAnyNewFile) {
  TempDirectory dir;
  WriteText(dir / "g.pgn", Games(2, "1. e4 e5"));
  for (const mode_t uMask : {022, 077, 002}) {
    const std::string sBook = dir / ("book" + std::to_string(uMask) + ".bin");
    IMPORTER r(sBook, [uMask] { umask(uMask); });
    const std::vector<std::string> v = r.Import(dir / "g.pgn");
    EXPECT_TRUE(r.e.matched()) << testing::PrintToString(v);
    EXPECT_EQ(r.Quit(), 0);
    struct stat st;
    ASSERT_EQ(stat(sBook.c_str(), &st), 0) << uMask;
    EXPECT_EQ(st.st_mode & 07777, 0666u & ~uMask) << "umask " << std::oct << uMask;
  }
}

// The child that starts the engine lets the signal kill, as a shell does;
// the engine itself must keep the signal from ending it.
TEST(BookImportSessionTest, FileSizeLimitFailsTheWriteAndTheEngineGoesOn) {
  TempDirectory dir;
  // An old book larger than the limit, so that the merge runs into it.
  std::vector<BOOK_ENTRY> vOld(3000);
  for (std::size_t u = 0; u < vOld.size(); u++) {
    vOld[u].sig = u + 1;
    vOld[u].uWins = 1;
  }
  const std::string sBook = dir / "book.bin";
  WriteText(sBook, std::string(reinterpret_cast<const char*>(vOld.data()), vOld.size() * sizeof(BOOK_ENTRY)));
  WriteText(dir / "g.pgn", Games(2, "1. e4 e5"));
  const file_state::FILE_STATE sBefore = file_state::StateOf(sBook);

  IMPORTER r(sBook, [] {
    signal(SIGXFSZ, SIG_DFL);
    struct rlimit sLimit;
    if (getrlimit(RLIMIT_FSIZE, &sLimit) != 0) _exit(3);
    sLimit.rlim_cur = 64 * 1024;
    if (setrlimit(RLIMIT_FSIZE, &sLimit) != 0) _exit(4);
  });
  const std::vector<std::string> v = r.Import(dir / "g.pgn", [](const std::string& s) {
    return s == "_BookToDisk: Error writing new book, aborting procedure." || IsBuiltLine(s);
  });
  ASSERT_TRUE(r.e.matched()) << "the engine died in the import: " << testing::PrintToString(v);
  EXPECT_EQ(v.back(), "_BookToDisk: Error writing new book, aborting procedure.");
  EXPECT_EQ(r.Quit(), 0);
  EXPECT_EQ(file_state::StateOf(sBook), sBefore);
  EXPECT_EQ(file_state::Entries(dir.Path().string()), (std::vector<std::string>{"book.bin", "g.pgn"}));
}

// The games of a.pgn and b.pgn give different books in the two orders (a
// new book drops the lines of one game), and neither is one file's book
// alone, so the result shows whether the second import merged into the
// first one's book.
TEST(BookImportSessionTest, TwoImportsAtOnceGiveTheBookOfTwoInARow) {
  TempDirectory dir;
  const std::string sA = dir / "a.pgn";
  const std::string sB = dir / "b.pgn";
  WriteText(sA, Games(2, "1. e4 e5") + Games(1, "1. d4 d5"));
  WriteText(sB, Games(2, "1. d4 d5") + Games(1, "1. c4"));

  std::vector<std::string> vInARow;
  for (const auto& [sFirst, sSecond] : {std::pair{sA, sB}, std::pair{sB, sA}}) {
    const std::string sBook = dir / "row.bin";
    IMPORTER r(sBook);
    EXPECT_TRUE(r.Import(sFirst).size() > 0 && r.e.matched());
    EXPECT_TRUE(r.Import(sSecond).size() > 0 && r.e.matched());
    EXPECT_EQ(r.Quit(), 0);
    vInARow.push_back(ReadWholeFile(sBook));
    ASSERT_EQ(std::remove(sBook.c_str()), 0);
  }
  ASSERT_NE(vInARow[0], vInARow[1]) << "the orders must be told apart";

  // The test holds the book's lock while both engines read their games, so
  // both reach the merge before either may start it.
  const std::string sBook = dir / "par.bin";
  const std::string sLock = sBook + ".lock";
  const int fdLock = open(sLock.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fdLock, 0);
  ASSERT_EQ(flock(fdLock, LOCK_EX), 0);
  IMPORTER rA(sBook), rB(sBook);
  rA.e.Send("book import " + sA);
  rB.e.Send("book import " + sB);
  const bool fBothWaited = lock_waiters::WaitForWaiters(sLock, 2);
  close(fdLock);
  EXPECT_TRUE(fBothWaited) << "the imports did not wait for the book's lock";
  for (IMPORTER* p : {&rA, &rB}) {
    const std::vector<std::string> v = p->e.WaitFor(IsBuiltLine, 60000);
    EXPECT_TRUE(p->e.matched()) << testing::PrintToString(v);
    EXPECT_TRUE(session_test::Contains(v, "The opening book " + sBook + " does not exists, creating new book"))
        << "both started before there was a book";
    EXPECT_EQ(p->Quit(), 0);
  }
  const std::string sResult = ReadWholeFile(sBook);
  EXPECT_TRUE(sResult == vInARow[0] || sResult == vInARow[1])
      << sResult.size() << " bytes; in a row: " << vInARow[0].size() << " and " << vInARow[1].size();
  // Nothing left but the test's own lock file.
  EXPECT_EQ(file_state::Entries(dir.Path().string()),
            (std::vector<std::string>{"a.pgn", "b.pgn", "par.bin", "par.bin.lock"}));
}

}  // namespace
