// The check of a table file before the library may read it.  The library
// trusts what it reads: a damaged file (empty, a header of garbage, block
// offsets past its end) makes its probes crash.  So a file's header is
// checked here, and then the library itself probes the file in a child
// process, where a crash costs only the child.
#include <gtb-probe.h>

#include <cstdio>
#include <vector>

#include "platform/posix.h"
#include "search/tablebase_internal.h"

namespace tablebase {

namespace {

// A compressed table file: a header of ten 32-bit words, then the 32-bit
// offsets of its blocks and of its end, then the blocks.
constexpr UINT64 HEADER_BYTES = 40;

UINT64 ReadWord(const unsigned char* p) {
  return static_cast<UINT64>(p[0]) | (static_cast<UINT64>(p[1]) << 8) | (static_cast<UINT64>(p[2]) << 16) |
         (static_cast<UINT64>(p[3]) << 24);
}

// The block offsets must begin right after themselves, never fall, and end
// at the end of the file.
bool CompressedHeaderIsSound(std::FILE* pFile, UINT64 uSize) {
  unsigned char rgFirst[HEADER_BYTES + 4];
  if (uSize < HEADER_BYTES + 8 || std::fread(rgFirst, 1, sizeof(rgFirst), pFile) != sizeof(rgFirst)) {
    return false;
  }
  const UINT64 uDataStart = ReadWord(rgFirst + HEADER_BYTES);
  if (uDataStart < HEADER_BYTES + 8 || uDataStart > uSize || (uDataStart - HEADER_BYTES) % 4 != 0) {
    return false;
  }
  std::vector<unsigned char> offsets(uDataStart - HEADER_BYTES);
  offsets[0] = rgFirst[HEADER_BYTES];
  offsets[1] = rgFirst[HEADER_BYTES + 1];
  offsets[2] = rgFirst[HEADER_BYTES + 2];
  offsets[3] = rgFirst[HEADER_BYTES + 3];
  if (std::fread(offsets.data() + 4, 1, offsets.size() - 4, pFile) != offsets.size() - 4) return false;
  UINT64 uLast = uDataStart;
  for (std::size_t i = 4; i < offsets.size(); i += 4) {
    const UINT64 uOffset = ReadWord(&offsets[i]);
    if (uOffset < uLast) return false;
    uLast = uOffset;
  }
  return uLast == uSize;
}

// The open refuses, without blocking, anything but a regular file; the size
// is that of the file opened.
bool HeaderIsSound(const std::string& path, INT iScheme) {
  std::FILE* pFile = SystemOpenRegularFileForReading(path.c_str());
  if (pFile == nullptr) return false;
  const long lSize = std::fseek(pFile, 0, SEEK_END) == 0 ? std::ftell(pFile) : -1;
  bool fSound = lSize > 0 && std::fseek(pFile, 0, SEEK_SET) == 0;
  // An uncompressed file has no header to read: the probes tell.
  if (fSound && iScheme != tb_UNCOMPRESSED) fSound = CompressedHeaderIsSound(pFile, static_cast<UINT64>(lSize));
  std::fclose(pFile);
  return fSound;
}

// The positions probed: the kings apart in different parts of the board, so
// that the probes reach different blocks of the table, and the other men on
// squares where pawns may stand as well.  Illegal positions are fine: the
// library answers them as such.
constexpr unsigned KING_SQUARES[][2] = {{0, 63}, {28, 58}, {7, 33}, {45, 10}};
constexpr unsigned MAN_SQUARES[] = {18, 21, 42, 53, 11, 36, 49, 30, 14, 25};
constexpr std::size_t NUM_MAN_SQUARES = sizeof(MAN_SQUARES) / sizeof(MAN_SQUARES[0]);

// A child process gets this long to set the library up and probe the file.
constexpr ULONG CHECK_TIMEOUT_MS = 20000;
constexpr std::size_t CHECK_CACHE_BYTES = 1u << 20;

struct CHECK_REQUEST {
  const char* szFolder;
  INT iScheme;
  ULONG uLayout;
};

// Runs in the child: the library on the file's folder, probing the file's
// material only, so that no other file of the folder is read.
FLAG ProbeInChild(void* pArgument) {
  const CHECK_REQUEST* pRequest = static_cast<const CHECK_REQUEST*>(pArgument);
  const TABLEBASE_INDEX_FN pfnIndex = IndexFunctionForLayout(pRequest->uLayout);
  if (pfnIndex == nullptr) return 0;
  const char** ppPaths = tbpaths_add(tbpaths_init(), pRequest->szFolder);
  tb_init(0, pRequest->iScheme, ppPaths);
  tbcache_init(CHECK_CACHE_BYTES, 0);
  for (std::size_t p = 0; p < sizeof(KING_SQUARES) / sizeof(KING_SQUARES[0]); p++) {
    INT rgSquares[2][TABLEBASE_SQUARE_SLOTS] = {};
    std::size_t uNext = 2 * p;
    for (ULONG s = 0; s < 2; s++) {
      rgSquares[s][TABLEBASE_KING_SLOT] = static_cast<INT>(KING_SQUARES[p][s]);
      for (ULONG t = 1; t <= 5; t++) {
        for (ULONG n = 0; n < LayoutCount(pRequest->uLayout, s, t); n++) {
          rgSquares[s][(t - 1) * 3 + n] = static_cast<INT>(MAN_SQUARES[uNext++ % NUM_MAN_SQUARES]);
        }
      }
    }
    const UINT64 uIndex = pfnIndex(rgSquares[0], rgSquares[1], TABLEBASE_NO_EP, 0);
    for (ULONG uSide = 0; uSide < 2; uSide++) {
      unsigned uInfo = tb_UNKNOWN;
      unsigned uPlies = 0;
      if (!AskLibrary(pRequest->uLayout, uSide, uIndex, &uInfo, &uPlies)) return 0;
      if (uInfo != tb_DRAW && uInfo != tb_WMATE && uInfo != tb_BMATE && uInfo != tb_FORBID) return 0;
    }
  }
  return 1;
}

}  // namespace

bool TableFileIsSound(const std::string& folder, const std::string& path, INT iScheme, ULONG uLayout) {
  if (!HeaderIsSound(path, iScheme)) return false;
  CHECK_REQUEST request{folder.c_str(), iScheme, uLayout};
  return SystemRunInChildProcess(ProbeInChild, &request, CHECK_TIMEOUT_MS) != 0;
}

}  // namespace tablebase
