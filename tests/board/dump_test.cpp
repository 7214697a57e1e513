// The dump routines' exact layouts: glyphs, flag letters, the board diagram,
// the FEN dump in both modes and the field-by-field move dump.
#include "board/dump.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>

#include "board/data.h"
#include "board/fen.h"
#include "board/options.h"
#include "board_fixture.h"

namespace {

using board_test::Fen;

// Pins the exact text of the dump routines, so a change of spacing, field width or letter shows up
// as a failure. Printed output is taken by capturing stdout. The position dump has two forms
// chosen by the global g_Options.Xboard, so each test that calls it saves the option, sets it and
// puts it back before checking the text.
const char* const kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

TEST(Dump, PieceGlyphs) {
  // The low bit picks the mark, '*' for even black codes and '.' for odd white ones; the rest is
  // the piece type. Codes 0, 1, 14 and 15 belong to no piece and must give two question marks.
  struct {
    PIECE p;
    const char* sz;
  } cases[] = {{13, ".K"}, {2, "*p"}, {3, ".P"}, {4, "*n"}, {7, ".B"}, {8, "*r"}, {11, ".Q"},
               {12, "*k"}, {0, "??"}, {1, "??"}, {14, "??"}, {15, "??"}};
  for (const auto& c : cases) EXPECT_STREQ(PieceGlyph(c.p), c.sz) << c.p;
}

TEST(Dump, MoveFlagLetters) {
  // The letters come out in the fixed order S, E, +, !, not in bit order: S is 1, ! is 2, E is 4
  // and + is 8, so 10 gives "+!".
  struct {
    ULONG u;
    const char* sz;
  } cases[] = {{15, "SE+!"}, {12, "E+"}, {0, ""}, {1, "S"}, {2, "!"}, {10, "+!"}, {5, "SE"}};
  for (const auto& c : cases) EXPECT_STREQ(MoveFlagsToText(c.u), c.sz) << c.u;
}

TEST(Dump, DiagramOfTheStartPosition) {
  const POSITION pos = Fen(kStart);
  // Dark squares are framed by colons and light ones by blanks. A row's number at the right plus
  // the column number on top is the square: 0x60 + 0x04 = 0x64, e2.
  const std::string expected =
      "    0x00 0x01 0x02 0x03 0x04 0x05 0x06 0x07\n"
      "   +---------------------------------------+\n"
      " 8 | *r |:*n:| *b |:*q:| *k |:*b:| *n |:*r:| 0x00\n"
      " 7 |:*p:| *p |:*p:| *p |:*p:| *p |:*p:| *p | 0x10\n"
      " 6 |    |::::|    |::::|    |::::|    |::::| 0x20\n"
      " 5 |::::|    |::::|    |::::|    |::::|    | 0x30\n"
      " 4 |    |::::|    |::::|    |::::|    |::::| 0x40\n"
      " 3 |::::|    |::::|    |::::|    |::::|    | 0x50\n"
      " 2 | .P |:.P:| .P |:.P:| .P |:.P:| .P |:.P:| 0x60\n"
      " 1 |:.R:| .N |:.B:| .Q |:.K:| .B |:.N:| .R | 0x70\n"
      "   +---------------------------------------+\n"
      "     A    B    C    D    E    F    G    H\n\n";
  EXPECT_EQ(DrawTextBoard(&pos), expected);
}

TEST(Dump, PositionInXboardModeIsOneCommentLine) {
  const POSITION pos = Fen(kStart);
  const FLAG fSaved = g_Options.Xboard;
  g_Options.Xboard = TRUE;
  testing::internal::CaptureStdout();
  DumpPosition(&pos);
  const std::string out = testing::internal::GetCapturedStdout();
  g_Options.Xboard = fSaved;
  EXPECT_EQ(out, "; PositionToFen(pos): rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 0\n");
}

TEST(Dump, PositionOutsideXboardModeHasFenAndDiagram) {
  const POSITION pos = Fen("4k3/8/8/8/8/8/8/4K3 b - - 12 40");
  const FLAG fSaved = g_Options.Xboard;
  g_Options.Xboard = FALSE;
  testing::internal::CaptureStdout();
  DumpPosition(&pos);
  const std::string out = testing::internal::GetCapturedStdout();
  g_Options.Xboard = fSaved;
  // The full-move number 40 is not kept, so the FEN ends in 0. The diagram brings its own blank
  // line, and the dump adds one more newline.
  EXPECT_EQ(out, std::string("FEN: 4k3/8/8/8/8/8/8/4K3 b - - 12 0\n\n\n") + DrawTextBoard(&pos) + "\n");
}

TEST(Dump, MoveFields) {
  // e7xd8=Q with check: from 0x14, to 0x03, white pawn, black rook, white
  // queen, flags special and checking.
  MOVE mv;
  mv.uMove = MAKE_MOVE(0x14, 0x03, WHITE_PAWN, BLACK_ROOK, WHITE_QUEEN,
                       MOVE_FLAG_SPECIAL | MOVE_FLAG_CHECKING);
  testing::internal::CaptureStdout();
  DumpMove(mv);
  const std::string out = testing::internal::GetCapturedStdout();
  // The word reads from the low byte: 0x14, 0x03, then 0x83 for captured 8 over moved 3, and 0x9b
  // for flags 9 (1 + 8) over promoted 11.
  EXPECT_EQ(out,
            "--------------------------------------------------------------------------------\n"
            "MOVE:\n"
            "  +0x000 uMove                     : 0x9b830314\n"
            "  +0x000 cFrom      <pos 0, 8 bits>: 0x14 (e7)\n"
            "  +0x001 cTo        <pos 0, 8 bits>: 0x3 (d8)\n"
            "  +0x002 pMoved     <pos 0, 4 Bits>: 0x3 (.P)\n"
            "  +0x002 pCaptured  <pos 4, 4 Bits>: 0x8 (*r)\n"
            "  +0x003 pPromoted  <pos 0, 4 Bits>: 0xb (.Q)\n"
            "  +0x003 bvFlags    <pos 4, 4 Bits>: 0x9 (S+)\n");
}

TEST(Dump, NullMoveFieldsAndThePanicHook) {
  const POSITION pos = Fen(kStart);
  const FLAG fSaved = g_Options.Xboard;
  g_Options.Xboard = TRUE;
  testing::internal::CaptureStdout();
  // The hook takes the position's address as an integer, then a move word. 0 is the null move,
  // whose fields must still print although square 0 is a8 and piece 0 has no glyph.
  PanicDumpHook(reinterpret_cast<std::uintptr_t>(&pos), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  g_Options.Xboard = fSaved;
  EXPECT_EQ(out.rfind("; PositionToFen(pos): rnbqkbnr/", 0), 0u) << out;
  EXPECT_NE(out.find("  +0x000 cFrom      <pos 0, 8 bits>: 0x0 (a8)\n"), std::string::npos);
  EXPECT_NE(out.find("  +0x002 pCaptured  <pos 4, 4 Bits>: 0x0 (?" "?)\n"), std::string::npos);
  EXPECT_NE(out.find("  +0x003 bvFlags    <pos 4, 4 Bits>: 0x0 ()\n"), std::string::npos);
}

}  // namespace
