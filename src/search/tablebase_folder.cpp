// Folders of links to table files, of this process's own.
#include <filesystem>
#include <system_error>

#include "platform/posix.h"
#include "search/tablebase_internal.h"

namespace tablebase {

namespace {

// Each path made here, folder or link, gets its exit-path slot straight after it is created and is
// deleted again when no slot can be had. Links are released before the folder that holds them,
// newest first. The prefix ties creation to the stale sweep, so both must go on using the same
// one.
constexpr const char* LINK_FOLDER_PREFIX = "vantrel-egtb-";

}  // namespace

bool MakeLinkFolder(LINK_FOLDER* pFolder) {
  char szFolder[4096];
  if (!SystemCreateTemporaryDirectory(LINK_FOLDER_PREFIX, szFolder, sizeof(szFolder))) return false;
  pFolder->path = szFolder;
  pFolder->iSlot = SystemAddExitPath(szFolder, TRUE);
  if (pFolder->iSlot < 0) {
    // Not to be left behind on a way out: not to be used either.
    std::error_code ec;
    std::filesystem::remove(szFolder, ec);
    pFolder->path.clear();
    return false;
  }
  return true;
}

bool AddLink(LINK_FOLDER* pFolder, const std::string& target, const std::string& name) {
  std::error_code ec;
  // A symbolic link resolves a relative target against the link's own folder, so a path relative
  // to the working directory must be made absolute first or the link would point nowhere.
  const std::filesystem::path absolute = std::filesystem::absolute(target, ec);
  if (ec) return false;
  const std::filesystem::path link = std::filesystem::path(pFolder->path) / name;
  std::filesystem::create_symlink(absolute, link, ec);
  if (ec) return false;
  const INT iSlot = SystemAddExitPath(link.c_str(), FALSE);
  if (iSlot < 0) {
    std::filesystem::remove(link, ec);
    return false;
  }
  pFolder->linkSlots.push_back(iSlot);
  return true;
}

void RemoveLastLink(LINK_FOLDER* pFolder) {
  if (pFolder->linkSlots.empty()) return;
  SystemRemoveExitPath(pFolder->linkSlots.back());
  pFolder->linkSlots.pop_back();
}

void RemoveLinkFolder(LINK_FOLDER* pFolder) {
  while (!pFolder->linkSlots.empty()) RemoveLastLink(pFolder);
  SystemRemoveExitPath(pFolder->iSlot);
  pFolder->iSlot = -1;
  pFolder->path.clear();
}

void RemoveStaleLinkFolders() { SystemRemoveStaleTemporaryDirectories(LINK_FOLDER_PREFIX); }

}  // namespace tablebase
