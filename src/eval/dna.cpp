// The DNA text: writing the weights as text, parsing them back, and the DNA
// file.  The text buffers come from the standard allocator rather than the
// platform heap: running out of memory here fails the operation instead of
// ending the engine.
#include "eval/dna.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/posix.h"

namespace {

// Digits and '-' make up numbers; every other character separates them.
bool IsDnaNumberChar(char c) { return (c >= '0' && c <= '9') || c == '-'; }

// Decimal conversion of an optional '-' and the digits after it ("-" alone
// gives 0), clamped to the 32-bit range.
INT ConvertDnaNumber(const char* p) {
  constexpr INT64 LIMIT = INT64{1} << 31;
  const bool fNegative = (*p == '-');
  if (fNegative) {
    ++p;
  }
  INT64 iValue = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    iValue = iValue * 10 + (*p - '0');
    if (iValue > LIMIT) {
      iValue = LIMIT;  // stays clamped however many digits follow
    }
  }
  if (fNegative) {
    return static_cast<INT>(-iValue);
  }
  return static_cast<INT>(iValue < LIMIT ? iValue : LIMIT - 1);
}

// Appends formatted text at *puUsed; false when it does not fit.
bool AppendDnaText(char* szBuffer, std::size_t uSize, std::size_t* puUsed, const char* szFormat,
                   INT iValue) {
  const std::size_t uLeft = uSize - *puUsed;
  const int n = std::snprintf(szBuffer + *puUsed, uLeft, szFormat, iValue);
  if (n < 0 || static_cast<std::size_t>(n) >= uLeft) {
    return false;
  }
  *puUsed += static_cast<std::size_t>(n);
  return true;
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
  const std::size_t uSize = EvalDnaTextSize();
  char* szText = static_cast<char*>(std::calloc(uSize, 1));
  if (szText == nullptr) {
    return nullptr;
  }
  // Loaded weights can be wider than the 10 characters a weight is given;
  // a text that does not fit is no text, never a write past the buffer.
  std::size_t uUsed = 0;
  for (const DNA_ENTRY& entry : g_DnaTable) {
    for (ULONG u = 0; u < entry.uCount; ++u) {
      if (!AppendDnaText(szText, uSize, &uUsed, u == 0 ? "%d" : ",%d", entry.pWeights[u])) {
        std::free(szText);
        return nullptr;
      }
    }
    if (uUsed + 1 >= uSize) {
      std::free(szText);
      return nullptr;
    }
    szText[uUsed++] = '\n';
  }
  return szText;
}

FLAG ParseEvalDna(const char* szDna) {
  if (szDna == nullptr) {
    return FALSE;
  }
  const char* p = szDna;
  for (const DNA_ENTRY& entry : g_DnaTable) {
    for (ULONG u = 0; u < entry.uCount; ++u) {
      while (*p != '\0' && !IsDnaNumberChar(*p)) {
        ++p;
      }
      if (*p == '\0') {
        return FALSE;
      }
      entry.pWeights[u] = ConvertDnaNumber(p);
      while (IsDnaNumberChar(*p)) {
        ++p;
      }
    }
  }
  return TRUE;
}

FLAG ReadEvalDnaFile(const char* szFilename) {
  const std::size_t uSize = EvalDnaTextSize();
  char* szText = static_cast<char*>(std::calloc(uSize, 1));
  if (szText == nullptr) {
    return FALSE;
  }
  std::FILE* pFile = std::fopen(szFilename, "rb");
  if (pFile == nullptr) {
    Trace("Failed to open file \"%s\"\n", szFilename);
    std::free(szText);
    return FALSE;
  }

  // A '#' starts a comment that runs to the end of its line and takes the
  // line end with it, however long the line is.  NUL bytes are dropped: they
  // would end the text early.
  std::size_t uUsed = 0;
  bool fInComment = false;
  bool fOk = true;
  char chunk[1024];
  std::size_t uRead;
  while (fOk && (uRead = std::fread(chunk, 1, sizeof(chunk), pFile)) > 0) {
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
