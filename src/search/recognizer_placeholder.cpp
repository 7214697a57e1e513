// PLACEHOLDER for the interior-node recognizers, until they are built: the
// table stays empty, so no position is ever recognised.
#include "search/recognizer.h"

RECOGNIZER g_Recognizers[64];
ULONG g_bvRecognizerPairs[32];

void InitializeRecognizers() {}
