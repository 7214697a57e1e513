#include <gtest/gtest.h>

#include <cstdint>
#include <regex>

#include "platform/child_process.h"
#include "platform/posix.h"

namespace {

TEST(MemoryTest, BlocksAreZeroFilled) {
  for (std::size_t uSize : {std::size_t{0}, std::size_t{1}, std::size_t{4096}, std::size_t{3} << 20}) {
    SCOPED_TRACE(uSize);
    unsigned char* p = static_cast<unsigned char*>(SystemAllocateMemory(uSize));
    ASSERT_NE(p, nullptr);
    for (std::size_t i = 0; i < uSize; i++) ASSERT_EQ(p[i], 0u) << "byte " << i;
    SystemFreeMemory(p);
  }
}

TEST(MemoryTest, StrDupCopiesTextAndNul) {
  for (const char* sz : {"", "e2e4", "a longer text with spaces"}) {
    char* pCopy = SystemStrDup(sz);
    ASSERT_NE(pCopy, nullptr);
    EXPECT_NE(pCopy, sz);
    EXPECT_STREQ(pCopy, sz);
    SystemFreeMemoryIfSet(pCopy);
  }
  SystemFreeMemoryIfSet(nullptr);  // does nothing
}

TEST(MemoryTest, FreeOfNullPanics) {
  CHILD_RESULT r = RunInChild([] { SystemFreeMemory(nullptr); });
  ASSERT_TRUE(r.fExited);
  EXPECT_EQ(r.iStatus, 255);
  EXPECT_EQ(r.sStderr.rfind("Vantrel PANIC 0x3 ((nil), 0x", 0), 0u) << r.sStderr;
  EXPECT_NE(r.sStderr.find("Location: posix at line"), std::string::npos);
}

// A request the heap cannot meet is the code-3 panic with the error code and
// the full 64-bit size, never a null block.
TEST(MemoryTest, RefusedAllocationPanicsWithSize) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer's allocator aborts on impossible sizes instead of failing";
#else
  const std::size_t uHuge = SIZE_MAX / 2;
  CHILD_RESULT r = RunInChild([&] { SystemAllocateMemory(uHuge); });
  ASSERT_TRUE(r.fExited);
  EXPECT_EQ(r.iStatus, 255);
  std::regex first("Vantrel PANIC 0x3 \\(\\(nil\\), 0x[0-9a-f]+, 0xc, 0x7fffffffffffffff\\)\n"
                   "Location: posix at line [0-9]+\n\n[-]{64}\n");
  EXPECT_TRUE(std::regex_match(r.sStderr, first)) << r.sStderr;
#endif
}

}  // namespace
