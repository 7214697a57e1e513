#include "search/iteration.h"

ULONG g_uIterateDepth;
ULONG g_uQsearchPlyLimit;
INT g_iExtensionDamping[MAX_PLY_PER_SEARCH];
ULONG g_fSplitDepthOk[MAX_PLY_PER_SEARCH];
INT g_iLastRootScore[2];

void SetIterationTables(ULONG uDepth) {
  g_uIterateDepth = uDepth;
  g_uQsearchPlyLimit = 4 * uDepth;
  for (ULONG j = 0; j < MAX_PLY_PER_SEARCH; j++) {
    INT iDamping;
    if (j < 2 * uDepth) {
      iDamping = 0;
    } else if (j < 2 * uDepth + uDepth / 2) {
      iDamping = 16;
    } else if (j < 3 * uDepth) {
      iDamping = 32;
    } else if (j < 4 * uDepth) {
      iDamping = 48;
    } else {
      iDamping = 320;
    }
    g_iExtensionDamping[j] = iDamping;
    // A node deep enough to be worth handing to helpers: (j + 1) plies left
    // of at least 0.3 of the iteration; never the last ply.
    g_fSplitDepthOk[j] = (j != 0 && j + 1 >= static_cast<ULONG>(0.3 * uDepth)) ? 1 : 0;
  }
}
