// The evaldna command, run in-process: what it prints to the console and to
// the log, and what it does to the weights and files.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "eval/dna.h"
#include "frontend/cmd_evaldna.h"
#include "platform/posix.h"
#include "eval/dna_fixture.h"
#include "platform/special_files.h"
#include "startup_run.h"

namespace {

namespace fs = std::filesystem;

using dna_test::CurrentWeights;
using dna_test::DnaText;
using dna_test::ReadFileBytes;
using dna_test::SetWeights;
using startup_test::RunEngine;

struct Output {
  std::string console;  // standard output
  std::string log;      // the log file: everything traced plus log-only lines
};

// Keeps the weights, gives a scratch directory, and runs the command with a
// temporary log file so that console and log output can be told apart.
class EvalDnaCommandTest : public dna_test::WeightsTest {
 protected:

  Output Run(std::vector<std::string> words) {
    std::vector<char*> argv;
    std::string line;
    for (std::string& word : words) {
      argv.push_back(word.data());
      line += (line.empty() ? "" : " ") + word;
    }
    std::FILE* pLog = std::tmpfile();
    EXPECT_NE(pLog, nullptr);
    std::FILE* pOldLog = g_pLogFile;
    g_pLogFile = pLog;
    testing::internal::CaptureStdout();
    EvalDnaCommand(line.data(), static_cast<ULONG>(argv.size()), argv.data(), nullptr);
    Output out;
    out.console = testing::internal::GetCapturedStdout();
    g_pLogFile = pOldLog;
    std::fflush(pLog);
    std::rewind(pLog);
    for (int c; (c = std::fgetc(pLog)) != EOF;) out.log += static_cast<char>(c);
    std::fclose(pLog);
    return out;
  }
};

TEST_F(EvalDnaCommandTest, UsageAndArgumentErrors) {
  struct Case {
    std::vector<std::string> words;
    const char* szExpected;
  } cases[] = {
      {{"evaldna"}, "Usage: evaldna <read | write> <filename>\n       evaldna dump\n"},
      {{"evaldna", "write"}, "Error (missing argument)\n"},
      {{"evaldna", "read"}, "Error (missing argument)\n"},
      {{"evaldna", "LOAD"}, "Error (missing argument)\n"},
      {{"evaldna", "frobnicate", "x"}, ""},
  };
  for (const Case& c : cases) {
    const Output out = Run(c.words);
    EXPECT_EQ(out.console, c.szExpected) << c.words.back();
    EXPECT_EQ(out.log, c.szExpected) << c.words.back();
  }
  EXPECT_EQ(CurrentWeights(), m_saved);
}

TEST_F(EvalDnaCommandTest, DumpPrintsTheText) {
  const std::string expected = "EvalDNA: " + DnaText() + "\n";
  const Output out = Run({"evaldna", "Dump"});
  EXPECT_EQ(out.console, expected);
  EXPECT_EQ(out.log, expected);
}

// A text longer than one printer call formats (8191 characters) comes out
// whole.
TEST_F(EvalDnaCommandTest, DumpOfWideWeightsIsComplete) {
  SetWeights(std::vector<INT>(DNA_WEIGHT_COUNT, -1234567));
  const std::string text = DnaText();
  ASSERT_GT(text.size(), 8191u);
  EXPECT_EQ(Run({"evaldna", "dump"}).console, "EvalDNA: " + text + "\n");
}

TEST_F(EvalDnaCommandTest, WriteThenRefuseToOverwrite) {
  const std::string path = PathOf("out.dna");
  Output out = Run({"evaldna", "WRITE", path});
  EXPECT_EQ(out.console, "DNA file written.\n");
  const std::string written = ReadFileBytes(path);
  EXPECT_EQ(written, DnaText());

  g_KnightSquare[0x34] = 77;
  out = Run({"evaldna", "write", path});
  EXPECT_EQ(out.console, "Error writing dna file.\n");
  EXPECT_EQ(ReadFileBytes(path), written);
}

TEST_F(EvalDnaCommandTest, ReadAndLoadReplaceTheWeights) {
  for (const char* szVerb : {"read", "Load"}) {
    SCOPED_TRACE(szVerb);
    SetWeights(m_saved);
    const std::string path = PathOf(szVerb);
    {
      std::ofstream file(path, std::ios::binary);
      file << "# tuned\n";
      for (ULONG u = 0; u < DNA_WEIGHT_COUNT; ++u) file << static_cast<int>(u % 5) - 2 << "\n";
    }
    const Output out = Run({"evaldna", szVerb, path});
    const std::string loaded = "Loaded dna file \"" + path + "\"\n";
    EXPECT_EQ(out.console, loaded);
    // The new text goes to the log only.
    EXPECT_EQ(out.log, loaded + "(New) dna: " + DnaText() + "\n");
    EXPECT_EQ(g_TradePiecesBonus[0][0], -2);
    EXPECT_EQ(g_LostCastlingRight[0], 1869 % 5 - 2);
  }
}

TEST_F(EvalDnaCommandTest, ReadFailures) {
  const std::string missing = PathOf("nosuch.dna");
  Output out = Run({"evaldna", "read", missing});
  EXPECT_EQ(out.console, "Failed to open file \"" + missing + "\"\nError reading dna file.\n");
  EXPECT_EQ(CurrentWeights(), m_saved);

  // Too few numbers: the command fails and no weight changes, not even
  // the first ones the file does hold.
  const std::string shortFile = PathOf("short.dna");
  { std::ofstream(shortFile) << "7,7,7,7\n"; }
  out = Run({"evaldna", "load", shortFile});
  EXPECT_EQ(out.console, "Error reading dna file.\n");
  EXPECT_EQ(out.log, "Error reading dna file.\n");
  EXPECT_EQ(CurrentWeights(), m_saved);
}

// The default text as the engine writes it, one line per array, with one
// line (1-based) edited.
std::string EditLine(const std::string& text, std::size_t uLine,
                     const std::function<std::string(const std::string&)>& edit) {
  std::istringstream in(text);
  std::string out;
  std::string line;
  for (std::size_t u = 1; std::getline(in, line); ++u) {
    out += (u == uLine ? edit(line) : line) + "\n";
  }
  return out;
}

// The first weight of a line replaced.
std::function<std::string(const std::string&)> FirstWeight(const std::string& replacement) {
  return [replacement](const std::string& line) {
    return replacement + line.substr(std::min(line.find(','), line.size()));
  };
}

// A file that holds more or fewer numbers than the weights, or a number that
// is not a weight, is refused whole: no weight changes, neither before nor
// after the fault.
TEST_F(EvalDnaCommandTest, MalformedFilesChangeNothing) {
  SetWeights(std::vector<INT>(DNA_WEIGHT_COUNT, 3));
  const std::vector<INT> before = CurrentWeights();
  SetWeights(m_saved);
  const std::string written = DnaText();
  SetWeights(before);
  ASSERT_EQ(written.substr(written.size() - 5), "\n-23\n");

  struct Case {
    const char* szWhat;
    std::string content;
  };
  const Case cases[] = {
      {"values left over on a line", EditLine(written, 6, [](const std::string& l) { return l + ",1,2,3"; })},
      {"a value left over at the end", written + "7\n"},
      {"values left over after a comment", written + "# more\n1 2\n"},
      {"a value missing on a line",
       EditLine(written, 6, [](const std::string& l) { return l.substr(0, l.rfind(',')); })},
      {"the last line missing", written.substr(0, written.size() - 4)},
      {"an empty file", ""},
      {"far above the range", EditLine(written, 11, FirstWeight("99999999999999999999"))},
      {"just above the range", EditLine(written, 11, FirstWeight("2147483648"))},
      {"just below the range", EditLine(written, 11, FirstWeight("-2147483649"))},
      {"far below the range", EditLine(written, 11, FirstWeight("-99999999999999999999"))},
      {"a word for a weight", EditLine(written, 11, FirstWeight("abc"))},
      {"a lone minus", EditLine(written, 11, FirstWeight("-"))},
      {"a minus inside a number", EditLine(written, 11, FirstWeight("5-3"))},
      {"a fraction", EditLine(written, 11, FirstWeight("1.5"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szWhat);
    const std::string path = PathOf("edited.dna");
    { std::ofstream(path, std::ios::binary) << c.content; }
    const Output out = Run({"evaldna", "read", path});
    EXPECT_EQ(out.console, "Error reading dna file.\n");
    EXPECT_EQ(out.log, "Error reading dna file.\n");
    EXPECT_EQ(CurrentWeights(), before);
    fs::remove(path);
  }

  // At start-up such a file is fatal, as an unreadable one is.
  const std::string path = PathOf("left-over.dna");
  { std::ofstream(path, std::ios::binary) << cases[0].content; }
  const startup_test::RunResult run =
      RunEngine(VANTREL_BINARY, {"--logfile", "-", "--dnafile", path}, m_dir, 20);
  EXPECT_EQ(run.status, 255);
  EXPECT_NE(run.err.find("Vantrel PANIC 0xb ("), std::string::npos) << run.err;
}

// What the engine writes it reads back as it was: written again, the file is
// the same, for the defaults and for other weights.
TEST_F(EvalDnaCommandTest, WriteReadWriteGivesTheSameFile) {
  std::vector<INT> other(DNA_WEIGHT_COUNT);
  for (std::size_t i = 0; i < other.size(); ++i) {
    other[i] = static_cast<INT>(i % 2 ? -static_cast<INT>(i * 1000003) : static_cast<INT>(i));
  }
  other.front() = INT_MIN;
  other.back() = INT_MAX;
  for (const std::vector<INT>& weights : {m_saved, other}) {
    SetWeights(weights);
    const std::string first = PathOf("first.dna");
    const std::string second = PathOf("second.dna");
    ASSERT_EQ(Run({"evaldna", "write", first}).console, "DNA file written.\n");
    SetWeights(std::vector<INT>(DNA_WEIGHT_COUNT, 3));
    ASSERT_EQ(Run({"evaldna", "read", first}).console, "Loaded dna file \"" + first + "\"\n");
    EXPECT_EQ(CurrentWeights(), weights);
    ASSERT_EQ(Run({"evaldna", "write", second}).console, "DNA file written.\n");
    EXPECT_EQ(ReadFileBytes(second), ReadFileBytes(first));
    fs::remove(first);
    fs::remove(second);
  }
}

// Weights that load are never too wide to print or to write back: 1,869
// nine-digit weights and one ten-digit weight fill the 18,700 characters the
// reader takes, and their text needs one more.
TEST_F(EvalDnaCommandTest, WidestLoadableWeightsDumpAndWrite) {
  std::string file;
  for (ULONG u = 0; u + 1 < DNA_WEIGHT_COUNT; ++u) file += "123456789,";
  file += "1234567890";
  const std::string path = PathOf("widest.dna");
  { std::ofstream(path, std::ios::binary) << file; }
  ASSERT_EQ(Run({"evaldna", "read", path}).console, "Loaded dna file \"" + path + "\"\n");

  const std::string text = DnaText();
  ASSERT_EQ(text.size(), 18701u);
  EXPECT_EQ(Run({"evaldna", "dump"}).console, "EvalDNA: " + text + "\n");
  const std::string written = PathOf("written.dna");
  EXPECT_EQ(Run({"evaldna", "write", written}).console, "DNA file written.\n");
  EXPECT_EQ(ReadFileBytes(written), text);
}

// A device that never ends and a FIFO without a writer are refused at once.
TEST_F(EvalDnaCommandTest, EndlessOrBlockingSourcesAreRefused) {
  std::vector<std::string> paths;
  ASSERT_TRUE(special_files::MakeEndlessAndBlockingSources(m_dir.string(), &paths));
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    EXPECT_EQ(Run({"evaldna", "read", path}).console,
              "Failed to open file \"" + path + "\"\nError reading dna file.\n");
    EXPECT_EQ(CurrentWeights(), m_saved);
    // At start-up an unreadable weights file is fatal, and quickly so.
    const startup_test::RunResult run =
        RunEngine(VANTREL_BINARY, {"--logfile", "-", "--dnafile", path}, m_dir, 20);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 255);
    EXPECT_NE(run.out.find("Failed to open file \"" + path + "\"\n"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("Vantrel PANIC 0xb ("), std::string::npos) << run.err;
  }
}

// The engine itself: --dnafile reads the weights before the log is opened.
TEST_F(EvalDnaCommandTest, EngineWithMissingDnaFilePanics) {
  const startup_test::RunResult run = RunEngine(VANTREL_BINARY, {"--dnafile", "nosuch"}, m_dir);
  EXPECT_EQ(run.status, 255);
  EXPECT_NE(run.out.find("Failed to open file \"nosuch\"\n"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("Vantrel PANIC 0xb ("), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("Location: main at line "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("\nnosuch\n"), std::string::npos) << run.err;
  // The log is opened after the command line, so nothing reaches it.
  for (const auto& entry : fs::directory_iterator(m_dir)) {
    ADD_FAILURE() << "left behind: " << entry.path();
  }
}

TEST_F(EvalDnaCommandTest, EngineLoadsDnaFileAtStartUp) {
  SetWeights(std::vector<INT>(DNA_WEIGHT_COUNT, 3));
  const std::string text = DnaText();
  const std::string path = PathOf("threes.dna");
  ASSERT_TRUE(WriteEvalDnaFile(path.c_str()));
  SetWeights(m_saved);

  const startup_test::RunResult run = RunEngine(
      VANTREL_BINARY,
      {"--logfile", "engine.log", "--dnafile", path, "--batch", "--command", "evaldna dump"}, m_dir);
  EXPECT_NE(run.out.find("EvalDNA: " + text + "\n"), std::string::npos) << run.out;
}

// Weights at the ends of the 32-bit range load, and the engine still searches
// soundly with them: no overflow in its score arithmetic (the sanitizer
// build ends the engine on one), and no evaluation passing for a mate.
TEST_F(EvalDnaCommandTest, EngineSearchesWithExtremeWeights) {
  std::string file;
  for (ULONG u = 0; u < DNA_WEIGHT_COUNT; ++u) {
    static const char* const kValues[] = {"2147483647", "-2147483648", "999999999", "-1"};
    file += std::string(kValues[(u * 7 + u / 3) % 4]) + "\n";
  }
  const std::string path = PathOf("extreme.dna");
  { std::ofstream(path, std::ios::binary) << file; }
  const startup_test::RunResult run = RunEngine(
      VANTREL_BINARY,
      {"--logfile", "-", "--cpus", "1", "--dnafile", path, "--batch", "--command",
       "setboard r1bqk2r/pp2bppp/2p5/3pP3/P2Q1P2/2N1B3/1PP3PP/R4RK1 b kq - 0 1; sd 4; go"},
      m_dir, 120);
  // The engine ran to the end of its commands.
  EXPECT_NE(run.out.find("Exhausted input in batch mode, exiting..."), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("runtime error"), std::string::npos) << run.err;
  EXPECT_NE(run.out.find("\nmove "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("DEPTH LIMIT --> stop searching now"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("FORCED MATE"), std::string::npos) << run.out;
}

}  // namespace
