// Which moves a node searched: with a clock check at every node, the check
// notes the move that led to each node one ply below the watched one.  The
// set of children entered is what the pruning and filter rules decide,
// whatever the size of the subtrees below them.
#pragma once

#include <set>
#include <string>

#include "board/context.h"
#include "root_driver.h"
#include "search/movetimer.h"

namespace search_test {

class ChildSpy {
 public:
  // Watches the node at ply uPly until the spy goes out of scope; with
  // fStopAtFirst the search is stopped as soon as the first child is
  // entered, when only the node's first decision matters.
  explicit ChildSpy(ULONG uPly, bool fStopAtFirst = false) {
    s_uChildPly = uPly + 1;
    s_fStopAtFirst = fStopAtFirst;
    s_children.clear();
    g_MoveTimer.SearchNodesBetweenTimeCheck = 0;
    g_pfnCheckSearchClock = Note;
  }
  ~ChildSpy() {
    g_pfnCheckSearchClock = nullptr;
    g_MoveTimer.SearchNodesBetweenTimeCheck = 0xFFFFFFFFu;
  }
  ChildSpy(const ChildSpy&) = delete;
  ChildSpy& operator=(const ChildSpy&) = delete;

  // The moves entered from the watched node, in coordinates; "null" for a
  // null move.
  const std::set<std::string>& Children() const { return s_children; }
  bool Searched(const std::string& move) const { return s_children.count(move) != 0; }

 private:
  static FLAG Note(SEARCHER_THREAD_CONTEXT* ctx) {
    if (ctx->uPly == s_uChildPly) {
      const MOVE mv = ctx->rgPlyInfo[s_uChildPly - 1].mv;
      s_children.insert(mv.uMove == 0 ? std::string("null") : MoveText(mv));
      if (s_fStopAtFirst) SetSearchStopFlag();
    }
    return 0;
  }
  static inline ULONG s_uChildPly = 0;
  static inline bool s_fStopAtFirst = false;
  static inline std::set<std::string> s_children;
};

}  // namespace search_test
