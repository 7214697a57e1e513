// The input queue: semicolon splitting, quit, the reader's semaphore
// protocol, the input thread over a pipe on standard input, and batch mode.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/input.h"
#include "frontend/startup.h"
#include "platform/posix.h"

namespace {

std::vector<std::string> DrainQueue() {
  std::vector<std::string> v;
  while (char* sz = DequeueInputLine()) {
    v.emplace_back(sz);
    SystemFreeMemory(sz);
  }
  return v;
}

class InputTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(SystemDependentInitialization()); }

  void SetUp() override {
    DrainQueue();
    if (g_iInputSemaphore >= 0) SystemDeleteSemaphore(g_iInputSemaphore);
    g_fExit = 0;
    g_szInitialCommand[0] = '\0';
    _InitInputSystemCommonCode();
  }
  void TearDown() override {
    DrainQueue();
    g_fExit = 0;
  }
};

struct SplitCase {
  const char* szLine;
  std::vector<std::string> pieces;
  bool fQuit;
};

TEST_F(InputTest, QueueInputLineSplitsAtSemicolonsOutsideQuotesAndStopsAtQuit) {
  const SplitCase cases[] = {
      {"new;go\n", {"new", "go\n"}, false},
      {"name \"a;b\"", {"name \"a;b\""}, false},
      {"a\"b;c\"d;e", {"a\"b;c\"d", "e"}, false},
      {"x \"a;b", {"x \"a;b"}, false},  // an open quote runs to the end
      {"new;;go", {"new", "", "go"}, false},
      {";new", {"", "new"}, false},
      {"new;", {"new", ""}, false},
      {"post;quit;new", {"post", "quit"}, true},
      {"  QUIT now;new", {"  QUIT now"}, true},
      {"quitting", {"quitting"}, true},
      {"sd 4;\tQuit", {"sd 4", "\tQuit"}, true},
      {"qui;t", {"qui", "t"}, false},
      {"name \"quit;x\"", {"name \"quit;x\""}, false},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.szLine);
    g_fExit = 0;
    QueueInputLine(c.szLine);
    EXPECT_EQ(NumberOfPendingInputEvents(), c.pieces.size());
    EXPECT_EQ(g_fExit.load() != 0, c.fQuit);
    EXPECT_EQ(DrainQueue(), c.pieces);
    EXPECT_EQ(NumberOfPendingInputEvents(), 0u);
  }
}

TEST_F(InputTest, PeekLeavesTheEventQueued) {
  EXPECT_EQ(PeekNextInputLine(), nullptr);
  QueueInputLine("first;second");
  char* sz = PeekNextInputLine();
  ASSERT_NE(sz, nullptr);
  EXPECT_STREQ(sz, "first");
  SystemFreeMemory(sz);
  EXPECT_EQ(NumberOfPendingInputEvents(), 2u);
  EXPECT_EQ(DrainQueue(), (std::vector<std::string>{"first", "second"}));
}

TEST_F(InputTest, ReadInputLineSkipsEmptyPiecesAndReturnsNullAfterQuit) {
  QueueInputLine("new;;go;quit");
  std::vector<std::string> got;
  while (char* sz = ReadInputLine()) {
    got.emplace_back(sz);
    SystemFreeMemory(sz);
  }
  // The exit flag is already up when the reader starts: nothing is run.
  EXPECT_TRUE(got.empty());

  SetUp();
  QueueInputLine("new;;go");
  for (const char* szWant : {"new", "go"}) {
    char* sz = ReadInputLine();
    ASSERT_NE(sz, nullptr);
    EXPECT_STREQ(sz, szWant);
    SystemFreeMemory(sz);
  }
}

TEST_F(InputTest, InitialCommandIsQueuedAtSetUpAndCleared) {
  std::strcpy(g_szInitialCommand, "sd 4;go\r\n");
  DrainQueue();
  SystemDeleteSemaphore(g_iInputSemaphore);
  _InitInputSystemCommonCode();
  EXPECT_EQ(g_szInitialCommand[0], '\0');
  EXPECT_EQ(DrainQueue(), (std::vector<std::string>{"sd 4", "go\r\n"}));
}

// A reader blocked on an empty queue wakes up for a line queued later from
// another thread; it must not have been woken before (the semaphore starts
// unsignalled and is taken again when the queue runs dry).
TEST_F(InputTest, ReaderSleepsUntilAnotherThreadQueues) {
  QueueInputLine("one");
  SystemFreeMemory(ReadInputLine());  // empties the queue: semaphore taken
  std::atomic<bool> fQueued{false};
  std::thread t([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    fQueued = true;
    QueueInputLine("two\n");
  });
  char* sz = ReadInputLine();
  EXPECT_TRUE(fQueued.load());
  ASSERT_NE(sz, nullptr);
  EXPECT_STREQ(sz, "two\n");
  SystemFreeMemory(sz);
  t.join();
}

TEST_F(InputTest, WithoutASemaphoreTheReaderPollsAndKeepsTheOrder) {
  SystemDeleteSemaphore(g_iInputSemaphore);
  g_iInputSemaphore = -1;
  std::thread t([] {
    for (int i = 0; i < 3; i++) {
      QueueInputLine(("line" + std::to_string(i)).c_str());
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
  });
  for (int i = 0; i < 3; i++) {
    char* sz = ReadInputLine();
    ASSERT_NE(sz, nullptr);
    EXPECT_EQ(std::string(sz), "line" + std::to_string(i));
    SystemFreeMemory(sz);
  }
  t.join();
}

// The real input thread reading a pipe that stands in for standard input.
class InputThreadTest : public InputTest {
 protected:
  int m_fdWrite = -1;

  void SetUp() override {
    InputTest::SetUp();
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_GE(dup2(fds[0], STDIN_FILENO), 0);
    close(fds[0]);
    std::clearerr(stdin);
    m_fdWrite = fds[1];
    // The set-up above already ran the common code; only start the thread.
    ULONG uId = 0;
    ASSERT_TRUE(SystemCreateThread(InputThreadLoop, nullptr, &uId));
  }
  void Write(const std::string& s) {
    ASSERT_EQ(write(m_fdWrite, s.data(), s.size()), static_cast<ssize_t>(s.size()));
  }
  void CloseInput() {
    if (m_fdWrite >= 0) close(m_fdWrite);
    m_fdWrite = -1;
  }
  void TearDown() override {
    CloseInput();
    for (int i = 0; i < 100 && !g_fInputClosed.load(); i++) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(g_fInputClosed.load());
    InputTest::TearDown();
  }
  std::string Read() {
    char* sz = ReadInputLine();
    if (sz == nullptr) return "<null>";
    std::string s(sz);
    SystemFreeMemory(sz);
    return s;
  }
};

TEST_F(InputThreadTest, LinesArriveInOrderAndWholeHoweverLong) {
  const std::string sLong = "name " + std::string(250, 'a') + " e4";
  const std::string sLongest(INPUT_LINE_LIMIT - 1, 'b');  // and its newline
  Write("new;go\n");
  Write(sLong + "\n");
  Write(sLongest + "\n");
  EXPECT_EQ(Read(), "new");
  EXPECT_EQ(Read(), "go\n");
  EXPECT_EQ(Read(), sLong + "\n");
  EXPECT_EQ(Read(), sLongest + "\n");
}

// A line over the limit is refused whole, a quit in it included; the lines
// around it are not touched.
// Standard output of this process sent to a file for a while.  Only the
// descriptor is switched and only stdout is flushed: gtest's capture flushes
// every stream, standard input too, whose lock the input thread holds while
// it waits for a line.
class StdoutToFile {
 public:
  StdoutToFile() {
    std::fflush(stdout);
    m_pFile = std::tmpfile();
    m_fdSaved = dup(STDOUT_FILENO);
    dup2(fileno(m_pFile), STDOUT_FILENO);
  }
  ~StdoutToFile() { Restore(); }
  std::string Restore() {
    std::string s;
    if (m_pFile == nullptr) return s;
    std::fflush(stdout);
    dup2(m_fdSaved, STDOUT_FILENO);
    close(m_fdSaved);
    std::rewind(m_pFile);
    for (int c; (c = std::fgetc(m_pFile)) != EOF;) s += static_cast<char>(c);
    std::fclose(m_pFile);
    m_pFile = nullptr;
    return s;
  }

 private:
  std::FILE* m_pFile = nullptr;
  int m_fdSaved = -1;
};

TEST_F(InputThreadTest, ALineOverTheLimitIsRefusedWithOneErrorLine) {
  StdoutToFile capture;
  Write("before\n");
  Write(std::string(INPUT_LINE_LIMIT, 'c') + ";quit\n");
  Write("after\n");
  EXPECT_EQ(Read(), "before\n");
  EXPECT_EQ(Read(), "after\n");
  EXPECT_EQ(capture.Restore(), "Error (input line too long): more than 65536 characters, ignored\n");
  EXPECT_EQ(g_fExit.load(), 0u);
}

TEST_F(InputThreadTest, EndOfInputRunsWhatIsQueuedThenRaisesTheExitFlag) {
  Write("one\ntwo\nthree");  // the last line has no newline
  CloseInput();
  for (int i = 0; i < 100 && !g_fInputClosed.load(); i++) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(g_fInputClosed.load());
  EXPECT_EQ(g_fExit.load(), 0u);
  EXPECT_EQ(Read(), "one\n");
  EXPECT_EQ(Read(), "two\n");
  EXPECT_EQ(Read(), "three");
  // Nothing left and nothing more to come: the reader does not block.
  EXPECT_EQ(Read(), "<null>");
  EXPECT_EQ(g_fExit.load(), 1u);
}

TEST_F(InputThreadTest, QuitEndsTheThreadAndNothingAfterItIsQueued) {
  Write("post\nquit\nnew\n");
  // "post" may be taken off the queue before the thread has read "quit";
  // what must never come is a line after the quit.
  std::string first = Read();
  if (first == "post\n") first = Read();
  EXPECT_EQ(first, "<null>");
  EXPECT_EQ(g_fExit.load(), 1u);
  for (int i = 0; i < 100 && !g_fInputClosed.load(); i++) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(g_fInputClosed.load());
  // The ended thread leaves the count non-zero (all bits set), so that the
  // clock check of a running search still looks at the input and sees the quit.
  EXPECT_EQ(NumberOfPendingInputEvents(), static_cast<ULONG>(-1));
  EXPECT_TRUE(DrainQueue().empty());
}

TEST(InputBatchTest, BatchModeWithoutInitialCommandPanics) {
  ASSERT_TRUE(SystemDependentInitialization());
  g_szInitialCommand[0] = '\0';
  EXPECT_EXIT(InitInputSystemInBatchMode(), ::testing::ExitedWithCode(255), "");
}

}  // namespace
