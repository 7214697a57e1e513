// The DNA text: writing the weights as text, parsing them back, and the DNA
// file.  The text buffers come from the standard allocator rather than the
// platform heap: running out of memory here fails the operation instead of
// ending the engine.
#include "eval/dna.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "platform/posix.h"

namespace {

// The most bytes a DNA file may hold, comments and NULs included.
constexpr std::size_t DNA_FILE_RAW_LIMIT = std::size_t{4} << 20;

// Digits and '-' make up numbers; every other character separates them.
bool IsDnaNumberChar(char c) { return (c >= '0' && c <= '9') || c == '-'; }

// Converts the number that runs from pBegin to pEnd (digits and '-' only)
// into *piValue: an optional '-' and at least one decimal digit, nothing
// else, within the range of a weight.  False for anything else ("-", "5-3",
// a number a weight cannot hold), and *piValue is then not to be used.
bool ConvertDnaNumber(const char* pBegin, const char* pEnd, INT* piValue) {
  const std::from_chars_result result = std::from_chars(pBegin, pEnd, *piValue, 10);
  return result.ec == std::errc{} && result.ptr == pEnd;
}

// Writes the DNA text of the current weights into szBuffer (when it is not
// null) and returns its length, terminating zero not counted.  With a null
// buffer it only measures, so the text can be given exactly the room that
// the weights need.
std::size_t FormatDnaText(char* szBuffer) {
  std::size_t uUsed = 0;
  char szNumber[16];  // "-2147483648," and the NUL
  for (const DNA_ENTRY& entry : g_DnaTable) {
    for (ULONG u = 0; u < entry.uCount; ++u) {
      const int n = std::snprintf(szNumber, sizeof(szNumber), u == 0 ? "%d" : ",%d",
                                  entry.pWeights[u]);
      if (szBuffer != nullptr) {
        std::memcpy(szBuffer + uUsed, szNumber, static_cast<std::size_t>(n));
      }
      uUsed += static_cast<std::size_t>(n);
    }
    if (szBuffer != nullptr) {
      szBuffer[uUsed] = '\n';
    }
    ++uUsed;
  }
  return uUsed;
}

}  // namespace

ULONG EvalDnaTextSize() {
  ULONG uSize = 1;
  for (const DNA_ENTRY& entry : g_DnaTable) {
    uSize += 10 * entry.uCount;
  }
  return uSize;
}

char* EvalDnaToString() {
  // Loaded weights can be wider than the 10 characters a default weight is
  // given (-2147483648 has 11), so the buffer is sized from the
  // weights themselves: every set of weights that loads can be printed and
  // written back.
  const std::size_t uLength = FormatDnaText(nullptr);
  char* szText = static_cast<char*>(std::calloc(uLength + 1, 1));
  if (szText == nullptr) {
    return nullptr;
  }
  FormatDnaText(szText);
  return szText;
}

FLAG ParseEvalDna(const char* szDna) {
  if (szDna == nullptr) {
    return FALSE;
  }
  // The numbers go into a copy first and replace the weights only once the
  // whole text has been checked: a bad text must not leave a mix of old and
  // new weights behind.
  std::array<INT, DNA_WEIGHT_COUNT> parsed;
  std::size_t uNext = 0;
  const char* p = szDna;
  for (;;) {
    while (*p != '\0' && !IsDnaNumberChar(*p)) {
      ++p;
    }
    if (*p == '\0') {
      break;
    }
    const char* pNumber = p;
    while (IsDnaNumberChar(*p)) {
      ++p;
    }
    // A number beyond the last weight would otherwise be dropped unseen, and
    // a stray one inside the text shifts every later weight into the wrong
    // array: the text must hold exactly the weights.
    if (uNext == parsed.size() || !ConvertDnaNumber(pNumber, p, &parsed[uNext])) {
      return FALSE;
    }
    ++uNext;
  }
  if (uNext != parsed.size()) {
    return FALSE;
  }
  uNext = 0;
  for (const DNA_ENTRY& entry : g_DnaTable) {
    std::copy_n(parsed.begin() + static_cast<std::ptrdiff_t>(uNext), entry.uCount, entry.pWeights);
    uNext += entry.uCount;
  }
  return TRUE;
}

FLAG ReadEvalDnaFile(const char* szFilename) {
  const std::size_t uSize = EvalDnaTextSize();
  char* szText = static_cast<char*>(std::calloc(uSize, 1));
  if (szText == nullptr) {
    return FALSE;
  }
  // Only a regular file: a device such as /dev/zero never ends, and a FIFO
  // without a writer would block the open.
  std::FILE* pFile = SystemOpenRegularFileForReading(szFilename);
  if (pFile == nullptr) {
    Trace("Failed to open file \"%s\"\n", szFilename);
    std::free(szText);
    return FALSE;
  }

  // A '#' starts a comment that runs to the end of its line and takes the
  // line end with it, however long the line is.  NUL bytes are dropped: they
  // would end the text early.  Neither counts towards the text limit, so the
  // raw bytes have a bound of their own: a file of endless comment or NULs
  // is refused rather than read for ever.
  std::size_t uUsed = 0;
  std::size_t uRawLeft = DNA_FILE_RAW_LIMIT;
  bool fInComment = false;
  bool fOk = true;
  char chunk[1024];
  std::size_t uRead;
  while (fOk && (uRead = std::fread(chunk, 1, sizeof(chunk), pFile)) > 0) {
    if (uRead > uRawLeft) {
      fOk = false;
      break;
    }
    uRawLeft -= uRead;
    for (std::size_t i = 0; i < uRead; ++i) {
      const char c = chunk[i];
      if (fInComment) {
        fInComment = (c != '\n');
        continue;
      }
      if (c == '#') {
        fInComment = true;
        continue;
      }
      if (c == '\0') {
        continue;
      }
      if (uUsed + 1 >= uSize) {  // more text than the buffer holds
        fOk = false;
        break;
      }
      szText[uUsed++] = c;
    }
  }
  if (std::ferror(pFile)) {
    fOk = false;
  }
  std::fclose(pFile);

  const FLAG fResult = fOk ? ParseEvalDna(szText) : FALSE;
  std::free(szText);
  return fResult;
}

FLAG WriteEvalDnaFile(const char* szFilename) {
  if (SystemDoesFileExist(szFilename)) {
    return FALSE;
  }
  // The text first, so that a failure leaves no empty file behind.
  char* szText = EvalDnaToString();
  if (szText == nullptr) {
    return FALSE;
  }
  // "x": create the file exclusively; an existing file or any link, even a
  // dangling one, makes the open fail instead of being followed or replaced.
  std::FILE* pFile = std::fopen(szFilename, "wbx");
  if (pFile == nullptr) {
    std::free(szText);
    return FALSE;
  }
  const std::size_t uLength = std::strlen(szText);
  bool fOk = std::fwrite(szText, 1, uLength, pFile) == uLength;
  if (std::fclose(pFile) != 0) {
    fOk = false;
  }
  std::free(szText);
  if (!fOk) {
    std::remove(szFilename);  // the incomplete file is ours: created above
  }
  return fOk ? TRUE : FALSE;
}
