// The book file and the probe: the record layout, the key search, the
// weighting and the choice, the flags, and books that are damaged.
#include <sys/stat.h>

#include <random>
#include <set>

#include "book/book_fixture.h"

namespace book_test {
namespace {

// Writes small book files, sound or damaged, and checks what the probe makes of them. The lower
// tests open the book themselves and read or search its 36-byte records; the others call BookMove,
// which finds the run of records for the current position, weighs them, and lists or chooses.
// Records must be in signature order for the search, and the tests share the board, the options
// and the open book handle through globals.
TEST_F(BookTest, RecordLayoutMatchesAHandMadeRecord) {
  const unsigned char rgRecord[36] = {
      0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x01,  // sig
      0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE,  // sigAfter
      0x64, 0x44, 0x03, 0x00,                          // mv: e2e4 by a white pawn
      0x0A, 0x00, 0x00, 0x00,                          // wins
      0x05, 0x01, 0x00, 0x00,                          // draws
      0x07, 0x00, 0x00, 0x80,                          // losses
      0x02, 0x00, 0x00, 0x00,                          // flags
  };
  WriteFile("book.bin", std::string(reinterpret_cast<const char*>(rgRecord), sizeof(rgRecord)));
  ASSERT_EQ(_BookCount(), 1u);
  ASSERT_TRUE(_BookOpen());
  BOOK_ENTRY e;
  ASSERT_TRUE(_BookSeek(0));
  ASSERT_TRUE(_BookRead(&e));
  CloseBook();
  EXPECT_EQ(e.sig, 0x0123456789ABCDEFull);
  EXPECT_EQ(e.sigAfter, 0xFEDCBA9876543210ull);
  EXPECT_EQ(e.mv.cFrom, 0x64);
  EXPECT_EQ(e.mv.cTo, 0x44);
  EXPECT_EQ(e.mv.pMoved, WHITE_PAWN);
  EXPECT_EQ(e.uWins, 10u);
  // The low byte comes first: 05 01 00 00 is 5 + 1 * 256 = 261.
  EXPECT_EQ(e.uDraws, 261u);
  // The top bit is set, so a count read as signed would come out negative.
  EXPECT_EQ(e.uLosses, 0x80000007u);
  EXPECT_EQ(e.bvFlags, BOOK_FLAG_PLAY_NOW);
  // Equal bytes over all 36 show that the fields sit in the struct just as in the file, with no
  // padding between them.
  EXPECT_EQ(std::memcmp(&e, rgRecord, sizeof(rgRecord)), 0);
}

TEST_F(BookTest, FindSigFindsRunsAtBothEndsAndNothingOutside) {
  WriteBook("book.bin", {Entry(10, 1, 1, 0, 0), Entry(20, 1, 1, 0, 0), Entry(20, 2, 1, 0, 0),
                         Entry(30, 1, 1, 0, 0), Entry(30, 5, 1, 0, 0)});
  ASSERT_TRUE(_BookOpen());
  // Each hit gives the inclusive first and last index of its run: signature 20 fills records 1 and
  // 2. The misses lie below, between and above the stored signatures.
  struct { UINT64 sig; bool fFound; ULONG uFirst, uLast; } rgCases[] = {
      {10, true, 0, 0}, {20, true, 1, 2}, {30, true, 3, 4}, {5, false, 0, 0}, {15, false, 0, 0},
      {35, false, 0, 0}, {~0ull, false, 0, 0}};
  for (const auto& c : rgCases) {
    // 99 is no valid index here, so a hit that left either bound unset would fail the checks
    // below.
    ULONG uFirst = 99, uLast = 99;
    EXPECT_EQ(BookFindSig(c.sig, &uFirst, &uLast) != 0, c.fFound) << c.sig;
    if (c.fFound) {
      EXPECT_EQ(uFirst, c.uFirst) << c.sig;
      EXPECT_EQ(uLast, c.uLast) << c.sig;
    }
  }
  CloseBook();

  // With one record the first and last index coincide, so the search must stop correctly on both
  // sides of it.
  WriteBook("book.bin", {Entry(20, 1, 1, 0, 0)});
  ASSERT_TRUE(_BookOpen());
  for (const auto& c : {std::pair<UINT64, bool>{20, true}, {19, false}, {21, false}, {0, false}}) {
    ULONG uFirst = 99, uLast = 99;
    EXPECT_EQ(BookFindSig(c.first, &uFirst, &uLast) != 0, c.second) << c.first;
    if (c.second) {
      EXPECT_EQ(uFirst + uLast, 0u);
    }
  }
}

TEST_F(BookTest, ListingShowsWeightsOfTheWorkedExample) {
  const UINT64 sig = Key();
  WriteBook("book.bin", {Entry(sig, San("e4").uMove, 10, 5, 5), Entry(sig, San("d4").uMove, 1, 0, 4),
                         Entry(sig, San("c4").uMove, 1, 0, 5), Entry(sig, San("Nf3").uMove, 0, 30, 0)});
  std::string sOut;
  // Starts nonzero, so the zero checked below has to come from BookMove.
  MOVE mv{1};
  sOut = Output([&] { mv = BookMove(&g_RootPosition, BOOK_LIST_MOVES); });
  EXPECT_EQ(mv.uMove, 0u) << "listing alone plays nothing";
  char szHeader[80];
  std::snprintf(szHeader, sizeof(szHeader), " BookMove: List of moves in position 0x%llx:\n",
                static_cast<unsigned long long>(sig));
  EXPECT_EQ(sOut.find(szHeader), 0u) << sOut;
  // The percentages are shares of the total weight of 14: e4 weighs 13 (13/14 = 92.857%) and d4
  // weighs 1 (1/14 = 7.143%). c4 and Nf3 weigh nothing but are still listed.
  for (const char* szLine : {"e4   [+10 =5 -5] \"(null)\" @ 92.857\n", "d4   [+1 =0 -4] \"(null)\" @ 7.143\n",
                             "c4   [+1 =0 -5] \"(null)\" @ 0.000\n", "Nf3  [+0 =30 -0] \"(null)\" @ 0.000\n"}) {
    EXPECT_NE(sOut.find(szLine), std::string::npos) << szLine << sOut;
  }
  EXPECT_NE(sOut.find("\n00. "), std::string::npos);
  EXPECT_NE(sOut.find("\n03. "), std::string::npos);
  EXPECT_TRUE(sOut.ends_with(" Total weight was 14.\n\n")) << sOut;
}

TEST_F(BookTest, TournamentModeTakesTheFirstBestAndRandomModeTakesBoth) {
  const UINT64 sig = Key();
  const MOVE e4 = San("e4"), d4 = San("d4");
  WriteBook("book.bin", {Entry(sig, e4.uMove, 10, 5, 5), Entry(sig, d4.uMove, 10, 5, 5)});
  // Both records have equal counts, so the tie goes to the one that comes first in the book, which
  // is the one with the lower move word.
  const MOVE mvFirst = d4.uMove < e4.uMove ? d4 : e4;
  std::set<ULONG> seen;
  Output([&] {
    g_uTournamentMode = 1;
    for (int i = 0; i < 20; i++) EXPECT_TRUE(IS_SAME_MOVE(BookMove(&g_RootPosition, BOOK_CHOOSE_MOVE), mvFirst));
    g_uTournamentMode = 0;
    // The mask drops the top four bits of the move word, here and in the expected set, so only the
    // remaining bits are compared. With 200 draws between equal weights, missing one of the moves
    // is practically impossible.
    for (int i = 0; i < 200; i++) seen.insert(BookMove(&g_RootPosition, BOOK_CHOOSE_MOVE).uMove & 0x0FFFFFFF);
  });
  EXPECT_EQ(seen, (std::set<ULONG>{e4.uMove & 0x0FFFFFFF, d4.uMove & 0x0FFFFFFF}));
}

TEST_F(BookTest, FlagsForbidOrForceAMove) {
  const UINT64 sig = Key();
  const MOVE e4 = San("e4"), d4 = San("d4"), c4 = San("c4");
  // The two forbidden moves have far better results than c4, so c4 can win every draw only if the
  // flags take them out of the choice.
  WriteBook("book.bin", {Entry(sig, e4.uMove, 100, 0, 0, BOOK_FLAG_DONT_PLAY),
                         Entry(sig, d4.uMove, 100, 0, 0, BOOK_FLAG_NEVER_PLAY), Entry(sig, c4.uMove, 1, 0, 0)});
  Output([&] {
    for (int i = 0; i < 20; i++) EXPECT_TRUE(IS_SAME_MOVE(BookMove(&g_RootPosition, BOOK_CHOOSE_MOVE), c4));
  });

  // d4 has nothing but losses, so only its flag can put it ahead of e4.
  WriteBook("book.bin", {Entry(sig, e4.uMove, 100, 0, 0), Entry(sig, d4.uMove, 0, 0, 9, BOOK_FLAG_PLAY_NOW)});
  Output([&] {
    for (int i = 0; i < 20; i++) EXPECT_TRUE(IS_SAME_MOVE(BookMove(&g_RootPosition, BOOK_CHOOSE_MOVE), d4));
  });
  // The flag forces the choice but does not alter the weight: d4 is still listed at 0.000.
  const std::string sList = Output([&] { BookMove(&g_RootPosition, BOOK_LIST_MOVES); });
  EXPECT_NE(sList.find("d4   [+0 =0 -9] \"(null)\" @ 0.000"), std::string::npos) << sList;

  // Nothing playable: no move, and the listing prints nothing at all.
  WriteBook("book.bin", {Entry(sig, e4.uMove, 100, 0, 0, BOOK_FLAG_NEVER_PLAY)});
  EXPECT_EQ(Output([&] { EXPECT_EQ(BookMove(&g_RootPosition, BOOK_LIST_MOVES).uMove, 0u); }), "");
}

TEST_F(BookTest, OnlyTheFirst32RecordsOfAPositionCount) {
  std::vector<BOOK_ENTRY> v(40, Entry(Key(), San("e4").uMove, 3, 0, 0));
  v[39].mv = San("d4");  // a higher move word would sort last; keep it last anyway
  // The bytes are written in vector order, so d4 stays at index 39, beyond the records that count.
  WriteFile("book.bin", Bytes(v));
  const std::string sOut = Output([&] { BookMove(&g_RootPosition, BOOK_LIST_MOVES); });
  EXPECT_NE(sOut.find("\n31. e4 "), std::string::npos) << sOut;
  EXPECT_EQ(sOut.find("\n32. "), std::string::npos) << sOut;
  // 32 records of weight 3 give 96; all 40 would give 120.
  EXPECT_NE(sOut.find(" Total weight was 96.\n"), std::string::npos) << sOut;
}

TEST_F(BookTest, MoveThatRepeatsAGamePositionIsNotPlayed) {
  const MOVE nf3 = San("Nf3");
  WriteBook("book.bin", {Entry(Key(), nf3.uMove, 5, 0, 0)});
  // Control run: the same record is played while the position has not yet been repeated.
  Output([&] { EXPECT_TRUE(IS_SAME_MOVE(BookMove(&g_RootPosition, BOOK_CHOOSE_MOVE), nf3)); });
  // Back in the start position after four quiet moves: Nf3 would repeat.
  ASSERT_TRUE(pgn_test::PlaySans({"Nf3", "Nf6", "Ng1", "Ng8"}));
  const std::string sOut = Output([&] { EXPECT_EQ(BookMove(&g_RootPosition, BOOK_CHOOSE_MOVE).uMove, 0u); });
  // Empty output shows that the signature was found, since a miss prints a message; it is the move
  // itself that was turned down.
  EXPECT_EQ(sOut, "");
}

TEST_F(BookTest, ForeignRecordsNeverReachTheBoard) {
  const std::string sFen = pgn_test::Fen(&g_RootPosition);
  const MOVE e4 = San("e4");
  // The fixed seed gives the same records on every run.
  std::mt19937 rng(7);
  std::vector<BOOK_ENTRY> v;
  for (int i = 0; i < 30; i++) {
    // Random move words with the largest win and draw counts, some of them flagged to be played at
    // once: if one were accepted, it would outweigh or override the real e4.
    v.push_back(Entry(Key(), static_cast<ULONG>(rng()), 0xFFFFFFFFu, 0xFFFFFFFFu, static_cast<ULONG>(rng()),
                      static_cast<ULONG>(rng()) & BOOK_FLAG_PLAY_NOW));
  }
  // e4 without its pawn, and e4 as a knight: neither is the legal e4.
  v.push_back(Entry(Key(), e4.uMove & ~0x000F0000u, 9, 0, 0, BOOK_FLAG_PLAY_NOW));
  // The moved piece sits in bits 16 to 19 of the move word, so this swaps the pawn for a knight
  // and keeps the squares.
  v.push_back(Entry(Key(), (e4.uMove & ~0x000F0000u) | (WHITE_KNIGHT << 16), 9, 0, 0, BOOK_FLAG_PLAY_NOW));
  v.push_back(Entry(Key(), e4.uMove, 1, 0, 0));
  WriteBook("book.bin", v);
  Output([&] {
    // The real e4 has one win and no flag, so it is chosen every time only if no foreign record
    // takes part.
    for (int i = 0; i < 20; i++) EXPECT_TRUE(IS_SAME_MOVE(BookMove(&g_RootPosition, BOOK_CHOOSE_MOVE), e4));
    BookMove(&g_RootPosition, BOOK_LIST_MOVES);
  });
  // The same FEN as before shows that neither choosing nor listing left a move on the board.
  EXPECT_EQ(pgn_test::Fen(&g_RootPosition), sFen);
}

// One damaged file and the message it must cause. szName also becomes the test's name suffix, so
// it may hold only characters that are valid there.
struct DAMAGED_BOOK_CASE {
  const char* szName;
  std::size_t uBytes;  // of a valid two-record book for the start position, or garbage
  bool fGarbage;
  // May be empty: find then succeeds at position 0, and only the other checks apply.
  const char* szMessage;
};

class DamagedBookTest : public BookTest, public testing::WithParamInterface<DAMAGED_BOOK_CASE> {};

TEST_P(DamagedBookTest, GivesNoMoveAndLeavesTheBoardAlone) {
  const DAMAGED_BOOK_CASE& c = GetParam();
  const std::string sFen = pgn_test::Fen(&g_RootPosition);
  // Two records make 72 bytes, and the cut below keeps the first uBytes of them: 50 leaves one
  // whole record and 14 bytes of the second.
  std::string sBytes = Bytes({Entry(Key(), San("e4").uMove, 5, 0, 0), Entry(Key(), San("e4").uMove, 5, 0, 0)});
  if (c.fGarbage) {
    std::mt19937 rng(3);
    sBytes.clear();
    for (std::size_t i = 0; i < c.uBytes; i++) sBytes.push_back(static_cast<char>(rng()));
  }
  WriteFile("book.bin", sBytes.substr(0, c.uBytes));
  const std::string sOut = Output([&] { EXPECT_EQ(BookMove(&g_RootPosition, BOOK_CHOOSE_MOVE).uMove, 0u); });
  EXPECT_NE(sOut.find(c.szMessage), std::string::npos) << sOut;
  EXPECT_NE(sOut.find("BookMove: Signature not in book.\n"), std::string::npos) << sOut;
  EXPECT_EQ(pgn_test::Fen(&g_RootPosition), sFen);
}

// Garbage is 500 whole records, so it passes the size check and the search runs over unsorted
// signatures. Seven more bytes make the size itself wrong.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedBookTest,
    testing::Values(DAMAGED_BOOK_CASE{"Truncated", 50, false, "_BookCount: Size is 50... not a mult of 36!\n"},
                    DAMAGED_BOOK_CASE{"Empty", 0, false, "BookFindSig: Opening book \"book.bin\" is empty.\n"},
                    DAMAGED_BOOK_CASE{"Garbage", 36 * 500, true, ""},
                    DAMAGED_BOOK_CASE{"GarbageOddSize", 36 * 500 + 7, true, "not a mult of 36"}),
    [](const testing::TestParamInfo<DAMAGED_BOOK_CASE>& info) { return info.param.szName; });

TEST_F(BookTest, MissingBookIsCreatedEmptyByTheProbe) {
  const std::string sOut = Output([&] { EXPECT_EQ(BookMove(&g_RootPosition, BOOK_CHOOSE_MOVE).uMove, 0u); });
  EXPECT_EQ(sOut, "BookFindSig: Opening book \"book.bin\" is empty.\nBookMove: Signature not in book.\n");
  EXPECT_TRUE(SystemDoesFileExist("book.bin"));
  EXPECT_EQ(ReadFile("book.bin"), "");
  // The probe leaves no book handle open behind it.
  EXPECT_EQ(g_iBookFile, -1);
}

TEST_F(BookTest, ProbeRefusesWithoutNameOrWhileBuilding) {
  g_Options.BookFileName[0] = '\0';
  EXPECT_EQ(Output([&] { BookMove(&g_RootPosition, BOOK_CHOOSE_MOVE); }), "BookMove: Could not open the book file.\n");
  // The name is put back so that the next refusal can only come from g_pMemBook.
  std::snprintf(g_Options.BookFileName, sizeof(g_Options.BookFileName), "book.bin");
  BOOK_ENTRY sSlot{};
  // A non-null g_pMemBook is what marks a build in progress; the probe must stop there although
  // the file name is valid.
  g_pMemBook = &sSlot;
  EXPECT_EQ(Output([&] { BookMove(&g_RootPosition, BOOK_CHOOSE_MOVE); }),
            "Cannot probe the book while its still being built!\n");
  // The global points at a local, so it must be cleared before sSlot goes out of scope.
  g_pMemBook = nullptr;
}

TEST_F(BookTest, ChosenMoveIsAnnouncedWhenAsked) {
  WriteBook("book.bin", {Entry(Key(), San("e4").uMove, 7, 2, 1)});
  g_Options.AnnounceOpening = 1;
  // The counts are printed as wins, draws and losses, in record order.
  EXPECT_EQ(Output([&] { BookMove(&g_RootPosition, BOOK_CHOOSE_MOVE); }), "tellothers book move e4 [+7 =2 -1]\n");
  g_Options.AnnounceOpening = 0;
  EXPECT_EQ(Output([&] { BookMove(&g_RootPosition, BOOK_CHOOSE_MOVE); }), "");
}

}  // namespace
}  // namespace book_test
