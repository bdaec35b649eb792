/*
 * Runs recompiled functions against a fresh guest machine and checks what they leave behind. SetUp
 * fills registers with markers, call_guest pushes a return address and checks the stack pointer
 * afterwards, preserved compares registers with their markers, and guest_memory_snapshot finds
 * changed bytes. recording_double replaces a function in its slot, so that calls made by the code
 * under test are recorded, and pass_through lets the real one run as well. They share the global
 * regs and guest memory, which is there from SetUp to TearDown.
 */
#include "tests/support/game_fixture.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <utility>

#include "host/core/descriptors.h"
#include "host/core/programs.h"
#include "tests/support/guest_fixture.h"

// ---- registers ---------------------------------------------------------------

u32 register_marker(guest_register_name r) {
    // ESP has no marker, because the guest needs a working stack; 0 is returned for it, so it must
    // not be listed for reset_register_markers.
    switch (r) {
        case reg_eax: return 0xa1a1a1a1;
        case reg_ebx: return 0xb2b2b2b2;
        case reg_ecx: return 0xc3c3c3c3;
        case reg_edx: return 0xd4d4d4d4;
        case reg_esi: return 0xe5e5e5e5;
        case reg_edi: return 0xf6f6f6f6;
        case reg_ebp: return 0x17171717;
        case reg_esp: break;
    }
    return 0;
}

void reset_register_markers(std::initializer_list<guest_register_name> which) {
    for (guest_register_name r : which) register_of(r) = register_marker(r);
}

u32& register_of(guest_register_name r) {
    switch (r) {
        case reg_eax: return regs.eax;
        case reg_ebx: return regs.ebx;
        case reg_ecx: return regs.ecx;
        case reg_edx: return regs.edx;
        case reg_esi: return regs.esi;
        case reg_edi: return regs.edi;
        case reg_ebp: return regs.ebp;
        case reg_esp: break;
    }
    return regs.esp;
}

const char* register_label(guest_register_name r) {
    // Indexed by the enumeration's value, so the order here has to be that of guest_register_name.
    static constexpr const char* labels[] = {"eax", "ebx", "ecx", "edx", "esi", "edi", "ebp", "esp"};
    return labels[r];
}

// ---- the fixture ---------------------------------------------------------------

game_fixture::game_fixture(const program_record& program) : program_(program) {}

void game_fixture::SetUp() {
    allocate_guest_memory();
    process_ = process_record{};
    process_.program = &program_;
    process_.memory = guest_memory_base;
    current_process = &process_;
    reset_descriptor_table();
    regs = guest_registers{};
    regs.cs = flat_code_selector;
    regs.ds = regs.es = regs.ss = flat_data_selector;
    regs.fs = regs.gs = 0;
    reset_register_markers();
    regs.esp = program_.initial_esp;
    regs.fpu.control = 0x037f;
    cycle_budget = 1 << 30;
}

void game_fixture::TearDown() {
    current_process = nullptr;
    free_guest_memory();
}

::testing::AssertionResult call_guest(recompiled_fn function, u32 stack_argument_bytes) {
    const u32 esp = regs.esp;
    // The callee removes the return address and its own arguments. With ESP at 1000h and 8
    // argument bytes the push leaves 0FFCh, and the function must return with 1008h.
    push32(test_return_address);
    function();
    if (regs.esp != esp + stack_argument_bytes)
        return ::testing::AssertionFailure()
               << "ESP came back as " << std::hex << regs.esp << ", expected " << esp + stack_argument_bytes << " ("
               << std::dec << stack_argument_bytes << " argument bytes removed)";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult preserved(std::initializer_list<guest_register_name> names) {
    std::string changed;
    for (guest_register_name r : names) {
        // The yardstick is the marker, not the value before the call, so a register the test has
        // loaded itself must be left out or reset first.
        if (r == reg_esp || register_of(r) == register_marker(r)) continue;
        char line[64];
        std::snprintf(line, sizeof line, " %s=%08x", register_label(r), register_of(r));
        changed += line;
    }
    if (changed.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "registers changed:" << changed;
}

void push_arguments(std::initializer_list<u32> values) {
    // The last value ends up at the lowest address and is thus the callee's first stack argument,
    // arguments[0] in a recorded call.
    for (u32 v : values) push32(v);
}

// ---- doubles ---------------------------------------------------------------------

namespace {

// Slots hold plain function pointers, so each live double gets one of a fixed
// set of entry functions that finds it again.
constexpr int double_capacity = 128;
std::array<recording_double*, double_capacity> live_doubles{};

template <int N>
void enter_double() {
    live_doubles[N]->enter();
}

template <int... N>
constexpr std::array<recompiled_fn, sizeof...(N)> double_entries(std::integer_sequence<int, N...>) {
    return {&enter_double<N>...};
}
constexpr auto entries = double_entries(std::make_integer_sequence<int, double_capacity>{});

}  // namespace

recording_double::recording_double(recompiled_fn& slot, u32 stack_argument_bytes, behaviour run)
    : slot_(slot), saved_(slot), stack_argument_bytes_(stack_argument_bytes), run_(std::move(run)), index_(-1) {
    for (int i = 0; i < double_capacity; ++i) {
        if (!live_doubles[i]) {
            index_ = i;
            break;
        }
    }
    // With the table full the slot keeps its function, and index_ stays -1 so that the destructor
    // leaves everything alone.
    if (index_ < 0) {
        ADD_FAILURE() << "more than " << double_capacity << " recording doubles at once";
        return;
    }
    live_doubles[index_] = this;
    slot_ = entries[index_];
}

recording_double::~recording_double() {
    if (index_ < 0) return;
    // Doubles on one slot may end in another order than they began (a
    // fixture's member against one its base put in later): a double put in
    // over this one takes over what this one had saved, so that the slot never
    // comes back to an entry of a double that is gone.
    const recompiled_fn own_entry = entries[index_];
    // Say A replaced the real function and B then replaced A. If A ends first, the slot holds B's
    // entry and is left as it is, while B's saved function changes from A's entry to the real one.
    if (slot_ == own_entry) slot_ = saved_;
    for (recording_double* other : live_doubles)
        if (other && other != this && &other->slot_ == &slot_ && other->saved_ == own_entry) other->saved_ = saved_;
    live_doubles[index_] = nullptr;
}

void recording_double::enter() {
    recorded_call call{};
    call.registers = regs;
    call.return_address = mem_read32(regs.esp);
    // On entry ESP points at the return address and the arguments follow it. Eight are read
    // whatever the function takes, so the later ones may be other stack contents.
    for (u32 i = 0; i < 8; ++i) call.arguments[i] = mem_read32(regs.esp + 4 + 4 * i);
    calls_.push_back(call);
    // The behaviour gets its own copy: a call that enters this slot again
    // while it runs adds records, and the vector may move meanwhile.
    if (run_) run_(call);
    guest_return(stack_argument_bytes_);
}

// real_ has to take the function from the slot before double_ puts its entry there, or the double
// would call itself.
pass_through::pass_through(recompiled_fn& slot, recording_double::behaviour before, recording_double::behaviour after)
    : real_(slot), double_(slot, 0, [this, before, after](const recorded_call& call) {
          if (before) before(call);
          // The real function removes the caller's return address and
          // arguments itself; the double's own return, which follows, then
          // removes nothing more.
          real_();
          if (after) after(call);
          // With ESP at E on entry and 8 argument bytes, the real function leaves E + 12; this
          // makes it E + 8, and the double's return brings it back to E + 12.
          regs.esp -= 4;
      }) {}

// ---- guest memory ----------------------------------------------------------------

guest_memory_snapshot::guest_memory_snapshot(u32 first, u32 end)
    : first_(first), bytes_(guest_memory_base + first, guest_memory_base + end) {}

std::string guest_memory_snapshot::writes_outside(std::initializer_list<guest_range> expected) const {
    return writes_outside(std::vector<guest_range>(expected));
}

std::string guest_memory_snapshot::writes_outside(const std::vector<guest_range>& expected) const {
    auto is_expected = [&](u32 address) {
        for (const guest_range& r : expected)
            if (address >= r.address && address - r.address < r.size) return true;
        return false;
    };
    std::string report;
    const u8* now = guest_memory_base + first_;
    const u32 size = static_cast<u32>(bytes_.size());
    constexpr u32 page = 4096;
    for (u32 start = 0; start < size; start += page) {
        const u32 length = size - start < page ? size - start : page;
        // Unchanged pages are skipped whole. Values are compared, so a write of the value already
        // there goes unseen.
        if (std::memcmp(now + start, bytes_.data() + start, length) == 0) continue;
        for (u32 i = start; i < start + length;) {
            if (now[i] == bytes_[i] || is_expected(first_ + i)) {
                ++i;
                continue;
            }
            // A run stops at the page's end, so a change across two pages is listed as two
            // entries, in the form 00520004+3.
            u32 j = i;
            while (j < start + length && now[j] != bytes_[j] && !is_expected(first_ + j)) ++j;
            char line[64];
            std::snprintf(line, sizeof line, "%s%08x+%u", report.empty() ? "" : ", ", first_ + i, j - i);
            report += line;
            i = j;
        }
    }
    return report;
}
