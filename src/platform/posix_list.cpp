// Circular doubly linked lists through a head.  No locking: the owner of a
// list locks it.

#include "platform/posix.h"

LIST_ENTRY* InitializeListHead(LIST_ENTRY* pHead) {
  pHead->Flink = pHead;
  pHead->Blink = pHead;
  return pHead;
}

void InsertHeadList(LIST_ENTRY* pHead, LIST_ENTRY* pEntry) {
  LIST_ENTRY* pFirst = pHead->Flink;
  pEntry->Flink = pFirst;
  pEntry->Blink = pHead;
  pFirst->Blink = pEntry;
  pHead->Flink = pEntry;
}

void InsertTailList(LIST_ENTRY* pHead, LIST_ENTRY* pEntry) {
  LIST_ENTRY* pLast = pHead->Blink;
  pEntry->Flink = pHead;
  pEntry->Blink = pLast;
  pLast->Flink = pEntry;
  pHead->Blink = pEntry;
}

// The removed element keeps its old links.
LIST_ENTRY* RemoveHeadList(LIST_ENTRY* pHead) {
  LIST_ENTRY* pEntry = pHead->Flink;
  pHead->Flink = pEntry->Flink;
  pEntry->Flink->Blink = pHead;
  return pEntry;
}

LIST_ENTRY* RemoveTailList(LIST_ENTRY* pHead) {
  LIST_ENTRY* pEntry = pHead->Blink;
  pHead->Blink = pEntry->Blink;
  pEntry->Blink->Flink = pHead;
  return pEntry;
}

FLAG IsListEmpty(const LIST_ENTRY* pHead) {
  return pHead->Flink == pHead ? 1 : 0;
}
