/*
 * Checks the circular doubly linked list whose links are embedded in the items. The fixture
 * supplies an empty head and four numbered items; tests insert and remove them and read the order
 * back through Values, which also checks the back links. Removal returns the address of the links,
 * which is compared with the item expected at that end.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/posix.h"

namespace {

struct ITEM {
  LIST_ENTRY sLinks;  // first field: an item and its links share an address
  int iValue;
};

// The items start outside the list and belong to the fixture, so inserting and removing only
// relinks them and nothing has to be freed.
class ListTest : public testing::Test {
 protected:
  void SetUp() override {
    InitializeListHead(&m_head);
    for (int i = 0; i < 4; i++) m_items[i].iValue = i;
  }

  // The values front to back, checking on the way that every back link
  // mirrors its forward link.
  std::vector<int> Values() {
    std::vector<int> values;
    // The ring has no null end: the walk stops when it is back at the head, and for an empty list
    // it does so before the first step.
    for (LIST_ENTRY* p = m_head.Flink; p != &m_head; p = p->Flink) {
      EXPECT_EQ(p->Flink->Blink, p);
      values.push_back(reinterpret_cast<ITEM*>(p)->iValue);
      // At most four items can be linked, so more than 16 values means that the ring no longer
      // leads back to the head.
      if (values.size() > 16) break;  // a broken ring
    }
    // The loop checks the link out of each element but not the one out of the head; this closes
    // that gap, also for an empty list.
    EXPECT_EQ(m_head.Flink->Blink, &m_head);
    return values;
  }

  LIST_ENTRY m_head;
  ITEM m_items[4];
};

TEST_F(ListTest, NewHeadIsEmpty) {
  LIST_ENTRY head;
  EXPECT_EQ(InitializeListHead(&head), &head);
  EXPECT_EQ(head.Flink, &head);
  EXPECT_EQ(head.Blink, &head);
  EXPECT_EQ(IsListEmpty(&head), 1u);
}

TEST_F(ListTest, InsertHeadAndTailKeepOrder) {
  // Starting with 1 at the tail, then putting 0 in front, makes the two insertions differ: the
  // order grows from 1 to 0 1, then 0 1 2 and 0 1 2 3.
  InsertTailList(&m_head, &m_items[1].sLinks);
  InsertHeadList(&m_head, &m_items[0].sLinks);
  InsertTailList(&m_head, &m_items[2].sLinks);
  InsertTailList(&m_head, &m_items[3].sLinks);
  EXPECT_EQ(Values(), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(IsListEmpty(&m_head), 0u);
  EXPECT_EQ(m_head.Blink, &m_items[3].sLinks);
}

TEST_F(ListTest, RemoveFromBothEnds) {
  for (ITEM& item : m_items) InsertTailList(&m_head, &item.sLinks);

  EXPECT_EQ(RemoveHeadList(&m_head), &m_items[0].sLinks);
  EXPECT_EQ(RemoveTailList(&m_head), &m_items[3].sLinks);
  EXPECT_EQ(Values(), (std::vector<int>{1, 2}));

  EXPECT_EQ(RemoveTailList(&m_head), &m_items[2].sLinks);
  EXPECT_EQ(RemoveHeadList(&m_head), &m_items[1].sLinks);
  EXPECT_EQ(IsListEmpty(&m_head), 1u);
  EXPECT_EQ(m_head.Blink, &m_head);
}

TEST_F(ListTest, RemovingTheOnlyElementEmptiesTheList) {
  using Remove = LIST_ENTRY* (*)(LIST_ENTRY*);
  // The second round inserts an item that has been linked before, so insertion must not depend on
  // what its old links hold.
  for (Remove pfnRemove : {&RemoveHeadList, &RemoveTailList}) {
    InitializeListHead(&m_head);
    InsertHeadList(&m_head, &m_items[0].sLinks);
    EXPECT_EQ(pfnRemove(&m_head), &m_items[0].sLinks);
    EXPECT_EQ(IsListEmpty(&m_head), 1u);
    EXPECT_EQ(m_head.Blink, &m_head);
  }
}

}  // namespace
