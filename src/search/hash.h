// The transposition table shared by all searcher threads: entries in buckets
// of four under 256 spin locks, aged by a four-bit date per search.
#pragma once

#include <cstddef>

#include "board/chess.h"
#include "platform/types.h"

struct SEARCHER_THREAD_CONTEXT;

#define HASH_FLAG_EXACT 0x1u
#define HASH_FLAG_LOWER 0x2u
#define HASH_FLAG_UPPER 0x4u
#define HASH_FLAG_THREAT 0x8u
#define HASH_FLAG_VALID_BOUNDS 0x7u
#define HASH_DATE_MASK 0xF0u

#define HASH_BUCKET_SIZE 4u
#define NUM_HASH_LOCKS 256u

// Mate scores are never stored: these bounds stand for them.
#define HASH_MATE_BOUND (INFINITY_SCORE - 200)

struct HASH_ENTRY {
  MOVE mv;             // best or refuting move, 0 for none
  UCHAR uDepth;        // remaining depth in quarter plies (ONE_PLY / 4 units)
  UCHAR bvFlags;       // date in the high nibble; bound kind and threat bit below
  std::int16_t iValue;
  ULONG uSigLow;       // the full key's halves
  ULONG uSigHigh;
};
static_assert(sizeof(HASH_ENTRY) == 16, "a table entry is 16 bytes");

extern HASH_ENTRY* g_pHashTable;
extern ULONG g_uHashTableEntries;   // 0 or a power of two of at least 4
extern std::size_t g_uHashTableBytes;
extern UCHAR g_uHashDate;           // a multiple of 16
extern ULONG g_HashBucketLocks[NUM_HASH_LOCKS];

// Allocates a table of GAME_OPTIONS.uMainHashEntries entries (0: none) in
// place of the old one.  0, with nothing changed, when the count is not 0
// and not a power of two of at least one bucket.
FLAG InitializeHashSystem();
// Every entry empty, the date 0.
void ClearHashTable();
// Frees the table; no table afterwards.
void CleanupHashTable();
// The date advances by 16, wrapping after 16 searches.
void IncrementHashDate();

// The bucket of a key, locked while the object lives.
class HASH_BUCKET_LOCK {
 public:
  HASH_BUCKET_LOCK(ULONG uSigLow, ULONG uSigHigh);
  ~HASH_BUCKET_LOCK();
  HASH_BUCKET_LOCK(const HASH_BUCKET_LOCK&) = delete;
  HASH_BUCKET_LOCK& operator=(const HASH_BUCKET_LOCK&) = delete;
  HASH_ENTRY* Bucket() const { return m_pBucket; }

 private:
  HASH_ENTRY* m_pBucket;
  ULONG* m_pLock;
};

// The move of the first entry of the position's bucket when that entry holds
// the position, else 0 (also without a table).
MOVE HashProbeBestMove(const POSITION* pos);

struct HASH_PROBE_RESULT {
  FLAG fCut;               // an entry settles the node
  ULONG uKind;             // HASH_FLAG_EXACT / LOWER / UPPER of the settling entry
  INT iValue;              // its score
  MOVE mvHash;             // the best stored move, 0 for none
  FLAG fThreat;            // an entry carries HASH_FLAG_THREAT
  FLAG fNullmoveUseless;   // a null-move search here would fail low
};

// The probe of a main-search node (depths in ONE_PLY units); counts in the
// context's COUNTERS and renews the dates of the matching entries.
HASH_PROBE_RESULT HashProbe(SEARCHER_THREAD_CONTEXT* ctx, INT iAlpha, INT iBeta, INT iDepth, INT iNullDepth);

// The three stores.  Nothing is stored while the stop bit is set: a search
// that was cut short may hold scores that its full search would not confirm.
// Depths are in ONE_PLY units; what does not fit the 8-bit field is stored
// as the deepest value it holds.
void StoreLowerBound(const POSITION* pos, INT iScore, INT iDepth, MOVE mv, FLAG fThreat);
void StoreExactScore(const POSITION* pos, INT iScore, INT iDepth, MOVE mv, FLAG fThreat);
void StoreUpperBound(const POSITION* pos, INT iScore, INT iDepth, FLAG fThreat);
