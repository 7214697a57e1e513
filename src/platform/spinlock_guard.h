// Holds a spin lock for the lifetime of a scope, so that no return path can
// leave it taken.
#pragma once

#include "platform/posix.h"

class SPIN_LOCK_GUARD {
 public:
  explicit SPIN_LOCK_GUARD(ULONG* pLock) : m_pLock(pLock) { AcquireSpinLock(m_pLock); }
  ~SPIN_LOCK_GUARD() { ReleaseSpinLock(m_pLock); }
  SPIN_LOCK_GUARD(const SPIN_LOCK_GUARD&) = delete;
  SPIN_LOCK_GUARD& operator=(const SPIN_LOCK_GUARD&) = delete;

 private:
  ULONG* m_pLock;
};
