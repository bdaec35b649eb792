#pragma once
// Fixed-width names used throughout the host runtime and the recompiled code.
#include <cstddef>
#include <cstdint>

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;
using i8 = std::int8_t;
using i16 = std::int16_t;
using i32 = std::int32_t;
using i64 = std::int64_t;

#if defined(__GNUC__)
#define KRANX_PRINTF(fmt_index, first_arg) __attribute__((format(printf, fmt_index, first_arg)))
#define KRANX_LIKELY(x) __builtin_expect(!!(x), 1)
#define KRANX_UNLIKELY(x) __builtin_expect(!!(x), 0)
// For the few small functions every guest memory access goes through: the
// unoptimised test build then runs them inline too, not as calls.
#define KRANX_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define KRANX_PRINTF(fmt_index, first_arg)
#define KRANX_LIKELY(x) (x)
#define KRANX_UNLIKELY(x) (x)
#define KRANX_ALWAYS_INLINE inline
#endif
