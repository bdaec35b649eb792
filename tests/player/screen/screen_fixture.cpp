/*
 * Feeds the bytes a port observer reports into one list and lets tests read that list whole or for
 * one port, in the order written. The list belongs to the file and outlives a fixture object, so
 * SetUp empties it before the observer goes in, and TearDown takes observer and clock out again
 * before the codec part ends.
 */
#include "tests/player/screen/screen_fixture.h"

#include "host/core/interrupts.h"
#include "host/core/ports.h"
#include "host/devices/vga.h"
#include "player/screen/entries.h"
#include "tests/support/fake_clock.h"

namespace {

std::vector<screen_port_write> recorded;

void record(u32 width, u16 port, u32 value) {
    // Low byte first: a 16-bit write of 0x800C to 3D4h becomes 0C to 3D4h and 80 to 3D5h.
    for (u32 i = 0; i < width; ++i)
        recorded.push_back({static_cast<u16>(port + i), static_cast<u8>(value >> (8 * i)), regs.if_});
}

}  // namespace

void screen_fixture::SetUp() {
    codec_fixture::SetUp();
    reset_vga();
    install_fake_clock(1000000);
    fake_clock_read_step = clock_step_us;
    recorded.clear();
    set_port_observer(record);
}

void screen_fixture::TearDown() {
    set_port_observer(nullptr);
    remove_fake_clock();
    codec_fixture::TearDown();
}

void screen_fixture::set_mode_13h() {
    vga_set_mode(0x13);
    // Writes made by the mode set itself are dropped, so a test finds just those of the routine it
    // calls.
    recorded.clear();
}

std::vector<screen_port_write>& screen_fixture::port_writes() { return recorded; }

std::vector<screen_port_write> screen_fixture::writes_to(u16 port) const {
    std::vector<screen_port_write> out;
    for (const screen_port_write& w : recorded)
        if (w.port == port) out.push_back(w);
    return out;
}

std::vector<u8> screen_fixture::values_to(u16 port) const {
    std::vector<u8> out;
    for (const screen_port_write& w : recorded)
        if (w.port == port) out.push_back(w.value);
    return out;
}

std::vector<u32> index_value_pairs(const std::vector<screen_port_write>& writes, u16 index_port) {
    std::vector<u32> pairs;
    // The index holds until the next index write, so two data bytes after one index give two
    // pairs.
    u32 index = 0;
    for (const screen_port_write& w : writes) {
        if (w.port == index_port) index = w.value;
        if (w.port == index_port + 1) pairs.push_back(index | static_cast<u32>(w.value) << 8);
    }
    return pairs;
}
