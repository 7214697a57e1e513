// Basic integer vocabulary shared by every module of the engine.
#pragma once

#include <cstddef>
#include <cstdint>

using ULONG = std::uint32_t;   // u32
using INT = std::int32_t;      // i32
using UINT64 = std::uint64_t;  // u64
using INT64 = std::int64_t;
using UCHAR = std::uint8_t;
using SCHAR = std::int8_t;
using FLAG = std::uint32_t;    // 1 true, 0 false
using BITV = std::uint32_t;    // bit vector
using COOR = std::uint32_t;    // a 0x88 square number

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

#define ARRAY_LENGTH(a) (sizeof(a) / sizeof((a)[0]))
