// The three printers.  Each formats into a stack buffer and writes the
// result unchanged, so a '%' in the formatted text is never read as a
// format a second time.  The log is written first.

#include <cstdarg>
#include <cstdio>

#include "platform/posix.h"

std::FILE* g_pLogFile = nullptr;

namespace {

constexpr std::size_t kTraceBufferSize = 8192;

// Formats into pBuffer (at most kTraceBufferSize - 1 characters, always
// NUL-terminated) and returns the number of characters to write.
std::size_t FormatTrace(char* pBuffer, const char* szFormat, std::va_list ap) {
  int n = std::vsnprintf(pBuffer, kTraceBufferSize, szFormat, ap);
  if (n < 0) {
    pBuffer[0] = '\0';
    return 0;
  }
  return static_cast<std::size_t>(n) < kTraceBufferSize ? static_cast<std::size_t>(n)
                                                        : kTraceBufferSize - 1;
}

}  // namespace

void Trace(const char* szFormat, ...) {
  char buffer[kTraceBufferSize];
  std::va_list ap;
  va_start(ap, szFormat);
  std::size_t uLength = FormatTrace(buffer, szFormat, ap);
  va_end(ap);

  if (std::FILE* pLog = g_pLogFile) {
    std::fwrite(buffer, 1, uLength, pLog);
  }
  std::fwrite(buffer, 1, uLength, stdout);
  std::fflush(stdout);
}

void TraceError(const char* szFormat, ...) {
  char buffer[kTraceBufferSize];
  std::va_list ap;
  va_start(ap, szFormat);
  std::size_t uLength = FormatTrace(buffer, szFormat, ap);
  va_end(ap);

  if (std::FILE* pLog = g_pLogFile) {
    std::fwrite(buffer, 1, uLength, pLog);
    std::fflush(pLog);
  }
  std::fwrite(buffer, 1, uLength, stderr);
  std::fflush(stderr);
}

void LogPrintf(const char* szFormat, ...) {
  std::FILE* pLog = g_pLogFile;
  if (pLog == nullptr) {
    return;
  }
  char buffer[kTraceBufferSize];
  std::va_list ap;
  va_start(ap, szFormat);
  std::size_t uLength = FormatTrace(buffer, szFormat, ap);
  va_end(ap);

  std::fwrite(buffer, 1, uLength, pLog);
  std::fflush(pLog);
}
