// Building the book from PGN: what a new book keeps, merging into an
// existing book, rebuilding, and VerifyBook.
#include <sys/stat.h>

#include <map>

#include "book/book_fixture.h"
#include "book/file_state.h"

namespace book_test {
namespace {

// The records that playing these SAN moves from the start gives, with
// their counters by key and move.
struct LINE_KEY {
  // The position's key before the move is made, so a record stands for a move played from that
  // position and not for the position it leads to.
  UINT64 sig;
  ULONG uMove;
  // Orders by key first and by move second, which lets the struct serve as a std::map key. It also
  // brings the equality that comparing two maps needs.
  auto operator<=>(const LINE_KEY&) const = default;
};

// The tests run a whole import on PGN text they write themselves, then compare the book as a map,
// so an expectation need not know in which order the keys sort in the file.
class BookBuildTest : public BookTest {
 protected:
  // Builds with the import's choice of a new or an existing book.
  static std::string Import(const std::string& sPgn) {
    // The import's return value is dropped here; only the printed text comes back. That is why the
    // tests look for the success line in it.
    return Output([&] { LearnPgnOpenings(sPgn.c_str()); });
  }
  // The key and move of each ply of a line from the start position.
  static std::vector<LINE_KEY> Line(const std::vector<std::string>& vSans) {
    // San and Key both read g_RootPosition, so the game has to stand at the start before the first
    // move is looked up. It is reset again at the end, so the caller finds the start position too.
    ResetGameToStart();
    std::vector<LINE_KEY> v;
    for (const std::string& s : vSans) {
      const MOVE mv = San(s.c_str());
      // The key is taken before the move is made. After it, Key() would give the position of the
      // next ply.
      v.push_back({Key(), mv.uMove});
      OfficiallyMakeMove(mv);
    }
    ResetGameToStart();
    return v;
  }
  // Each value holds wins, draws, losses and flags in that order. Two records with the same key
  // and move would fall together here, the later one winning, so this view cannot show duplicates.
  static std::map<LINE_KEY, std::vector<ULONG>> Counters(const std::vector<BOOK_ENTRY>& vBook) {
    std::map<LINE_KEY, std::vector<ULONG>> m;
    for (const BOOK_ENTRY& e : vBook) m[{e.sig, e.mv.uMove}] = {e.uWins, e.uDraws, e.uLosses, e.bvFlags};
    return m;
  }
};

// Counters are kept from the side that makes the move: two 1-0 games give e4 and Nf3 two wins
// each, but e5 two losses. The game with result "*" adds nothing. If it did, 1. e4 c5 would count
// as seen twice and stay in the book, and e4 would have more than three games.
TEST_F(BookBuildTest, NewBookDropsLinesSeenInOneGameOnly) {
  WriteFile("g.pgn", Game("1-0", "1. e4 e5 2. Nf3") + Game("1-0", "1. e4 e5 2. Nf3") +
                         Game("1/2-1/2", "1. e4 c5") + Game("*", "1. e4 c5") + Game("0-1", "1. d4"));
  const std::string sOut = Import("g.pgn");
  EXPECT_NE(sOut.find("Book successfully built.\n"), std::string::npos) << sOut;
  const std::vector<LINE_KEY> v = Line({"e4", "e5", "Nf3"});
  // e4 three times (two wins, a draw), e5 and Nf3 twice; c5 and d4 once.
  EXPECT_EQ(Counters(ReadBook("book.bin")),
            (std::map<LINE_KEY, std::vector<ULONG>>{
                {v[0], {2, 1, 0, 0}}, {v[1], {0, 0, 2, 0}}, {v[2], {2, 0, 0, 0}}}));
  // VerifyBook prints nothing about a valid book, so both its result and its silence are checked.
  EXPECT_TRUE(Output([] { EXPECT_TRUE(VerifyBook("book.bin")); }).empty());
  EXPECT_EQ(file_state::Entries("."), (std::vector<std::string>{"book.bin", "g.pgn"})) << "nothing left behind";
  // A finished build gives the in-memory book back, which is what allows probing again.
  EXPECT_EQ(g_pMemBook, nullptr);
}

// With records already in the book the single-game filter does not apply: e5 is seen once and
// still gets its record. The 0-1 result is a loss for e4, so 30 losses become 31, and a win for
// e5. Flags of old records come through the merge, whether or not a game touched the record.
TEST_F(BookBuildTest, ImportIntoAnExistingBookAddsCountersAndKeepsOldLines) {
  const std::vector<LINE_KEY> v = Line({"e4", "e5"});
  const BOOK_ENTRY sOldOnly = Entry(0x1234, 0x42, 3, 3, 3, BOOK_FLAG_NEVER_PLAY);
  WriteBook("book.bin", {Entry(v[0].sig, v[0].uMove, 10, 20, 30, BOOK_FLAG_PLAY_NOW), sOldOnly});
  WriteFile("g.pgn", Game("0-1", "1. e4 e5"));
  const std::string sOut = Import("g.pgn");
  EXPECT_NE(sOut.find("Book successfully built.\n"), std::string::npos) << sOut;
  EXPECT_EQ(Counters(ReadBook("book.bin")),
            (std::map<LINE_KEY, std::vector<ULONG>>{{v[0], {10, 20, 31, BOOK_FLAG_PLAY_NOW}},
                                                    {v[1], {1, 0, 0, 0}},
                                                    {{0x1234, 0x42}, {3, 3, 3, BOOK_FLAG_NEVER_PLAY}}}));
  EXPECT_TRUE(Output([] { EXPECT_TRUE(VerifyBook("book.bin")); }).empty());
}

TEST_F(BookBuildTest, SameGamesGiveTheSameBytesAndAProbedBookKeepsItsRecords) {
  std::string sPgn;
  const char* rgGames[] = {"1. e4 e5 2. Nf3 Nc6 3. Bb5 a6", "1. d4 d5 2. c4 e6 3. Nc3 Nf6",
                           "1. e4 c5 2. Nf3 d6 3. d4 cxd4", "1. c4 e5 2. Nc3 Nf6 3. g3 d5"};
  // Over twelve games the remainders by 3 and by 4 meet in each combination once, so each of the
  // four lines is won, lost and drawn once. Being played three times, no line falls to the
  // single-game filter.
  for (int i = 0; i < 12; i++) sPgn += Game(i % 3 == 0 ? "1-0" : i % 3 == 1 ? "0-1" : "1/2-1/2", rgGames[i % 4]);
  WriteFile("g.pgn", sPgn);
  Import("g.pgn");
  const std::string sFirst = ReadFile("book.bin");
  // A record takes 36 bytes. Four lines of six plies that share only 1. e4 give 23 records, so
  // more than 20 are expected.
  ASSERT_GT(sFirst.size(), 36u * 20);
  // Without this the second import would merge into the first book and add to its counters instead
  // of building it anew.
  ASSERT_EQ(std::remove("book.bin"), 0);
  Import("g.pgn");
  EXPECT_EQ(ReadFile("book.bin"), sFirst);

  // Probe, then rebuild into the same book from a file with other lines.
  // (The import leaves its last game in the game record.)
  ResetGameToStart();
  const std::string sList = Output([&] { BookMove(&g_RootPosition, BOOK_LIST_MOVES); });
  EXPECT_NE(sList.find("e4 "), std::string::npos) << sList;
  // The line is new to the book, and b3 is a different move from the start than the ones stored,
  // so exactly two records are added. The reply e5 here has another key than the e5 after 1. e4.
  WriteFile("other.pgn", Game("1-0", "1. b3 e5") + Game("1-0", "1. b3 e5"));
  Import("other.pgn");
  // The file has changed by now, so the earlier records are decoded from the bytes saved before
  // the probe.
  const auto mFirst = Counters([&] {
    std::vector<BOOK_ENTRY> v(sFirst.size() / sizeof(BOOK_ENTRY));
    std::memcpy(static_cast<void*>(v.data()), sFirst.data(), sFirst.size());
    return v;
  }());
  const auto mAfter = Counters(ReadBook("book.bin"));
  EXPECT_EQ(mAfter.size(), mFirst.size() + 2) << "b3 and e5 added";
  for (const auto& [k, c] : mFirst) {
    ASSERT_EQ(mAfter.count(k), 1u);
    EXPECT_EQ(mAfter.at(k), c);
  }
}

// Both moves are seen in one game only and are dropped, which leaves no records at all. That still
// counts as a successful build and gives a file of zero bytes.
TEST_F(BookBuildTest, SingleGameMakesAnEmptyValidBook) {
  WriteFile("g.pgn", Game("1-0", "1. e4 e5"));
  const std::string sOut = Import("g.pgn");
  EXPECT_NE(sOut.find("Book successfully built.\n"), std::string::npos) << sOut;
  EXPECT_TRUE(SystemDoesFileExist("book.bin"));
  EXPECT_EQ(ReadFile("book.bin"), "");
}

TEST_F(BookBuildTest, NoCountedGameCopiesTheOldBookAsItIs) {
  WriteBook("book.bin", {Entry(5, 1, 1, 2, 3), Entry(6, 1, 1, 2, 3, BOOK_FLAG_DONT_PLAY)});
  const std::string sOld = ReadFile("book.bin");
  // Neither game counts: the first has no result, and in the second Ke7 is illegal because Black's
  // own pawn stands there. The legal 1. e4 before it is not counted either, or the book would have
  // gained a record.
  WriteFile("g.pgn", Game("*", "1. e4 e5") + Game("1-0", "1. e4 Ke7 2. Ke2"));
  const std::string sOut = Import("g.pgn");
  EXPECT_NE(sOut.find("Book successfully built.\n"), std::string::npos) << sOut;
  EXPECT_EQ(ReadFile("book.bin"), sOld);
}

// The import fails before it touches the book, so not even an empty book file appears.
TEST_F(BookBuildTest, UnusablePgnFileChangesNothing) {
  EXPECT_EQ(Output([] { EXPECT_FALSE(LearnPgnOpenings("missing.pgn")); }),
            "LearnPgnOpenings: file \"missing.pgn\" doesn't exist.\n");
  EXPECT_FALSE(SystemDoesFileExist("book.bin"));
}

TEST_F(BookBuildTest, WithoutBookNameTheLinesWaitForTheNextBuild) {
  g_Options.BookFileName[0] = '\0';
  WriteFile("a.pgn", Game("1-0", "1. e4"));
  Import("a.pgn");
  EXPECT_NE(g_pMemBook, nullptr);
  std::snprintf(g_Options.BookFileName, sizeof(g_Options.BookFileName), "book.bin");
  EXPECT_EQ(Output([&] { BookMove(&g_RootPosition, BOOK_CHOOSE_MOVE); }),
            "Cannot probe the book while its still being built!\n");
  WriteFile("b.pgn", Game("0-1", "1. e4"));
  Import("b.pgn");
  const std::vector<LINE_KEY> v = Line({"e4"});
  EXPECT_EQ(Counters(ReadBook("book.bin")), (std::map<LINE_KEY, std::vector<ULONG>>{{v[0], {1, 0, 1, 0}}}));
}

TEST_F(BookBuildTest, FullInMemoryBookIsStrained) {
  // The 20 first moves and 10 replies to each give 20 + 200 = 220 different records, far more than
  // 64, so room has to be made more than once. TearDown puts the normal capacity back.
  g_uMemBookCapacity = 64;
  std::string sPgn;
  const char* rgFirst[] = {"a3", "a4", "b3", "b4", "c3", "c4", "d3", "d4", "e3", "e4",
                           "f3", "f4", "g3", "g4", "h3", "h4", "Na3", "Nc3", "Nf3", "Nh3"};
  const char* rgReply[] = {"a6", "a5", "b6", "b5", "c6", "c5", "d6", "d5", "e6", "e5"};
  for (const char* f : rgFirst) {
    for (const char* r : rgReply) sPgn += Game("1-0", (std::string("1. ") + f + " " + r).c_str());
  }
  sPgn += Game("1-0", "1. e4 e5");
  WriteFile("g.pgn", sPgn);
  const std::string sOut = Import("g.pgn");
  EXPECT_GT(CountOccurrences(sOut, "Straining out unpopular positions"), 1) << sOut;
  EXPECT_NE(sOut.find("Book successfully built.\n"), std::string::npos);
  EXPECT_TRUE(Output([] { EXPECT_TRUE(VerifyBook("book.bin")); }).empty());
  const auto m = Counters(ReadBook("book.bin"));
  EXPECT_LT(m.size(), 64u);
  EXPECT_GE(m.size(), 1u);
}

struct VERIFY_CASE {
  const char* szName;
  std::vector<BOOK_ENTRY> vRecords;
  // Bytes added after the whole records, to give the file a size that no number of records can
  // have.
  std::size_t uExtraBytes;
  bool fValid;
  // The complete expected output, empty for a valid book.
  const char* szMessage;
};

class VerifyBookTest : public BookTest, public testing::WithParamInterface<VERIFY_CASE> {};

TEST_P(VerifyBookTest, Checks) {
  const VERIFY_CASE& c = GetParam();
  // Written through Bytes and not WriteBook, which would sort the records and so mend the
  // out-of-order cases.
  WriteFile("v.bin", Bytes(c.vRecords) + std::string(c.uExtraBytes, 'x'));
  const std::string sOut = Output([&] { EXPECT_EQ(VerifyBook("v.bin") != 0, c.fValid); });
  EXPECT_EQ(sOut, c.szMessage);
}

// The index in a message is that of the later record of the wrong pair, and the offset is index
// times 36: 1 gives 36, 2 gives 72. Size 37 is one record and a byte. Equal neighbours pass, as
// the repeated first record of Sorted shows. The key ~0ull is the largest unsigned value but would
// be -1 if compared as signed, and then sort before 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, VerifyBookTest,
    testing::Values(
        VERIFY_CASE{"Empty", {}, 0, true, ""},
        VERIFY_CASE{"OddSize", {}, 37, false, "VerifyBook: Size of book is not a multiple of entry size.\n"},
        VERIFY_CASE{"Sorted", {Entry(1, 5, 0, 0, 0), Entry(1, 5, 0, 0, 0), Entry(2, 1, 0, 0, 0)}, 0, true, ""},
        VERIFY_CASE{"KeysOutOfOrder", {Entry(2, 1, 0, 0, 0), Entry(1, 5, 0, 0, 0)}, 0, false,
                    "VerifyBook: Book signatures out-of-order at index 1 (offset 36).\n"},
        VERIFY_CASE{"MovesOutOfOrder", {Entry(1, 1, 0, 0, 0), Entry(2, 6, 0, 0, 0), Entry(2, 5, 0, 0, 0)}, 0, false,
                    "VerifyBook: Book moves out-of-order at index 2 (offset 72).\n"},
        VERIFY_CASE{"KeysCompareUnsigned", {Entry(1, 1, 0, 0, 0), Entry(~0ull, 1, 0, 0, 0)}, 0, true, ""}),
    [](const testing::TestParamInfo<VERIFY_CASE>& info) { return info.param.szName; });

TEST_F(BookBuildTest, VerifyBookOfAMissingFileOrADirectory) {
  EXPECT_EQ(Output([] { EXPECT_FALSE(VerifyBook("none.bin")); }), "VerifyBook: Can't open none.bin for read/write.\n");
  ASSERT_EQ(mkdir("dir.bin", 0700), 0);
  EXPECT_EQ(Output([] { EXPECT_FALSE(VerifyBook("dir.bin")); }), "VerifyBook: dir.bin is not a regular file.\n");
}

TEST_F(BookBuildTest, WorldChampionshipBookListsTheClassicalFirstMoves) {
  ASSERT_TRUE(pgn_test::UnpackWcc("wcc.pgn")) << "install python3-networkx (build.sh does)";
  // Four times the fixture's 1 << 16, for the many more positions of a real game collection.
  g_uMemBookCapacity = 1u << 18;
  const std::string sOut = Import("wcc.pgn");
  EXPECT_EQ(sOut.find("Error"), std::string::npos);
  EXPECT_NE(sOut.find("Book successfully built.\n"), std::string::npos);
  // The import leaves its last game in the game record, and the listing is for the current
  // position.
  ResetGameToStart();
  const std::string sList = Output([&] { BookMove(&g_RootPosition, BOOK_LIST_MOVES); });
  for (const char* szMove : {"\n0", ". e4   [+", ". d4   [+", ". c4   [+", ". Nf3  [+"}) {
    EXPECT_NE(sList.find(szMove), std::string::npos) << szMove << "\n" << sList;
  }
  EXPECT_NE(sList.find(" Total weight was "), std::string::npos) << sList;
  // The listing's percentages add up to 100.
  double dSum = 0;
  // Each " @ " in the listing stands before a percentage. Adding 3 steps over it, and atof stops
  // at the first character that is not part of the number.
  for (std::size_t u = sList.find(" @ "); u != std::string::npos; u = sList.find(" @ ", u + 1)) {
    dSum += std::atof(sList.c_str() + u + 3);
  }
  EXPECT_NEAR(dSum, 100.0, 0.01) << sList;
}

// The engine's first probe leaves an empty book where none was; building
// into it drops the lines seen once, as for a missing book.
TEST_F(BookBuildTest, EmptyBookIsBuiltAsAMissingOne) {
  ASSERT_TRUE(pgn_test::UnpackWcc("wcc.pgn")) << "install python3-networkx (build.sh does)";
  g_uMemBookCapacity = 1u << 18;
  EXPECT_NE(Import("wcc.pgn").find("Book successfully built.\n"), std::string::npos);
  const std::string sMissing = ReadFile("book.bin");
  ASSERT_GT(sMissing.size(), 36u * 100);
  ASSERT_EQ(std::remove("book.bin"), 0);

  // The probe is made from the start position, since the import has left another game on the
  // board.
  ResetGameToStart();
  Output([] { BookMove(&g_RootPosition, BOOK_CHOOSE_MOVE); });
  ASSERT_TRUE(SystemDoesFileExist("book.bin"));
  ASSERT_EQ(ReadFile("book.bin"), "");
  EXPECT_NE(Import("wcc.pgn").find("Book successfully built.\n"), std::string::npos);
  EXPECT_EQ(ReadFile("book.bin").size(), sMissing.size());
  // Compared with == inside EXPECT_TRUE so that a failure does not print two whole binary books.
  // The size check before it gives a first hint of the difference.
  EXPECT_TRUE(ReadFile("book.bin") == sMissing) << "the empty book's build differs from the missing one's";
}

}  // namespace
}  // namespace book_test
