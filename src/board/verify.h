// Position verification: every redundant field of a POSITION recomputed from
// the board; the first inconsistency is fatal (Panic code 2).
#pragma once

#include "board/chess.h"
#include "platform/types.h"

// The failure texts, in the order of their numbers; the panic report's second
// value points at one of them.
#define VERIFY_FAILURE_TEXTS 21
extern const char* const g_szVerifyFailure[VERIFY_FAILURE_TEXTS];

// 1 when the position is consistent; otherwise never returns.
FLAG VerifyPosition(const POSITION* pos);
