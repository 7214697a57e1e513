// Position verification: every redundant field of a POSITION recomputed from
// the board; the first inconsistency is fatal (Panic code 2).
#pragma once

#include "board/chess.h"
#include "platform/types.h"

// 1 when the position is consistent; otherwise never returns.
FLAG VerifyPosition(const POSITION* pos);
