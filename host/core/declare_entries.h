// Declares the slots and address constants of the entry list named by
// ENTRY_LIST (a string literal). Included once per folder header, inside the
// folder's namespace, after host/core/entry_lists.h; no include guard.
#define GUEST_ENTRY(address, name) \
    DECLARE_GUEST_FUNCTION(name);  \
    constexpr u32 name##_address = address;
#define ENTRY_ALIAS(address, name)
#define SHARED_ENTRY(krnx_address, zuzi_address, name) \
    DECLARE_GUEST_FUNCTION(name);                      \
    constexpr u32 name##_address = krnx_address;       \
    constexpr u32 name##_zuzi_address = zuzi_address;
// A run-time function's own address is the game's, or the player's when the
// game lacks it (it only names the caller in stack dumps).
#define RUNTIME_ENTRY(krnx_address, zuzi_address, name)                              \
    DECLARE_GUEST_FUNCTION(name);                                                    \
    constexpr u32 name##_address = (krnx_address) ? (krnx_address) : (zuzi_address); \
    constexpr u32 name##_krnx_address = krnx_address;                                \
    constexpr u32 name##_zuzi_address = zuzi_address;
#include ENTRY_LIST
#undef GUEST_ENTRY
#undef ENTRY_ALIAS
#undef SHARED_ENTRY
#undef RUNTIME_ENTRY
#undef ENTRY_LIST
