// The learned-openings file and the user opening list that names the
// positions of the book listings.
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "book/book.h"
#include "platform/posix.h"

// Lists the results stored for openings that the user opening list can name, and finds such a name
// by position signature with a linear search.
USER_OPENING* g_pUserOpeningList = nullptr;

void UpdateUserOpeningList() {
  // Anything but a regular file (a FIFO could block the listing for ever)
  // counts as a file that cannot be opened.
  const int fd =
      SystemOpenRegularFile(LEARNED_OPENINGS_FILE, O_RDWR | O_CREAT, S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH);
  if (fd < 0) return;
  struct stat sStat;
  if (fstat(fd, &sStat) != 0 || static_cast<UINT64>(sStat.st_size) % sizeof(LEARNED_OPENING) != 0) {
    Trace("UpdateUserOpeningList: Corrupt %s file.\n", LEARNED_OPENINGS_FILE);
    close(fd);
    return;
  }
  const UINT64 uCount = static_cast<UINT64>(sStat.st_size) / sizeof(LEARNED_OPENING);
  Trace("Learned data on %llu openings:\n\n", static_cast<unsigned long long>(uCount));
  for (UINT64 i = 0; i < uCount; i++) {
    LEARNED_OPENING sRecord;
    if (read(fd, &sRecord, sizeof(sRecord)) != static_cast<ssize_t>(sizeof(sRecord))) {
      Trace("UpdateUserOpeningList: Read error.\n");
      break;
    }
    const char* szName = FindUserOpeningName(sRecord.sig);
    if (szName != nullptr) {
      Trace("%-45s ww=%u, dr=%u, bw=%u\n", szName, sRecord.uWhiteWins, sRecord.uDraws, sRecord.uBlackWins);
    }
  }
  close(fd);
}

// An entry with a null name ends the list. The returned string belongs to the list and is gone
// once CleanupBook frees it.
const char* FindUserOpeningName(UINT64 sig) {
  if (g_pUserOpeningList == nullptr) return nullptr;
  for (const USER_OPENING* p = g_pUserOpeningList; p->szName != nullptr; p++) {
    if (p->sig == sig) return p->szName;
  }
  return nullptr;
}
