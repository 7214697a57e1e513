// PGN: writing the game record as a PGN game, and reading games from PGN
// files into the game record one at a time (for the book builder and the
// other tools that learn from game collections).
#pragma once

#include <cstdio>

#include "platform/types.h"

// Prints the whole game record as one PGN game through Trace.
void DumpGameAsPgn();
// The current UTC date as "2026.03.09" and time of day as "7:05:09", each in
// its own static buffer, overwritten by the next call.
const char* PgnDateString();
const char* PgnTimeString();

// The next game of an open (binary) stream: a heap text (SystemFreeMemory)
// from its first tag line up to the blank line after its movetext, or the
// end of the file; NULL when no further game is there or on a read error.
char* ReadNextPgnGame(std::FILE* pFile);
// Resets the game record and plays the game text into it as official moves,
// taking players and result from the tags.  False at the first move that
// cannot be played (the record then holds the moves before it).  The text
// is rewritten in place.
FLAG LoadPgnGame(char* szGame);
// Uses one tag of a rewritten game text (sz points at its '[').
void ParsePgnTag(char* sz);
// The tag's name and value inside the text (both NULL when sz is not at a
// '['; the value NULL when the name runs to the end of the text).
void SplitPgnTagLine(char* sz, char** pszName, char** pszValue);
