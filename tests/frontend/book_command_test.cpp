// The book command through the real engine: its usage texts, the matching
// of sub-commands, tournament mode, the import's checks and a build and
// listing from a PGN file.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/child_process.h"
#include "session_driver.h"

namespace {

using session_test::Contains;
using session_test::EngineSession;

// The lines a command printed before the pong of the next ping.
std::vector<std::string> Answer(EngineSession& e, const std::string& sCommand) {
  e.Send(sCommand);
  std::vector<std::string> v = e.Sync();
  EXPECT_TRUE(e.matched()) << sCommand;
  if (!v.empty()) v.pop_back();
  return v;
}

TEST(BookCommandTest, UsageTextsAndSubcommandMatching) {
  EngineSession e({"--logfile", "-"});
  ASSERT_TRUE(e.Started());
  e.Send("xboard");
  e.Sync();

  const std::vector<std::string> vUsage = Answer(e, "book");
  EXPECT_EQ(vUsage, (std::vector<std::string>{
                        "Available opening book commands:", "",
                        "    book name          : set opening book file",
                        "    book import        : import PGN or EDT data to book file",
                        "    book dump learning : show book learning",
                        "    book dump moves    : show book moves in current position",
                        "    book edit          : edit book moves in current position",
                        "    book tourn         : view / toggle tournament mode",
                        "    book openings      : read opening line names PGN file",
                        "    book hackhack      : read PGN files looking for mate", ""}));

  struct { const char* szCommand; std::vector<std::string> vLines; } rgCases[] = {
      {"book edit", {}},
      {"book tou", {}},  // shorter than the five letters that tournamentmode needs
      {"book tourn", {"Tournament mode is currently FALSE."}},
      {"BOOK TOURNAMENTMODE True", {"Tournament mode set to TRUE."}},
      {"book tourn yes", {"Usage: book tournamentmode [<true | false>]"}},
      {"book tournXYZ", {"Tournament mode is currently TRUE."}},
      {"book tourn F", {"Tournament mode set to FALSE."}},
      {"book name", {"Usage: book name <required-filename>"}},
      {"book dump", {"Available book dump commands:", "    book dump learning : show book learning",
                     "    book dump moves    : show book moves in currentposition", ""}},
      {"book hackhack", {"Usage: book hackhack <required-filename>"}},
      {"book openings", {"Usage: book openings <required-filename>"}},
      {"book openings nothere.pgn", {"Error (file doesn't exist): nothere.pgn"}},
      {"book import", {"Usage: book import <required-filename>"}},
      {"book import nothere.pgn", {"Error (file doesn't exist): nothere.pgn"}},
      {"book dump learn", {"Learned data on 0 openings:", ""}},
  };
  for (const auto& c : rgCases) EXPECT_EQ(Answer(e, c.szCommand), c.vLines) << c.szCommand;
}

TEST(BookCommandTest, ImportChecksTheFileThenBuildsAndLists) {
  TempDirectory dir;
  const std::string sPgn = dir / "games.PGN";
  const std::string sText = dir / "games.txt";
  const std::string sNoDot = dir / "games";
  const std::string sBook = dir / "my.bin";
  {
    std::ofstream f(sPgn);
    for (int i = 0; i < 3; i++) f << "[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 Nc6 1-0\n\n";
    f << "[Result \"0-1\"]\n\n1. d4 d5 2. c4 0-1\n\n[Result \"0-1\"]\n\n1. d4 d5 0-1\n\n";
  }
  std::ofstream(sText) << "x";
  std::ofstream(sNoDot) << "x";

  EngineSession e({"--logfile", "-"});
  ASSERT_TRUE(e.Started());
  e.Send("xboard");
  e.Sync();
  EXPECT_EQ(Answer(e, "book import " + sText), std::vector<std::string>{"Error (unknown filetype): " + sText});
  EXPECT_EQ(Answer(e, "book import " + sNoDot), std::vector<std::string>{"Error (unknown filetype): " + sNoDot});
  EXPECT_EQ(Answer(e, "book name " + sBook), std::vector<std::string>{"Opening book name set to \"" + sBook + "\""});

  std::vector<std::string> v = Answer(e, "book import " + sPgn);
  ASSERT_FALSE(v.empty());
  EXPECT_EQ(v.front(), "The opening book " + sBook + " does not exists, creating new book");
  EXPECT_NE(v.back().find("Book successfully built."), std::string::npos) << v.back();

  Answer(e, "new");
  v = Answer(e, "book dump moves");
  ASSERT_EQ(v.size(), 5u);
  EXPECT_EQ(v[1], "00. d4   [+0 =0 -2] \"(null)\" @ 0.000");
  EXPECT_EQ(v[2], "01. e4   [+3 =0 -0] \"(null)\" @ 100.000");
  EXPECT_EQ(v[3], " Total weight was 3.");

  v = Answer(e, "book import " + sPgn);
  ASSERT_FALSE(v.empty());
  EXPECT_EQ(v.front(), "The opening book " + sBook + " already exists, importing new lines");
  Answer(e, "new");
  v = Answer(e, "book dump moves");
  ASSERT_EQ(v.size(), 5u);
  EXPECT_EQ(v[2], "01. e4   [+6 =0 -0] \"(null)\" @ 100.000");

}

}  // namespace
