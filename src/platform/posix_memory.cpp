// Heap memory: zero-filled blocks whose failure is fatal.

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/posix.h"

void* SystemAllocateMemory(std::size_t uSize) {
  errno = 0;
  // calloc(1, 0) may legally return null; ask for one byte so that a request
  // for nothing is not mistaken for a failure.
  void* p = std::calloc(1, uSize ? uSize : 1);
  if (p == nullptr) {
    Panic(3, 0, "HeapAlloc", errno, uSize, "posix", __LINE__);
  }
  return p;
}

void SystemFreeMemory(void* pMemory) {
  // free() cannot report a bad block; a null block is the one misuse that
  // can be seen here.
  if (pMemory == nullptr) {
    Panic(3, 0, "HeapFree", 0, pMemory, "posix", __LINE__);
  }
  std::free(pMemory);
}

void SystemFreeMemoryIfSet(void* pMemory) {
  if (pMemory != nullptr) {
    SystemFreeMemory(pMemory);
  }
}

char* SystemStrDup(const char* sz) {
  std::size_t uLength = std::strlen(sz);
  char* pCopy = static_cast<char*>(SystemAllocateMemory(uLength + 1));
  std::memcpy(pCopy, sz, uLength + 1);
  return pCopy;
}
