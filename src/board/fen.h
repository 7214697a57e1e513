// FEN reading and writing.
#pragma once

#include "board/chess.h"

// Sets up *pos from a FEN text: 1 on success.  On failure *pos is left
// exactly as it was.  Diagnostics go to Trace.
FLAG FenToPosition(POSITION* pos, const char* szFen);

// The FEN of a position in a new zero-filled heap text; the caller frees it
// with SystemFreeMemory.  The full-move number is always written as 0.
char* PositionToFen(const POSITION* pos);

// Castling rights as text ("-", "KQkq", "Kq", ...) in a static buffer valid
// until the next call.  Main thread only.
const char* CastleInfoString(BITV bvCastleInfo);

// n = 0: the text itself; n >= 1: the start of the n-th white-space separated
// token (counting from 1), or null when the text has fewer than n tokens.
const char* NthToken(const char* szText, ULONG n);
