// What the tablebase component's files share: material layouts, the
// library call, and the check of a table file before it is registered.
// Nothing outside the component includes this header.
#pragma once

#include <string>

#include "search/tablebase.h"

namespace tablebase {

// A material layout: 2 bits of count per piece type, white's types 1..5 in
// bits 0..9, black's in bits 10..19.
constexpr ULONG LayoutCount(ULONG uLayout, ULONG uSide, ULONG uType) {
  return (uLayout >> (uSide * 10 + (uType - 1) * 2)) & 3u;
}

// The index function of a layout, or null when the library has no table
// for it.
TABLEBASE_INDEX_FN IndexFunctionForLayout(ULONG uLayout);

// Asks the library about the position that uIndex packs (see the index
// functions), side to move 0 white, 1 black.  false when the library gives
// no answer; else the library's result code and plies.
bool AskLibrary(ULONG uLayout, ULONG uSide, UINT64 uIndex, unsigned* puInfo, unsigned* puPlies);

// Whether the table file szPath, of compression scheme iScheme and material
// uLayout, in the folder szFolder, can be handed to the library: its size
// and header are sound, and the library, set up on that folder alone in a
// child process, answers probes of a few positions of that material.  The
// library must be shut down when this runs.
bool TableFileIsSound(const std::string& folder, const std::string& path, INT iScheme, ULONG uLayout);

}  // namespace tablebase
