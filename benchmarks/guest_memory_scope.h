#pragma once
// Zeroed guest memory (and cleared registers) for the lifetime of one benchmark.
#include <cstdlib>

#include "host/core/guest.h"

class guest_memory_scope {
public:
    guest_memory_scope() {
        guest_memory_base = static_cast<u8*>(std::calloc(1, guest_memory_size + guest_memory_spare));
        if (!guest_memory_base) std::abort();
        regs = guest_registers{};
    }
    ~guest_memory_scope() {
        std::free(guest_memory_base);
        guest_memory_base = nullptr;
    }
    guest_memory_scope(const guest_memory_scope&) = delete;
    guest_memory_scope& operator=(const guest_memory_scope&) = delete;
};
