// Defines the slots of the pending rows of the entry list named by ENTRY_LIST
// as placeholders that stop the program, naming the function and its address.
// Included once per folder's pending.cpp, inside the folder's namespace; no
// include guard.
#define GUEST_ENTRY(address, name)
#define PENDING_ENTRY(address, name) recompiled_fn name = [] { pending_function(#name, name##_address); };
#define ENTRY_ALIAS(address, name)
#define SHARED_ENTRY(krnx_address, zuzi_address, name)
#define SHARED_PENDING(krnx_address, zuzi_address, name) PENDING_ENTRY(krnx_address, name)
#define RUNTIME_ENTRY(krnx_address, zuzi_address, name)
#define RUNTIME_PENDING(krnx_address, zuzi_address, name) PENDING_ENTRY(krnx_address, name)
#include ENTRY_LIST
#undef GUEST_ENTRY
#undef PENDING_ENTRY
#undef ENTRY_ALIAS
#undef SHARED_ENTRY
#undef SHARED_PENDING
#undef RUNTIME_ENTRY
#undef RUNTIME_PENDING
#undef ENTRY_LIST
