// The log file and its numbered backups.
#include "frontend/logfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "board/options.h"
#include "platform/posix.h"

namespace {

constexpr ULONG LOG_NAME_SIZE = 256;  // at most 255 characters and the NUL

FLAG IsDigit(char c) { return c >= '0' && c <= '9'; }

// The backup name of szName: the number goes in front of the file's own
// name, after any directory part.  0 when the result does not fit.
FLAG MakeBackupName(const char* szName, char* szBackup, std::size_t uSize) {
  const char* szSlash = std::strrchr(szName, '/');
  const char* szBase = szSlash ? szSlash + 1 : szName;
  const int iDirLength = static_cast<int>(szBase - szName);

  ULONG uNumber = 0;
  const char* szRest = szBase;
  if (std::strlen(szBase) > 3 && IsDigit(szBase[0]) && IsDigit(szBase[1]) &&
      IsDigit(szBase[2])) {
    uNumber = static_cast<ULONG>((szBase[0] - '0') * 100 + (szBase[1] - '0') * 10 +
                                 (szBase[2] - '0')) + 1;
    szRest = szBase + 3;
  }
  const int iLength =
      std::snprintf(szBackup, uSize, "%.*s%03u%s", iDirLength, szName, uNumber, szRest);
  return iLength > 0 && static_cast<std::size_t>(iLength) < uSize;
}

}  // namespace

FLAG BackupLogFile(const char* szName) {
  const SYSTEM_FILE_KIND eKind = SystemFileKind(szName);
  if (eKind == FILE_KIND_NONE) {
    return 0;
  }
  // Copying a device or a FIFO could be endless or block, and deleting it
  // would take it from whoever else uses it; a link is not ours to remove.
  if (eKind != FILE_KIND_REGULAR) {
    TraceError("BackupLogFile: \"%s\" is not a regular file; not moving it.\n", szName);
    return 0;
  }

  char szBackup[LOG_NAME_SIZE];
  if (!MakeBackupName(szName, szBackup, sizeof(szBackup))) {
    TraceError("BackupLogFile: the backup name of \"%s\" is longer than %u characters; "
               "not moving it.\n",
               szName, LOG_NAME_SIZE - 1);
    return 0;
  }

  // Shift the chain of older backups up by one first.  When that fails the
  // deeper call has said why, and the copy below could only fail too.
  if (SystemDoesFileExist(szBackup) && !BackupLogFile(szBackup)) {
    return 0;
  }

  if (!SystemCopyFile(szName, szBackup, TRUE)) {
    TraceError("BackupLogFile: can't copy \"%s\" to \"%s\"; the file stays where it is.\n",
               szName, szBackup);
    return 0;
  }
  if (!SystemDeleteFile(szName)) {
    TraceError("BackupLogFile: copied \"%s\" to \"%s\" but can't delete the original.\n",
               szName, szBackup);
    return 0;
  }
  return 1;
}

FLAG OpenLogfile() {
  if (g_pLogFile != nullptr) {
    CloseLogFile();
  }

  const char* szName = g_Options.LogfileName;
  if (szName[0] == '\0' || std::strcmp(szName, "-") == 0) {
    return 0;
  }

  // Only a regular file of that name is moved aside and replaced.  Anything
  // else that is there (a device, a FIFO, a socket, a link) is written to as
  // it is, never copied, deleted or replaced; one that cannot be opened so
  // without blocking (a FIFO nobody reads, a socket, a dangling link, a
  // directory) means no log for this run.
  const SYSTEM_FILE_KIND eKind = SystemFileKind(szName);
  if (eKind == FILE_KIND_LINK || eKind == FILE_KIND_OTHER) {
    std::FILE* pExisting = SystemOpenExistingForAppending(szName);
    if (pExisting == nullptr) {
      TraceError("OpenLogfile: can't open \"%s\" for writing without blocking (%s); "
                 "running without a log.\n",
                 szName, std::strerror(errno));
      return 0;
    }
    g_pLogFile = pExisting;
    return 1;
  }

  // A log that could not be moved aside is appended to rather than
  // truncated: the earlier run's lines must never be lost.
  FLAG fAppend = FALSE;
  if (eKind == FILE_KIND_REGULAR && !BackupLogFile(szName)) {
    fAppend = TRUE;
  }

  std::FILE* pFile = std::fopen(szName, fAppend ? "ab+" : "wb+");
  if (pFile == nullptr) {
    Panic(11, "Can't open logfile", szName, "write", 0, "main", __LINE__);
  }
  g_pLogFile = pFile;

  if (fAppend) {
    TraceError("OpenLogfile: appending to \"%s\", which could not be moved aside.\n", szName);
  }
  return 1;
}

void CloseLogFile() {
  std::FILE* pFile = g_pLogFile;
  if (pFile == nullptr) {
    return;
  }
  std::fflush(pFile);
  std::fflush(stdout);
  // Printers on other threads see no log from here on.
  g_pLogFile = nullptr;
  std::fclose(pFile);
}
