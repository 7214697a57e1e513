#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/child_process.h"
#include "platform/posix.h"

// Under a sanitizer the allocator must fail like the C library's (return
// null) instead of aborting, or a refused request cannot be seen.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_options() { return "allocator_may_return_null=1"; }
#endif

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
  const std::size_t uHuge = SIZE_MAX / 2;
  CHILD_RESULT r = RunInChild([&] { SystemAllocateMemory(uHuge); });
  ASSERT_TRUE(r.fExited);
  EXPECT_EQ(r.iStatus, 255);
  const std::string sStart = "Vantrel PANIC 0x3 ((nil), 0x";
  const std::string sRest = ", 0xc, 0x7fffffffffffffff)\nLocation: posix at line ";
  const std::string sEnd = "\n\n" + std::string(64, '-') + "\n";
  // A sanitizer may put a warning of its own in front.
  std::size_t uAt = r.sStderr.find(sStart);  // value 2: the "HeapAlloc" text
  ASSERT_NE(uAt, std::string::npos) << r.sStderr;
  const std::string sReport = r.sStderr.substr(uAt);
  EXPECT_NE(sReport.find(sRest), std::string::npos) << "error code ENOMEM and the size: " << sReport;
  EXPECT_TRUE(sReport.size() > sEnd.size() &&
              sReport.compare(sReport.size() - sEnd.size(), sEnd.size(), sEnd) == 0)
      << sReport;
}

}  // namespace
