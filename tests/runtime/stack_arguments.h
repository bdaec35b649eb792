#pragma once
// What the run-time library's tests share: the guest-stack arguments of a
// call, built as the recompiled callers push them, and the guest memory
// watched for stray writes.
#include <string>
#include <vector>

#include "tests/support/game_fixture.h"

// Guest memory the tests put their texts in (inside the program image range,
// which the fixture leaves zeroed).
constexpr u32 test_text_area = 0x500000;

// The stack arguments of one call in the order of the C prototype: texts are
// placed in guest memory from test_text_area on (each after the last), doubles
// take two dwords, low dword first. push() pushes them as a caller does, the
// last first, so that the first argument lies just above the return address.
class stack_arguments {
public:
    explicit stack_arguments(u32 text_area = test_text_area) : next_text_(text_area) {}

    // Places the text (and its zero) in guest memory; its address is the argument.
    stack_arguments& text(const std::string& value);
    stack_arguments& word(u32 value);
    stack_arguments& real(double value);

    void push() const;
    u32 bytes() const { return static_cast<u32>(4 * dwords_.size()); }
    // The guest address of the n-th text placed.
    u32 text_address(u32 n) const { return texts_.at(n); }

private:
    std::vector<u32> dwords_;
    std::vector<u32> texts_;
    u32 next_text_;
};

// Snapshots of the guest memory the tests watch for stray writes: the first
// and the last 64 KiB (where a write running off the end of memory would
// land) and the program image range with the tests' texts, buffers and the
// stack. Cheaper than a snapshot of all 64 MiB.
class watched_memory {
public:
    watched_memory();
    std::string writes_outside(std::initializer_list<guest_range> expected) const;

private:
    guest_memory_snapshot low_, image_, high_;
};
