// The learned-openings listing and the user opening names.
#include "book/book_fixture.h"

namespace book_test {
namespace {

// Runs the learned-openings listing first with no data written, then on a damaged file, then on
// two valid records, and finally with user names loaded. Names are matched by position key, for
// learned records and book moves alike, and CleanupBook drops the name list.
TEST_F(BookTest, LearnedOpeningsListing) {
  EXPECT_EQ(Output(UpdateUserOpeningList), "Learned data on 0 openings:\n\n");
  EXPECT_TRUE(SystemDoesFileExist(LEARNED_OPENINGS_FILE));

  WriteFile(LEARNED_OPENINGS_FILE, std::string(25, 'x'));
  EXPECT_EQ(Output(UpdateUserOpeningList), "UpdateUserOpeningList: Corrupt bklearn.bin file.\n");

  LEARNED_OPENING rg[2] = {{Key(), 4, 5, 6, 0}, {77, 1, 2, 3, 0}};
  WriteFile(LEARNED_OPENINGS_FILE, std::string(reinterpret_cast<const char*>(rg), sizeof(rg)));
  EXPECT_EQ(Output(UpdateUserOpeningList), "Learned data on 2 openings:\n\n");

  // With a name for one key, its record is listed and the book shows it.
  const MOVE e4 = San("e4");
  WriteBook("book.bin", {Entry(Key(), e4.uMove, 1, 0, 0)});
  OfficiallyMakeMove(e4);
  // The listing names a book move after the position it leads to, so the key is taken after e4 and
  // the board is then reset.
  const UINT64 sigAfter = Key();
  ResetGameToStart();
  g_pUserOpeningList = static_cast<USER_OPENING*>(SystemAllocateMemory(3 * sizeof(USER_OPENING)));
  g_pUserOpeningList[0] = {77, SystemStrDup("Some Opening")};
  g_pUserOpeningList[1] = {sigAfter, SystemStrDup("King's Pawn")};
  // Both records are counted, but only key 77 has a name, so the start position's record gets no
  // line.
  EXPECT_EQ(Output(UpdateUserOpeningList),
            "Learned data on 2 openings:\n\nSome Opening                                  ww=1, dr=2, bw=3\n");
  EXPECT_NE(Output([] { BookMove(&g_RootPosition, BOOK_LIST_MOVES); }).find("e4   [+1 =0 -0] \"King's Pawn\""),
            std::string::npos);
  EXPECT_EQ(FindUserOpeningName(12345), nullptr);
  CleanupBook();
  EXPECT_EQ(g_pUserOpeningList, nullptr);
}

}  // namespace
}  // namespace book_test
