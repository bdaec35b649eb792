// The value texts of the option pages 41 and 42: on or off, a one-digit count
// and a four-step level, written into characters 27-29 of an option's label.
#include "game/menu_pages_a/option_labels.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/further_option_pages.h"
#include "game/menu_pages_b/option_page_frame.h"

namespace krnx {

namespace {

// EBX := 4 x index, EAX := the index's entry of the label table.
u32 entry_of_index() {
    regs.ebx = 4 * regs.ebx;
    regs.eax += regs.ebx;
    return regs.eax;
}

// The three characters into the label at the entry, which the last one
// leaves in EDX.
constexpr u32 value_chars = 3;
void write_value(u32 entry, const char* text) {
    option_page::write_label_chars(entry, option_labels::short_value_field, text, value_chars);
    regs.edx = mem_read32(entry);
}

const char* const level_texts[level_value_cases::count] = {"OFF", "MIN", "MED", "MAX"};

}  // namespace

// write_on_off_value (0x413c02): EAX = label table, EBX = option index, EDX =
// value: " ON" when non-zero, else "OFF", into characters 27-29 of the label.
// EAX, EBX, EDX changed; nothing saved.
GUEST_FUNCTION(write_on_off_value) {
    const u32 value = regs.edx;
    write_value(entry_of_index(), value != 0 ? " ON" : "OFF");
    guest_return();
}

// write_digit_value (0x413c31): as write_on_off_value with two spaces and the
// byte '0' + the value's low byte (8 bits, so 0xd0 gives byte 0) for a
// non-zero value, "OFF" for 0.
GUEST_FUNCTION(write_digit_value) {
    const u32 value = regs.edx;
    const char digit[value_chars] = {' ', ' ', static_cast<char>(static_cast<u8>('0' + value))};
    write_value(entry_of_index(), value != 0 ? digit : "OFF");
    guest_return();
}

// write_level_value (0x413c75): as write_on_off_value with "OFF", "MIN", "MED"
// or "MAX" for levels 0-3, the case from the game's switch table (an entry
// that names none runs through the entry table in place of the rest). A
// level above 3 (unsigned) returns at once, every register unchanged.
GUEST_FUNCTION(write_level_value) {
    // 1.
    if (regs.edx >= level_value_cases::count) {
        guest_return();
        return;
    }
    const u32 entry = entry_of_index();  // 2.
    // 3.
    const option_page::switch_target target =
        option_page::switch_case(level_value_cases::table, regs.edx, level_value_cases::cases);
    if (target.number < 0) {
        call_indirect(target.address);
        return;
    }
    write_value(entry, level_texts[target.number]);  // 4.
    guest_return();
}

}  // namespace krnx
