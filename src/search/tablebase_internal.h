// What the tablebase component's files share: material layouts, the
// library call, and the check of a table file before it is registered.
// Nothing outside the component includes this header.
#pragma once

#include <string>
#include <vector>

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

// A folder of this process's own in the temporary directory that holds
// symbolic links to table files, so that the library, given that folder,
// sees those files and nothing else.  Its folder and links are removed
// however the process ends (see SystemAddExitPath), and one left by a
// process killed outright goes at a later set-up (RemoveStaleLinkFolders).
struct LINK_FOLDER {
  std::string path;  // empty: no folder
  INT iSlot = -1;    // the folder's exit-path slot
  std::vector<INT> linkSlots;  // the links' exit-path slots, in the order added
};

// Makes the folder; false when it cannot be made.
bool MakeLinkFolder(LINK_FOLDER* pFolder);
// Adds a link called name to the file target (a path as the path option
// gives it); false when it cannot be made.
bool AddLink(LINK_FOLDER* pFolder, const std::string& target, const std::string& name);
// Removes the link last added.
void RemoveLastLink(LINK_FOLDER* pFolder);
// Removes the links and then the folder; nothing else that is in it.
void RemoveLinkFolder(LINK_FOLDER* pFolder);
// Clears away the link folders of processes that are gone.
void RemoveStaleLinkFolders();

}  // namespace tablebase
