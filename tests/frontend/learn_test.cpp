// The tools that read game collections: the piece-square table learnt by
// psqt, and the positions before each mate shown by book hackhack.
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "frontend/cmd_learn.h"
#include "startup_run.h"

namespace {

using engine_test::EngineTest;
using engine_test::Lines;
using startup_test::ScratchDir;
using startup_test::WriteFile;

// Move 11 of each side is a quiet pawn move (c4 and c6), move 12 two
// captures; nothing before move 11 counts.
const char* const kBreyer =
    "[Event \"t\"]\n[White \"a\"]\n[Black \"b\"]\n[Result \"*\"]\n\n"
    "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6\n"
    "8. c3 O-O 9. h3 Nb8 10. d4 Nbd7 11. c4 c6 12. cxb5 axb5 *\n\n";
const char* const kShort = "[Event \"s\"]\n\n1. e4 e5 2. Nf3 Nc6 *\n\n";
const char* const kFoolsMate = "[Event \"f\"]\n\n1. f3 e5 2. g4 Qh4# 0-1\n\n";
const char* const kScholarsMate = "[Event \"m\"]\n\n1. e4 e5 2. Bc4 Nc6 3. Qh5 Nf6 4. Qxf7# 1-0\n\n";
const char* const kStalemate =
    "[Event \"st\"]\n\n1. e3 a5 2. Qh5 Ra6 3. Qxa5 h5 4. h4 Rah6 5. Qxc7 f6 6. Qxd7+ Kf7\n"
    "7. Qxb7 Qd3 8. Qxb8 Qh7 9. Qxc8 Kg6 10. Qe6 1/2-1/2\n\n";

class LearnTest : public EngineTest {
 protected:
  std::string File(const std::string& name, const std::string& text) {
    const std::string path = (dir_ / name).string();
    WriteFile(path, text);
    return path;
  }
  ScratchDir dir_;
};

// The table's rows: for each piece code 2..13 a comment, "{", the 128
// entries in rows of 16 (each row one board row and its off-board half),
// the last row closed by "},".
std::vector<std::vector<std::string>> TableRows(const std::string& out, std::string* pHead) {
  const std::size_t uStart = out.find("ULONG g_PSQT[12][128] = {\n");
  *pHead = out.substr(0, uStart == std::string::npos ? out.size() : uStart);
  std::vector<std::vector<std::string>> rows;
  if (uStart == std::string::npos) return rows;
  const std::vector<std::string> lines = Lines(out.substr(uStart));
  EXPECT_EQ(lines.size(), 1u + 12u * 11u + 1u);
  EXPECT_EQ(lines.back(), "};");
  for (std::size_t p = 0; p < 12 && 1 + p * 11 + 10 < lines.size(); p++) {
    const std::size_t b = 1 + p * 11;
    char szComment[32];
    std::snprintf(szComment, sizeof(szComment), "// Piece 0x%zx (", p + 2);
    EXPECT_EQ(lines[b].rfind(szComment, 0), 0u) << lines[b];
    EXPECT_EQ(lines[b + 1], "{");
    EXPECT_EQ(lines[b + 2], "");
    for (std::size_t r = 0; r < 8; r++) {
      std::string s = lines[b + 3 + r];
      if (r == 7) {
        EXPECT_EQ(s.substr(s.size() - 2), "},");
        s.resize(s.size() - 2);
      }
      EXPECT_EQ(s.size(), 16u * 5u) << s;
      std::vector<std::string> entries;
      for (std::size_t c = 0; c + 5 <= s.size(); c += 5) entries.push_back(s.substr(c, 5));
      rows.push_back(entries);
    }
  }
  return rows;
}

TEST_F(LearnTest, PsqtArgumentsAndFiles) {
  EXPECT_EQ(Run("psqt"), "Error (missing filename)\n");
  const std::string path = (dir_ / "none.pgn").string();
  EXPECT_EQ(Run("psqt " + path), "LearnPsqtFromPgn: file \"" + path + "\" doesn't exist.\n");
}

TEST_F(LearnTest, PsqtCountsQuietMovesElevenToFortyNine) {
  std::string head;
  const std::vector<std::vector<std::string>> rows = TableRows(Run("psqt " + File("b.pgn", kBreyer)), &head);
  ASSERT_EQ(rows.size(), 12u * 8u);
  EXPECT_NE(head.find("done)\r"), std::string::npos) << head;  // the progress line
  for (std::size_t p = 0; p < 12; p++) {
    for (std::size_t r = 0; r < 8; r++) {
      for (std::size_t c = 0; c < 16; c++) {
        // Black pawn (code 2) to c6 = 0x22, white pawn (code 3) to c4 = 0x42.
        const bool fCounted = c == 2 && ((p == 0 && r == 2) || (p == 1 && r == 4));
        EXPECT_EQ(rows[p * 8 + r][c], fCounted ? "1000," : "   0,") << p << " " << r << " " << c;
      }
    }
  }

  // Games too short to count: every entry 0, nothing divided by 0.
  const std::vector<std::vector<std::string>> zero = TableRows(Run("psqt " + File("s.pgn", kShort)), &head);
  ASSERT_EQ(zero.size(), 12u * 8u);
  for (const auto& row : zero) {
    for (const std::string& e : row) EXPECT_EQ(e, "   0,");
  }
}

TEST_F(LearnTest, HackhackShowsThePositionAFewMovesBeforeEachMate) {
  const std::string path =
      File("m.pgn", std::string(kFoolsMate) + kStalemate + kShort + kScholarsMate);
  const std::string out = Run("book hackhack " + path);
  std::size_t n = 0;
  for (const std::string& l : Lines(out)) n += l.rfind("King safeties: W=", 0) == 0 ? 1 : 0;
  EXPECT_EQ(n, 2u) << out;  // the stalemate and the unfinished game are skipped
  // Fool's mate has four plies: all go back.  Scholar's mate: four of seven.
  const std::size_t uFool = out.find("FEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  const std::size_t uScholar = out.find("FEN: rnbqkbnr/pppp1ppp/8/4p3/2B1P3/8/PPPP1PPP/RNBQK1NR b KQkq -");
  EXPECT_NE(uFool, std::string::npos) << out;
  EXPECT_NE(uScholar, std::string::npos) << out;
  EXPECT_LT(uFool, uScholar);

  const std::string missing = (dir_ / "none.pgn").string();
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(FindTerminalPositions(missing.c_str(), 4));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "FindTerminalPositions: file \"" + missing + "\" doesn't exist.\n");
  ::testing::internal::CaptureStdout();
  EXPECT_TRUE(FindTerminalPositions(path.c_str(), 1));
  const std::string one = ::testing::internal::GetCapturedStdout();
  // One ply back from fool's mate: black to move before Qh4#.
  EXPECT_NE(one.find("FEN: rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq"), std::string::npos) << one;
}

}  // namespace
