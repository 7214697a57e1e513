// Printing positions and moves: the FEN and text diagram of a position and
// a MOVE field by field.  Used by the dump command, several tools and the
// fatal panic report.  Text results live in static buffers, valid until the
// next call of the same routine.
#pragma once

#include <cstdint>

#include "board/chess.h"
#include "platform/types.h"

// Prints the FEN and, outside xboard mode, the diagram.
void DumpPosition(const POSITION* pos);
// The board diagram.
const char* DrawTextBoard(const POSITION* pos);
// Two characters for a piece code (".K", "*p"), "??" for anything else.
const char* PieceGlyph(PIECE p);
// Prints the fields of a move.
void DumpMove(MOVE mv);
// Letters of the set flag bits (0..15): 'S' special, 'E' escaping check,
// '+' gives check, '!' killer mate; empty when none is set.
const char* MoveFlagsToText(ULONG uFlags);
// The panic report's dump of a position and a move (codes 1 and 6).
void PanicDumpHook(std::uintptr_t uPosition, std::uintptr_t uMove);
