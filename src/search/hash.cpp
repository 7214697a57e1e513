// The transposition table.  Every read and write of a bucket happens under
// its lock; the probe carries only copies out of it.
#include "search/hash.h"

#include <bit>
#include <cstring>

#include "board/context.h"
#include "board/data.h"
#include "board/options.h"
#include "platform/posix.h"
#include "search/movetimer.h"

// Keeps search results by position and hands them to later searches. The high half of a 64-bit key
// picks a bucket of four slots, and both halves stored in a slot confirm a match. The public
// stores turn mate scores into bounds and pass through one routine that picks a slot and fills it.
// Probes renew the date of the entries they match, which counts in their favour when a later store
// picks its slot. Setup, clearing and freeing take no lock, so no thread may be searching
// meanwhile.
HASH_ENTRY* g_pHashTable = nullptr;
ULONG g_uHashTableEntries = 0;
std::size_t g_uHashTableBytes = 0;
UCHAR g_uHashDate = 0;
ULONG g_HashBucketLocks[NUM_HASH_LOCKS];

namespace {

inline UINT64 FullKey(const POSITION* pos) { return pos->sigNonPawn ^ pos->sigPawn; }
inline ULONG KeyLow(UINT64 key) { return static_cast<ULONG>(key); }
inline ULONG KeyHigh(UINT64 key) { return static_cast<ULONG>(key >> 32); }

// The entry count is a power of two, so subtracting 4 gives a mask with the two lowest bits clear:
// the result is a bucket's first slot, within the table. With 1024 entries the mask is 0x3FC, and
// a high half of 0x12345 gives 0x344, slot 836. Needs a table.
inline ULONG BucketIndex(ULONG uSigHigh) { return (g_uHashTableEntries - HASH_BUCKET_SIZE) & uSigHigh; }

inline bool HoldsKey(const HASH_ENTRY& e, ULONG uLow, ULONG uHigh) {
  return e.uSigLow == uLow && e.uSigHigh == uHigh;
}
inline bool IsCurrent(const HASH_ENTRY& e) { return (e.bvFlags & HASH_DATE_MASK) == g_uHashDate; }
inline ULONG Kind(const HASH_ENTRY& e) { return e.bvFlags & HASH_FLAG_VALID_BOUNDS; }

inline UCHAR StoredDepth(INT iDepth) {
  // Drops the fraction and clamps to the 8-bit field: 100 becomes 6, a negative depth 0, and 4080
  // or more 255.
  const INT d = iDepth / 16;
  return static_cast<UCHAR>(d < 0 ? 0 : d > 255 ? 255 : d);
}

// The slot that a store of kind uKind, new depth uDepth and score iScore
// writes into, after moving an entry it pushes out.  The bucket is locked.
HASH_ENTRY* TargetSlot(HASH_ENTRY* b, ULONG uLow, ULONG uHigh, ULONG uKind, UCHAR uDepth, INT iScore) {
  // A deeper entry of the current search keeps slot 0, and the new one goes to slot 1. Equal depth
  // or an old date does not protect it.
  if (b[0].uDepth > uDepth && IsCurrent(b[0])) {
    // A winning mate bound from this search is not pushed out of slot 1 by an ordinary score,
    // which goes to slot 3 instead.
    if (b[1].iValue >= HASH_MATE_BOUND && (iScore < HASH_MATE_BOUND && iScore > -HASH_MATE_BOUND) &&
        IsCurrent(b[1])) {
      return &b[3];
    }
    if (HoldsKey(b[1], uLow, uHigh) && Kind(b[1]) == uKind) return &b[1];
    // The old entry is copied to slot 3 but also stays in slot 1 until the caller overwrites it,
    // so the caller can still compare keys and keep its move.
    b[3] = b[1];
    return &b[1];
  }
  if (HoldsKey(b[0], uLow, uHigh) && Kind(b[0]) == uKind) return &b[0];
  // Slot 2 takes what slot 0 gives up, as slot 3 does for slot 1.
  b[2] = b[0];
  return &b[0];
}

enum class STORED_MOVE { ALWAYS, KEEP_WHEN_NULL, KEEP_OR_CLEAR };

void Store(const POSITION* pos, ULONG uKind, INT iDepth, INT iScore, INT iValue, ULONG bvBits, MOVE mv,
           STORED_MOVE eMove) {
  if (g_pHashTable == nullptr || SearchStopped()) return;
  const UINT64 key = FullKey(pos);
  const ULONG uLow = KeyLow(key);
  const ULONG uHigh = KeyHigh(key);
  const UCHAR uDepth = StoredDepth(iDepth);

  HASH_BUCKET_LOCK lock(uLow, uHigh);
  HASH_ENTRY* e = TargetSlot(lock.Bucket(), uLow, uHigh, uKind, uDepth, iScore);
  // Must be read before the signature is overwritten below: it tells whether the move already in
  // the slot belongs to this position.
  const bool fSameKey = HoldsKey(*e, uLow, uHigh);
  switch (eMove) {
    case STORED_MOVE::ALWAYS:
      e->mv = mv;
      break;
    case STORED_MOVE::KEEP_WHEN_NULL:
      if (mv.uMove != 0 || !fSameKey) e->mv = mv;
      break;
    case STORED_MOVE::KEEP_OR_CLEAR:
      // An upper bound brings no move of its own, so an earlier one for the same position stays,
      // while another position's move must go.
      if (!fSameKey) e->mv.uMove = 0;
      break;
  }
  e->uDepth = uDepth;
  e->uSigLow = uLow;
  e->uSigHigh = uHigh;
  e->bvFlags = static_cast<UCHAR>(g_uHashDate | bvBits);
  e->iValue = static_cast<std::int16_t>(iValue);
}

}  // namespace

HASH_BUCKET_LOCK::HASH_BUCKET_LOCK(ULONG, ULONG uSigHigh) {
  const ULONG uIndex = BucketIndex(uSigHigh);
  m_pBucket = &g_pHashTable[uIndex];
  // Neighbouring buckets get different locks, but buckets 0 and 256 share lock 0. A thread holding
  // one of these objects should therefore not create a second.
  m_pLock = &g_HashBucketLocks[(uIndex / HASH_BUCKET_SIZE) % NUM_HASH_LOCKS];
  AcquireSpinLock(m_pLock);
}

HASH_BUCKET_LOCK::~HASH_BUCKET_LOCK() { ReleaseSpinLock(m_pLock); }

FLAG InitializeHashSystem() {
  const ULONG uEntries = g_Options.uMainHashEntries;
  // Checked before the old table is freed, so that a refused size leaves it in use.
  if (uEntries != 0 && (!std::has_single_bit(uEntries) || uEntries < HASH_BUCKET_SIZE)) return 0;
  CleanupHashTable();
  g_uHashTableEntries = uEntries;
  if (uEntries != 0) {
    g_uHashTableBytes = static_cast<std::size_t>(uEntries) * sizeof(HASH_ENTRY);
    // Zero-filled by the allocator: the table starts empty.
    g_pHashTable = static_cast<HASH_ENTRY*>(SystemAllocateMemory(g_uHashTableBytes));
    g_uHashDate = 0;
    std::memset(g_HashBucketLocks, 0, sizeof(g_HashBucketLocks));
  }
  return 1;
}

void ClearHashTable() {
  if (g_pHashTable == nullptr) return;
  g_uHashDate = 0;
  std::memset(static_cast<void*>(g_pHashTable), 0, g_uHashTableBytes);
}

void CleanupHashTable() {
  if (g_pHashTable == nullptr) return;
  SystemFreeMemory(g_pHashTable);
  g_pHashTable = nullptr;
  g_uHashTableBytes = 0;
  g_uHashTableEntries = 0;
}

// The low nibble stays zero for the flags; 240 + 16 wraps to 0 in the 8-bit type.
void IncrementHashDate() { g_uHashDate = static_cast<UCHAR>(g_uHashDate + 16); }

MOVE HashProbeBestMove(const POSITION* pos) {
  MOVE mv{0};
  if (g_pHashTable == nullptr) return mv;
  const UINT64 key = FullKey(pos);
  HASH_BUCKET_LOCK lock(KeyLow(key), KeyHigh(key));
  const HASH_ENTRY& e = lock.Bucket()[0];
  if (HoldsKey(e, KeyLow(key), KeyHigh(key))) mv = e.mv;
  return mv;
}

HASH_PROBE_RESULT HashProbe(SEARCHER_THREAD_CONTEXT* ctx, INT iAlpha, INT iBeta, INT iDepth, INT iNullDepth) {
  HASH_PROBE_RESULT r{};
  COUNTERS& counters = ctx->sCounters;
  counters.uHashProbes++;
  if (g_pHashTable == nullptr) return r;

  const UINT64 key = FullKey(&ctx->sPosition);
  const ULONG uLow = KeyLow(key);
  const ULONG uHigh = KeyHigh(key);
  const INT iNodeDepth = iDepth / 16;
  const INT iNullmoveDepth = iNullDepth / 16;

  HASH_BUCKET_LOCK lock(uLow, uHigh);
  HASH_ENTRY* b = lock.Bucket();
  // The same position can sit in several slots with different bound kinds, so the scan goes on
  // past a match until one settles the node. Hits are thus counted per entry, not per probe.
  for (ULONG u = 0; u < HASH_BUCKET_SIZE; u++) {
    HASH_ENTRY& e = b[u];
    if (!HoldsKey(e, uLow, uHigh)) continue;
    e.bvFlags = static_cast<UCHAR>((e.bvFlags & ~HASH_DATE_MASK) | g_uHashDate);
    if (e.bvFlags & HASH_FLAG_THREAT) r.fThreat = 1;
    const ULONG uKind = Kind(e);
    // A score known to stay below beta, at no less than the null move's depth, predicts that the
    // null-move search cannot reach beta.
    if (e.uDepth >= iNullmoveDepth && (uKind == HASH_FLAG_EXACT || uKind == HASH_FLAG_UPPER) && e.iValue < iBeta) {
      r.fNullmoveUseless = 1;
    }
    counters.uHashHits++;
    if (e.mv.uMove != 0 &&
        (r.mvHash.uMove == 0 || PIECE_VALUE_OVER_100(e.mv.pCaptured) > PIECE_VALUE_OVER_100(r.mvHash.pCaptured))) {
      r.mvHash = e.mv;
    }
    // With alpha 10 and beta 50, a lower bound of 60 settles the node but one of 40 does not; an
    // upper bound must be 10 or less.
    if (e.uDepth >= iNodeDepth &&
        (uKind == HASH_FLAG_EXACT || (uKind == HASH_FLAG_LOWER && e.iValue >= iBeta) ||
         (uKind == HASH_FLAG_UPPER && e.iValue <= iAlpha))) {
      counters.uHashUseful++;
      if (uKind == HASH_FLAG_EXACT) counters.uHashExactCuts++;
      if (uKind == HASH_FLAG_LOWER) counters.uHashLowerCuts++;
      if (uKind == HASH_FLAG_UPPER) counters.uHashUpperCuts++;
      r.fCut = 1;
      r.uKind = uKind;
      r.iValue = e.iValue;
      break;
    }
  }
  return r;
}

void StoreLowerBound(const POSITION* pos, INT iScore, INT iDepth, MOVE mv, FLAG fThreat) {
  // That the score is at least a mated one says nothing useful, so it is dropped.
  if (iScore <= -HASH_MATE_BOUND) return;
  const INT iValue = iScore >= HASH_MATE_BOUND ? HASH_MATE_BOUND : iScore;
  Store(pos, HASH_FLAG_LOWER, iDepth, iScore, iValue, HASH_FLAG_LOWER | (fThreat == 1 ? HASH_FLAG_THREAT : 0), mv,
        STORED_MOVE::KEEP_WHEN_NULL);
}

void StoreExactScore(const POSITION* pos, INT iScore, INT iDepth, MOVE mv, FLAG fThreat) {
  if (iScore >= HASH_MATE_BOUND) {
    // A mate score is kept only as "at least this bound", so a later probe can cut with it only
    // when beta is no higher than the bound.
    Store(pos, HASH_FLAG_EXACT, iDepth, iScore, HASH_MATE_BOUND, HASH_FLAG_LOWER, mv, STORED_MOVE::ALWAYS);
  } else if (iScore <= -HASH_MATE_BOUND) {
    Store(pos, HASH_FLAG_EXACT, iDepth, iScore, -HASH_MATE_BOUND, HASH_FLAG_UPPER, mv, STORED_MOVE::ALWAYS);
  } else {
    Store(pos, HASH_FLAG_EXACT, iDepth, iScore, iScore, HASH_FLAG_EXACT | (fThreat == 1 ? HASH_FLAG_THREAT : 0), mv,
          STORED_MOVE::ALWAYS);
  }
}

void StoreUpperBound(const POSITION* pos, INT iScore, INT iDepth, FLAG fThreat) {
  // The mirror case: "at most a winning mate" rules nothing out.
  if (iScore >= HASH_MATE_BOUND) return;
  const INT iValue = iScore <= -HASH_MATE_BOUND ? -HASH_MATE_BOUND : iScore;
  Store(pos, HASH_FLAG_UPPER, iDepth, iScore, iValue, HASH_FLAG_UPPER | (fThreat == 1 ? HASH_FLAG_THREAT : 0), MOVE{0},
        STORED_MOVE::KEEP_OR_CLEAR);
}
