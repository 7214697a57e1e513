// The endgame tablebase component: finds table files, answers which table
// holds a material, turns piece squares into an index and reads the stored
// value.  Built over the Gaviota probing library; the tables it reads are
// the Gaviota files (*.gtb.cp1 .. *.gtb.cp4, or uncompressed *.gtb).
//
// Not safe for concurrent use: the caller serialises every call.
#pragma once

#include <cstddef>

#include "platform/types.h"

// Value that Read gives for a position the tables do not resolve.
#define TABLEBASE_UNKNOWN 32767
// Square arrays: slot (type - 1) * 3 + n holds the n-th piece of a type
// (pawn 1 .. queen 5); the king is in the last slot.
#define TABLEBASE_SQUARE_SLOTS 16
#define TABLEBASE_KING_SLOT 15
// En-passant argument when there is no en-passant capture.
#define TABLEBASE_NO_EP 127

// Maps (white squares, black squares, en-passant square, colour-swap flag)
// to the index of a position in one table.  Squares are numbered a1 = 0,
// b1 = 1, ..., h8 = 63.  Only the slots that the table's material uses are
// read.
using TABLEBASE_INDEX_FN = UINT64 (*)(const INT* piWhite, const INT* piBlack, INT iEpSquare,
                                      INT fSwap);

// Registers the tables in the directories of szPaths (entries separated by
// ';' or ','; unreadable entries are skipped).  Of the compression schemes
// present, the one with the largest tables is used.  A table file is
// checked before it is registered; one that fails, or an entry of a table's
// name that is no regular file (a directory, device, FIFO, or a link to one
// or to nothing), is named in a line of output and skipped, and a file of
// the same name in a later directory takes its place.  Returns the largest
// number of men (kings included) of the tables registered, 0 for none.
// Forgets every earlier registration and every cached result, and clears
// away the private folders that processes killed outright left behind.
ULONG TablebaseInitialize(const char* szPaths);

// Forgets every registration and shuts the library down, removing the
// private folder of links that Initialize makes when a bad file had to be
// kept from the library.  The process's other ways out remove that folder
// too (see SystemAddExitPath).
void TablebaseShutdown();

// Gives the component a block to keep read results in; it uses the block
// until it is given another one.  Null or too small a block: no result cache.
FLAG TablebaseSetCache(void* pBlock, std::size_t uBytes);

// rgCounts: white pawns, knights, bishops, rooks, queens, then black's.
// The table class of that material, or 0 when there is none; -k when table
// k holds the material with the colours exchanged.
INT TablebaseClassLookup(const INT rgCounts[10]);

// Non-zero when table iClass (> 0) is present for the side to move (0
// white, 1 black).
FLAG TablebaseRegistered(INT iClass, ULONG uSide);

// The index function of table iClass, or null for a class that is not
// registered.  With the swap flag set, the squares are mirrored top to
// bottom, for a position whose colours were exchanged to fit the table.
TABLEBASE_INDEX_FN TablebaseIndexFunction(INT iClass, ULONG uSide);

// The stored value of a position: TABLEBASE_UNKNOWN when not resolved, 0
// for a draw; v > 0 when the side to move mates in 65533 - 2v plies, v < 0
// when it is mated in 65532 + 2v plies (so 2v - 32766 and 2v + 32765 are
// the mate scores 32767 - N and -(32767 - N)).
INT TablebaseRead(INT iClass, ULONG uSide, UINT64 uIndex);
