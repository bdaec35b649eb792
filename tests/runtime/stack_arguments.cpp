/*
 * Builds the stack arguments of a guest call and reports stray guest writes. Arguments gather as
 * dwords in prototype order, and push() sends them out in reverse without clearing them. The
 * watcher joins the reports of its three snapshots, and an empty string means no unexpected write.
 */
#include "tests/runtime/stack_arguments.h"

#include <bit>

stack_arguments& stack_arguments::text(const std::string& value) {
    write_guest_string(next_text_, value);
    texts_.push_back(next_text_);
    dwords_.push_back(next_text_);
    // Leaves at least 13 bytes past the text, enough for its zero, and moves on by whole dwords: 5
    // characters take 20 bytes.
    next_text_ += static_cast<u32>(value.size() + 16) & ~3u;
    return *this;
}

stack_arguments& stack_arguments::word(u32 value) {
    dwords_.push_back(value);
    return *this;
}

stack_arguments& stack_arguments::real(double value) {
    const u64 bits = std::bit_cast<u64>(value);
    dwords_.push_back(static_cast<u32>(bits));
    dwords_.push_back(static_cast<u32>(bits >> 32));
    return *this;
}

void stack_arguments::push() const {
    for (auto d = dwords_.rbegin(); d != dwords_.rend(); ++d) push32(*d);
}

watched_memory::watched_memory()
    : low_(0, 0x10000), image_(0x400000, 0x700000), high_(guest_memory_size - 0x10000, guest_memory_size) {}

std::string watched_memory::writes_outside(std::initializer_list<guest_range> expected) const {
    std::string report;
    for (const guest_memory_snapshot* part : {&low_, &image_, &high_}) {
        const std::string writes = part->writes_outside(expected);
        if (writes.empty()) continue;
        if (!report.empty()) report += ", ";
        report += writes;
    }
    return report;
}
