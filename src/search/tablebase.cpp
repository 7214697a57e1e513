// The tablebase component over the Gaviota probing library.
//
// A table class is one material that a table file holds, numbered from 1
// in the order the files were found.  The side named first in the file
// name ("kqkr": king and queen against king and rook) is the table's white
// side; a material that only fits with the colours exchanged is given as a
// negative class, and its squares are mirrored so that the pawns of the
// table's white side still move up the board.
//
// The index of a position packs its squares in the order of the table's
// material (white king, white pieces by type, black king, black pieces by
// type) at 6 bits each, and the en-passant square above them; Read unpacks
// it into the library's piece lists.
#include "search/tablebase.h"

#include <gtb-probe.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/posix.h"
#include "search/tablebase_internal.h"

using tablebase::AskLibrary;
using tablebase::IndexFunctionForLayout;
using tablebase::LayoutCount;

namespace {

// ---------------------------------------------------------------- material layouts

constexpr ULONG LayoutPieces(ULONG uLayout) {
  ULONG n = 0;
  for (ULONG uSide = 0; uSide < 2; uSide++) {
    for (ULONG t = 1; t <= 5; t++) n += LayoutCount(uLayout, uSide, t);
  }
  return n;
}

// The library probes tables of at most five men: three pieces besides the kings.
constexpr ULONG MAX_TABLE_PIECES = 3;
constexpr ULONG MAX_TABLE_MEN = MAX_TABLE_PIECES + 2;

// Layouts are the multisets of at most three (side, type) kinds, ten kinds
// in all: kind k adds 1 << 2k.  Kind 10 stands for "no piece".
constexpr std::size_t NUM_LAYOUTS = 286;  // multisets of size 3 over 11 kinds

// Every layout the library can probe, in ascending order.
constexpr std::array<ULONG, NUM_LAYOUTS> MakeLayouts() {
  std::array<ULONG, NUM_LAYOUTS> a{};
  std::size_t n = 0;
  for (ULONG i = 0; i <= 10; i++) {
    for (ULONG j = i; j <= 10; j++) {
      for (ULONG k = j; k <= 10; k++) {
        ULONG u = 0;
        for (const ULONG kind : {i, j, k}) u += kind < 10 ? 1u << (2 * kind) : 0;
        a[n++] = u;
      }
    }
  }
  for (std::size_t x = 1; x < n; x++) {
    for (std::size_t y = x; y > 0 && a[y - 1] > a[y]; y--) {
      const ULONG t = a[y];
      a[y] = a[y - 1];
      a[y - 1] = t;
    }
  }
  return a;
}

constexpr std::array<ULONG, NUM_LAYOUTS> g_Layouts = MakeLayouts();

constexpr ULONG EP_SHIFT = 32;

INT MirrorSquare(INT iSquare, INT fSwap) { return fSwap ? (iSquare ^ 56) : iSquare; }

// One index function per layout, so that each reads exactly the slots of
// its material.
template <ULONG kLayout>
UINT64 IndexForLayout(const INT* piWhite, const INT* piBlack, INT iEpSquare, INT fSwap) {
  UINT64 uIndex = 0;
  ULONG uShift = 0;
  const INT* rgArrays[2] = {piWhite, piBlack};
  for (ULONG uSide = 0; uSide < 2; uSide++) {
    const INT* pi = rgArrays[uSide];
    uIndex |= static_cast<UINT64>(MirrorSquare(pi[TABLEBASE_KING_SLOT], fSwap) & 63) << uShift;
    uShift += 6;
    for (ULONG t = 1; t <= 5; t++) {
      for (ULONG n = 0; n < LayoutCount(kLayout, uSide, t); n++) {
        uIndex |= static_cast<UINT64>(MirrorSquare(pi[(t - 1) * 3 + n], fSwap) & 63) << uShift;
        uShift += 6;
      }
    }
  }
  const INT iEp = (iEpSquare == TABLEBASE_NO_EP) ? TABLEBASE_NO_EP : (MirrorSquare(iEpSquare, fSwap) & 63);
  return uIndex | (static_cast<UINT64>(iEp) << EP_SHIFT);
}

template <std::size_t... I>
constexpr std::array<TABLEBASE_INDEX_FN, NUM_LAYOUTS> MakeIndexFunctions(std::index_sequence<I...>) {
  return {&IndexForLayout<g_Layouts[I]>...};
}

constexpr std::array<TABLEBASE_INDEX_FN, NUM_LAYOUTS> g_IndexFunctions =
    MakeIndexFunctions(std::make_index_sequence<NUM_LAYOUTS>{});

}  // namespace

TABLEBASE_INDEX_FN tablebase::IndexFunctionForLayout(ULONG uLayout) {
  const auto it = std::lower_bound(g_Layouts.begin(), g_Layouts.end(), uLayout);
  if (it == g_Layouts.end() || *it != uLayout) return nullptr;
  return g_IndexFunctions[static_cast<std::size_t>(it - g_Layouts.begin())];
}

bool tablebase::AskLibrary(ULONG uLayout, ULONG uSide, UINT64 uIndex, unsigned* puInfo, unsigned* puPlies) {
  unsigned rgSquares[2][MAX_TABLE_MEN + 1];
  unsigned char rgPieces[2][MAX_TABLE_MEN + 1];
  ULONG uShift = 0;
  for (ULONG s = 0; s < 2; s++) {
    ULONG n = 0;
    rgPieces[s][n] = tb_KING;
    rgSquares[s][n++] = static_cast<unsigned>((uIndex >> uShift) & 63);
    uShift += 6;
    for (ULONG t = 1; t <= 5; t++) {
      for (ULONG k = 0; k < LayoutCount(uLayout, s, t); k++) {
        rgPieces[s][n] = static_cast<unsigned char>(t);  // the library's piece codes match ours
        rgSquares[s][n++] = static_cast<unsigned>((uIndex >> uShift) & 63);
        uShift += 6;
      }
    }
    rgPieces[s][n] = tb_NOPIECE;
    rgSquares[s][n] = tb_NOSQUARE;
  }
  const unsigned uEp = static_cast<unsigned>((uIndex >> EP_SHIFT) & 127);
  *puInfo = tb_UNKNOWN;
  *puPlies = 0;
  return tb_probe_hard(uSide == 0 ? tb_WHITE_TO_MOVE : tb_BLACK_TO_MOVE,
                       uEp == TABLEBASE_NO_EP ? static_cast<unsigned>(tb_NOSQUARE) : uEp, tb_NOCASTLE, rgSquares[0],
                       rgSquares[1], rgPieces[0], rgPieces[1], puInfo, puPlies) != 0;
}

namespace {

// ---------------------------------------------------------------- registry

struct TABLE_CLASS {
  ULONG uLayout;
  TABLEBASE_INDEX_FN pfnIndex;
};

std::vector<TABLE_CLASS> g_Classes;
const char** g_ppLibraryPaths = nullptr;
std::vector<std::string> g_LibraryPathTexts;
FLAG g_fLibraryUp = FALSE;

// The library's own cache of decompressed blocks, which its probes need.
constexpr std::size_t LIBRARY_CACHE_BYTES = 4u << 20;

// Layout of a file name such as "krpkp": 0 with *pfOk clear when it is not
// a table name the library can probe.
ULONG ParseMaterialName(std::string_view name, FLAG* pfOk) {
  *pfOk = FALSE;
  if (name.size() < 2 || name[0] != 'k') return 0;
  const std::size_t uSecondKing = name.find('k', 1);
  if (uSecondKing == std::string_view::npos) return 0;
  ULONG uLayout = 0;
  ULONG uSide = 0;
  for (std::size_t i = 1; i < name.size(); i++) {
    if (i == uSecondKing) {
      uSide = 1;
      continue;
    }
    ULONG t = 0;
    switch (name[i]) {
      case 'p': t = 1; break;
      case 'n': t = 2; break;
      case 'b': t = 3; break;
      case 'r': t = 4; break;
      case 'q': t = 5; break;
      default: return 0;
    }
    if (LayoutCount(uLayout, uSide, t) == 3) return 0;
    uLayout += 1u << (uSide * 10 + (t - 1) * 2);
  }
  if (LayoutPieces(uLayout) > MAX_TABLE_PIECES) return 0;
  *pfOk = TRUE;
  return uLayout;
}

// The compression scheme of a table file name ("kqk.gtb.cp4" is 4,
// "kqk.gtb" 0), or -1; the material part goes to *pName.
INT SchemeOfFileName(const std::string& file, std::string* pName) {
  const std::size_t uDot = file.find(".gtb");
  if (uDot == std::string::npos) return -1;
  const std::string rest = file.substr(uDot + 4);
  INT iScheme = -1;
  if (rest.empty()) {
    iScheme = tb_UNCOMPRESSED;
  } else if (rest.size() == 4 && rest.compare(0, 3, ".cp") == 0 && rest[3] >= '1' && rest[3] <= '4') {
    iScheme = rest[3] - '0';
  }
  *pName = file.substr(0, uDot);
  return iScheme;
}

constexpr INT NUM_SCHEMES = tb_CP4 + 1;

enum FILE_STATE { FILE_UNCHECKED, FILE_SOUND, FILE_BAD };

// A table file found in one of the folders of the path.
struct TABLE_FILE {
  std::string folder;  // as the path gives it
  std::string name;    // "kqk.gtb.cp4"
  INT iScheme;
  ULONG uLayout;
  bool fRegular;  // a regular file, after links; anything else is a bad file
  FILE_STATE eState;
};

std::string Trim(std::string_view s) {
  const std::size_t b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  const std::size_t e = s.find_last_not_of(" \t");
  return std::string(s.substr(b, e - b + 1));
}

std::vector<std::string> SplitPaths(const char* szPaths) {
  std::vector<std::string> out;
  std::string_view rest(szPaths);
  while (true) {
    const std::size_t uSep = rest.find_first_of(";,");
    std::string entry = Trim(rest.substr(0, uSep));
    if (!entry.empty()) out.push_back(std::move(entry));
    if (uSep == std::string_view::npos) break;
    rest.remove_prefix(uSep + 1);
  }
  return out;
}

void ScanDirectory(const std::string& dir, std::vector<TABLE_FILE>* pFiles) {
  std::error_code ec;
  std::filesystem::directory_iterator it(dir, ec);
  if (ec) return;
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    std::string name;
    const std::string file = it->path().filename().string();
    const INT iScheme = SchemeOfFileName(file, &name);
    if (iScheme < 0) continue;
    FLAG fOk = FALSE;
    const ULONG uLayout = ParseMaterialName(name, &fOk);
    if (!fOk) continue;
    // Asked without opening it (a link is followed by stat): a directory,
    // device or FIFO of a table's name is kept, as a bad file, for the
    // library would open it when it looks for the table.
    std::error_code ecType;
    const bool fRegular = it->is_regular_file(ecType);
    pFiles->push_back({dir, file, iScheme, uLayout, fRegular, FILE_UNCHECKED});
  }
}

// The folders of the path, each once, in the path's order.
std::vector<std::string> DistinctFolders(const char* szPaths) {
  std::vector<std::string> folders;
  std::vector<std::filesystem::path> seen;
  for (const std::string& dir : SplitPaths(szPaths)) {
    std::error_code ec;
    std::filesystem::path real = std::filesystem::canonical(dir, ec);
    if (ec) real = dir;
    if (std::find(seen.begin(), seen.end(), real) != seen.end()) continue;
    seen.push_back(real);
    folders.push_back(dir);
  }
  return folders;
}

// The scheme the library is to read (it reads one at a time), judged by the
// files not found bad: the one with the largest tables, then the most
// tables, then the library's recommended default (scheme 4) before the
// others.  -1 when there are none.
INT ChooseScheme(const std::vector<TABLE_FILE>& files) {
  std::array<std::vector<ULONG>, NUM_SCHEMES> layouts;
  std::array<ULONG, NUM_SCHEMES> uMaxMen{};
  for (const TABLE_FILE& f : files) {
    if (f.eState == FILE_BAD) continue;
    std::vector<ULONG>& l = layouts[f.iScheme];
    if (std::find(l.begin(), l.end(), f.uLayout) == l.end()) l.push_back(f.uLayout);
    uMaxMen[f.iScheme] = std::max(uMaxMen[f.iScheme], LayoutPieces(f.uLayout) + 2);
  }
  INT iBest = -1;
  for (const INT iScheme : {tb_CP4, tb_CP3, tb_CP2, tb_CP1, tb_UNCOMPRESSED}) {
    if (layouts[iScheme].empty()) continue;
    if (iBest < 0 || uMaxMen[iScheme] > uMaxMen[iBest] ||
        (uMaxMen[iScheme] == uMaxMen[iBest] && layouts[iScheme].size() > layouts[iBest].size())) {
      iBest = iScheme;
    }
  }
  return iBest;
}

std::string PathOf(const TABLE_FILE& f) { return (std::filesystem::path(f.folder) / f.name).string(); }

enum CHECK_RESULT { CHECK_SOUND, CHECK_BAD, CHECK_NO_FOLDER };

// Checks a file that is to be handed to the library.  The library of the
// check process opens the file of every material of the scheme in the
// folder it is given, and there an entry that is not a regular file would
// block it (a FIFO) or crash it (a directory) whichever file it checks; so
// a file of such a folder is checked through *pCheckFolder, holding a link
// to that file alone, made when first needed.
CHECK_RESULT CheckFile(const TABLE_FILE& f, const std::vector<TABLE_FILE>& files, tablebase::LINK_FOLDER* pCheckFolder) {
  if (!f.fRegular) return CHECK_BAD;
  const std::string path = PathOf(f);
  const bool fShared = std::any_of(files.begin(), files.end(), [&](const TABLE_FILE& g) {
    return g.iScheme == f.iScheme && !g.fRegular && g.folder == f.folder;
  });
  if (!fShared) return tablebase::TableFileIsSound(f.folder, path, f.iScheme, f.uLayout) ? CHECK_SOUND : CHECK_BAD;
  if (pCheckFolder->path.empty() && !tablebase::MakeLinkFolder(pCheckFolder)) return CHECK_NO_FOLDER;
  if (!tablebase::AddLink(pCheckFolder, path, f.name)) return CHECK_NO_FOLDER;
  const bool fSound = tablebase::TableFileIsSound(pCheckFolder->path, path, f.iScheme, f.uLayout);
  tablebase::RemoveLastLink(pCheckFolder);
  return fSound ? CHECK_SOUND : CHECK_BAD;
}

enum CHOICE { CHOICE_MADE, CHOICE_FILE_FAILED, CHOICE_NO_FOLDER };

// For each material of the scheme, the first file in the path's order that
// passes the checks goes to *pChosen; the files behind it are not checked.
// A file that fails is named once and never used.  CHOICE_FILE_FAILED when
// a file failed here, which may change the scheme to choose.
CHOICE ChooseFiles(std::vector<TABLE_FILE>* pFiles, INT iScheme, std::vector<const TABLE_FILE*>* pChosen,
                   tablebase::LINK_FOLDER* pCheckFolder) {
  pChosen->clear();
  CHOICE eChoice = CHOICE_MADE;
  std::vector<ULONG> done;
  for (TABLE_FILE& f : *pFiles) {
    if (f.iScheme != iScheme || f.eState == FILE_BAD) continue;
    if (std::find(done.begin(), done.end(), f.uLayout) != done.end()) continue;
    if (f.eState == FILE_UNCHECKED) {
      const CHECK_RESULT eCheck = CheckFile(f, *pFiles, pCheckFolder);
      if (eCheck == CHECK_NO_FOLDER) return CHOICE_NO_FOLDER;
      f.eState = eCheck == CHECK_SOUND ? FILE_SOUND : FILE_BAD;
      if (f.eState == FILE_BAD) {
        Trace("Skipping unusable endgame tablebase file %s.\n", PathOf(f).c_str());
        eChoice = CHOICE_FILE_FAILED;
        continue;
      }
    }
    done.push_back(f.uLayout);
    pChosen->push_back(&f);
  }
  return eChoice;
}

// A folder of links to the chosen files only, for when the library would
// otherwise find a bad file of the same name first.
tablebase::LINK_FOLDER g_PrivateFolder;

// Without a folder of links to the good files the library would meet the
// bad ones: no tables are used at all.
ULONG NoPrivateFolder() {
  Trace("No endgame tablebases used: no private folder for the good files could be made.\n");
  return 0;
}

bool MakePrivateFolder(const std::vector<const TABLE_FILE*>& chosen) {
  if (!tablebase::MakeLinkFolder(&g_PrivateFolder)) return false;
  for (const TABLE_FILE* f : chosen) {
    if (!tablebase::AddLink(&g_PrivateFolder, PathOf(*f), f->name)) {
      tablebase::RemoveLinkFolder(&g_PrivateFolder);
      return false;
    }
  }
  return true;
}

void ShutDownLibrary() {
  if (g_fLibraryUp) {
    tbcache_done();
    tb_done();
    g_fLibraryUp = FALSE;
  }
  if (g_ppLibraryPaths != nullptr) {
    g_ppLibraryPaths = tbpaths_done(g_ppLibraryPaths);
    g_ppLibraryPaths = nullptr;
  }
  g_LibraryPathTexts.clear();
  tablebase::RemoveLinkFolder(&g_PrivateFolder);
}

// ---------------------------------------------------------------- result cache

struct RESULT_SLOT {
  UINT64 uKey;  // class, side and index; 0 is an empty slot
  INT iValue;
  ULONG uPad;
};

RESULT_SLOT* g_pResults = nullptr;
std::size_t g_uResultSlots = 0;

UINT64 ResultKey(INT iClass, ULONG uSide, UINT64 uIndex) {
  // Index below 2^39; the class is at least 1, so no key is 0.
  return (static_cast<UINT64>(iClass) << 40) | (static_cast<UINT64>(uSide & 1) << 39) | uIndex;
}

RESULT_SLOT* ResultSlot(UINT64 uKey) {
  if (g_pResults == nullptr) return nullptr;
  const UINT64 h = uKey * 0x9E3779B97F4A7C15ull;
  return &g_pResults[(h >> 20) % g_uResultSlots];
}

void ClearResults() {
  if (g_pResults != nullptr) std::memset(static_cast<void*>(g_pResults), 0, g_uResultSlots * sizeof(RESULT_SLOT));
}

const TABLE_CLASS* ClassRecord(INT iClass) {
  if (iClass <= 0 || static_cast<std::size_t>(iClass) > g_Classes.size()) return nullptr;
  return &g_Classes[static_cast<std::size_t>(iClass) - 1];
}

// The library's answer as a stored value (see TablebaseRead).
INT ProbeLibrary(ULONG uLayout, ULONG uSide, UINT64 uIndex) {
  unsigned uInfo = tb_UNKNOWN;
  unsigned uPlies = 0;
  if (!AskLibrary(uLayout, uSide, uIndex, &uInfo, &uPlies)) return TABLEBASE_UNKNOWN;
  const INT iPlies = static_cast<INT>(std::min(uPlies, 32766u));
  switch (uInfo) {
    case tb_DRAW:
      return 0;
    case tb_WMATE:
    case tb_BMATE: {
      const FLAG fMoverWins = (uInfo == tb_WMATE) == (uSide == 0);
      // A mover that wins mates on its own move (odd plies), one that loses
      // is mated on an even ply; the halving is exact for both.
      return fMoverWins ? (65533 - iPlies) / 2 : (iPlies - 65532) / 2;
    }
    default:
      return TABLEBASE_UNKNOWN;
  }
}

}  // namespace

ULONG TablebaseInitialize(const char* szPaths) {
  ShutDownLibrary();
  g_Classes.clear();
  ClearResults();
  tablebase::RemoveStaleLinkFolders();

  std::vector<TABLE_FILE> files;
  for (const std::string& dir : DistinctFolders(szPaths != nullptr ? szPaths : "")) {
    ScanDirectory(dir, &files);
  }

  // Only files that passed the checks reach the library; a failure may
  // leave a scheme with fewer tables than another, so choose again.
  INT iScheme = -1;
  std::vector<const TABLE_FILE*> chosen;
  tablebase::LINK_FOLDER checkFolder;
  CHOICE eChoice = CHOICE_FILE_FAILED;
  do {
    iScheme = ChooseScheme(files);
    if (iScheme >= 0) eChoice = ChooseFiles(&files, iScheme, &chosen, &checkFolder);
  } while (iScheme >= 0 && eChoice == CHOICE_FILE_FAILED);
  tablebase::RemoveLinkFolder(&checkFolder);
  if (iScheme < 0) return 0;
  if (eChoice == CHOICE_NO_FOLDER) return NoPrivateFolder();

  // The library takes, for each material, the first file of that name in
  // its folders.  When a bad file of the scheme lies in one of them, it
  // gets a private folder of links to the chosen files instead.
  const bool fBadFileInFolders = std::any_of(files.begin(), files.end(), [&](const TABLE_FILE& f) {
    return f.iScheme == iScheme && f.eState == FILE_BAD;
  });
  if (fBadFileInFolders) {
    if (!MakePrivateFolder(chosen)) return NoPrivateFolder();
    g_LibraryPathTexts.push_back(g_PrivateFolder.path);
  } else {
    for (const TABLE_FILE* f : chosen) {
      if (std::find(g_LibraryPathTexts.begin(), g_LibraryPathTexts.end(), f->folder) == g_LibraryPathTexts.end()) {
        g_LibraryPathTexts.push_back(f->folder);
      }
    }
  }
  g_ppLibraryPaths = tbpaths_init();
  for (const std::string& dir : g_LibraryPathTexts) {
    g_ppLibraryPaths = tbpaths_add(g_ppLibraryPaths, dir.c_str());
  }
  tb_init(0, iScheme, g_ppLibraryPaths);
  tbcache_init(LIBRARY_CACHE_BYTES, 0);
  g_fLibraryUp = TRUE;
  if (tb_availability() == 0) {
    // The files were there but the library could open none of them.
    ShutDownLibrary();
    return 0;
  }

  ULONG uMaxMen = 0;
  for (const TABLE_FILE* f : chosen) {
    g_Classes.push_back({f->uLayout, IndexFunctionForLayout(f->uLayout)});
    uMaxMen = std::max(uMaxMen, LayoutPieces(f->uLayout) + 2);
  }
  return uMaxMen;
}

void TablebaseShutdown() {
  ShutDownLibrary();
  g_Classes.clear();
}

FLAG TablebaseSetCache(void* pBlock, std::size_t uBytes) {
  if (pBlock == nullptr || uBytes < sizeof(RESULT_SLOT)) {
    g_pResults = nullptr;
    g_uResultSlots = 0;
    return FALSE;
  }
  g_pResults = static_cast<RESULT_SLOT*>(pBlock);
  g_uResultSlots = uBytes / sizeof(RESULT_SLOT);
  ClearResults();
  return TRUE;
}

INT TablebaseClassLookup(const INT rgCounts[10]) {
  ULONG uLayout = 0;
  ULONG uSwapped = 0;
  for (ULONG s = 0; s < 2; s++) {
    for (ULONG t = 1; t <= 5; t++) {
      const INT n = rgCounts[s * 5 + (t - 1)];
      if (n < 0 || n > 3) return 0;
      uLayout |= static_cast<ULONG>(n) << (s * 10 + (t - 1) * 2);
      uSwapped |= static_cast<ULONG>(n) << ((1 - s) * 10 + (t - 1) * 2);
    }
  }
  for (std::size_t i = 0; i < g_Classes.size(); i++) {
    if (g_Classes[i].uLayout == uLayout) return static_cast<INT>(i + 1);
  }
  for (std::size_t i = 0; i < g_Classes.size(); i++) {
    if (g_Classes[i].uLayout == uSwapped) return -static_cast<INT>(i + 1);
  }
  return 0;
}

FLAG TablebaseRegistered(INT iClass, ULONG uSide) {
  // A table file holds both sides to move.
  return ClassRecord(iClass) != nullptr && uSide <= 1;
}

TABLEBASE_INDEX_FN TablebaseIndexFunction(INT iClass, ULONG uSide) {
  const TABLE_CLASS* pClass = ClassRecord(iClass);
  return (pClass != nullptr && uSide <= 1) ? pClass->pfnIndex : nullptr;
}

INT TablebaseRead(INT iClass, ULONG uSide, UINT64 uIndex) {
  const TABLE_CLASS* pClass = ClassRecord(iClass);
  if (pClass == nullptr || uSide > 1 || !g_fLibraryUp) return TABLEBASE_UNKNOWN;
  uIndex &= (1ull << 39) - 1;
  const UINT64 uKey = ResultKey(iClass, uSide, uIndex);
  RESULT_SLOT* pSlot = ResultSlot(uKey);
  if (pSlot != nullptr && pSlot->uKey == uKey) return pSlot->iValue;
  const INT iValue = ProbeLibrary(pClass->uLayout, uSide, uIndex);
  if (pSlot != nullptr) {
    pSlot->uKey = uKey;
    pSlot->iValue = iValue;
  }
  return iValue;
}
