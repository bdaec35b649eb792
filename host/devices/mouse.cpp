/*
 * Keeps one pointer state that the window thread updates and the guest reads through int 33h.
 * Movement and button changes adjust the position and counters and append to an event queue;
 * run_mouse_handler later takes a matching event and calls the guest's handler with it. The
 * position is a fraction of the current range until the guest places the pointer, after which
 * exact pixels are kept and moved by relative motion until a driver reset. State shared by the
 * threads is touched under the device lock, which is released before guest code runs.
 */
#include "host/devices/mouse.h"

#include <algorithm>

#include "host/core/descriptors.h"
#include "host/core/guest.h"
#include "host/core/interrupts.h"
#include "host/core/log.h"
#include "host/core/programs.h"
#include "host/shell/platform.h"

namespace {

constexpr i32 fraction_one = 65536;
constexpr i32 fraction_max = 65535;
constexpr i32 fraction_centre = 32768;

// The state the host starts with; see reset_mouse_state.
constexpr mouse_state start_state = [] {
    mouse_state s{};
    s.fraction_x = s.fraction_y = fraction_centre;
    s.min_x = 0;
    s.max_x = 639;
    s.min_y = 0;
    s.max_y = 199;
    s.pixel_x = 320;
    s.pixel_y = 100;
    return s;
}();

// Counters run on for as long as nobody reads them: they wrap.
i32 wrapping_add(i32 a, i64 b) { return static_cast<i32>(static_cast<u32>(a) + static_cast<u32>(b)); }

i32 clamp_to(i64 v, i32 low, i32 high) { return static_cast<i32>(std::clamp<i64>(v, low, high)); }

i32 from_fraction(i32 min, i32 max, i32 fraction) {
    // The range counts both ends, and the division rounds down. For 0-639, fraction 32768 gives
    // 320 and 65535 gives 639, so the result never passes max.
    return static_cast<i32>(min + (static_cast<i64>(max) - min + 1) * fraction / fraction_one);
}

// The fraction of the range a position stands for, kept to 0-65535.
i32 to_fraction(i32 position, i32 min, i32 max) {
    // Position 320 in 0-639 gives 32768. Rounding down can lose a unit on the way back: position 1
    // gives 102, which from_fraction turns into 0. That is why a position set by the guest is also
    // kept in pixels.
    return clamp_to((static_cast<i64>(position) - min) * fraction_one / (static_cast<i64>(max) - min + 1), 0,
                    fraction_max);
}

// The rest of this file's helpers expect the device lock to be held.
i32 current_x() {
    return mouse.pixel_position ? mouse.pixel_x : from_fraction(mouse.min_x, mouse.max_x, mouse.fraction_x);
}
i32 current_y() {
    return mouse.pixel_position ? mouse.pixel_y : from_fraction(mouse.min_y, mouse.max_y, mouse.fraction_y);
}

void append_event(u32 bits, u32 buttons) {
    // A full queue loses its oldest event, so the latest button changes survive when nobody
    // collects them.
    if (mouse.event_count == static_cast<i32>(mouse_event_queue_size)) {
        std::copy(mouse.events + 1, mouse.events + mouse_event_queue_size, mouse.events);
        --mouse.event_count;
    }
    mouse.events[mouse.event_count++] = {bits, buttons};
}

void append_move_event() {
    // Consecutive moves collapse into one event. Its button bits are still right, because a button
    // change in between would have queued an event of its own; the position is not stored, as the
    // handler gets the current one.
    if (mouse.event_count > 0 && (mouse.events[mouse.event_count - 1].bits & mouse_event_move)) return;
    append_event(mouse_event_move, mouse.buttons);
}

// Takes queued events from the front until one has a bit in the mask; events
// without such a bit are discarded.
bool take_matching_event(u32 mask, mouse_event& taken) {
    // With mask 04h and a queue of move, left press, left release, the release is taken and the
    // two before it are dropped. If nothing matches, the whole queue is emptied.
    i32 index = 0;
    while (index < mouse.event_count && (mouse.events[index].bits & mask) == 0) ++index;
    const bool found = index < mouse.event_count;
    if (found) {
        taken = mouse.events[index];
        ++index;
    }
    std::copy(mouse.events + index, mouse.events + mouse.event_count, mouse.events);
    mouse.event_count -= index;
    return found;
}

// Coordinates are signed 16-bit values: FFFFh is -1.
i16 signed16(u32 r) { return static_cast<i16>(lo16(r)); }

void set_range(i32& min, i32& max, u32 low, u32 high) {
    min = signed16(low);
    max = signed16(high);
    // Limits given in reverse are accepted; the conversions between fraction and position need min
    // not above max.
    if (min > max) std::swap(min, max);
}

// Restores the range and absolute positioning and removes the handler, but leaves the button
// counts, motion counters and queued events as they are, unlike reset_mouse_state. AX FFFFh
// reports a driver, BX its two buttons.
void reset_driver() {
    lock_devices();
    mouse.min_x = start_state.min_x;
    mouse.max_x = start_state.max_x;
    mouse.min_y = start_state.min_y;
    mouse.max_y = start_state.max_y;
    mouse.relative_mode = 0;
    mouse.pixel_position = 0;
    unlock_devices();
    mouse.handler_mask = 0;
    set_lo16(regs.eax, 0xFFFF);
    set_lo16(regs.ebx, 2);
}

void set_pointer_position() {
    lock_devices();
    mouse.pixel_x = signed16(regs.ecx);
    mouse.pixel_y = signed16(regs.edx);
    // Keeps the fraction in step, so that a later reset, which drops the pixel position, resumes
    // near this point. In a range of a single value any fraction gives the same position, so the
    // old one stays.
    if (mouse.max_x > mouse.min_x) mouse.fraction_x = to_fraction(mouse.pixel_x, mouse.min_x, mouse.max_x);
    if (mouse.max_y > mouse.min_y) mouse.fraction_y = to_fraction(mouse.pixel_y, mouse.min_y, mouse.max_y);
    mouse.pixel_position = 1;
    // From here absolute moves are ignored until a driver reset; otherwise the window's next
    // report would undo the guest's placement.
    mouse.relative_mode = 1;
    unlock_devices();
}

// Functions 05h and 06h: one button's press or release count and position.
void report_button_events(i32 (&count)[3], const i32 (&xs)[3], const i32 (&ys)[3]) {
    // The remainder keeps the index inside the three-element arrays; a BX of 3 reads the left
    // button.
    const u32 b = lo16(regs.ebx) % 3;
    lock_devices();
    set_lo16(regs.eax, mouse.buttons);
    set_lo16(regs.ebx, static_cast<u32>(count[b]));
    set_lo16(regs.ecx, static_cast<u32>(xs[b]));
    set_lo16(regs.edx, static_cast<u32>(ys[b]));
    // Only the count is cleared; the position of the last press or release remains for the next
    // call.
    count[b] = 0;
    unlock_devices();
}

void install_handler() {
    lock_devices();
    mouse.handler_mask = lo16(regs.ecx);
    mouse.handler_selector = regs.es;
    mouse.handler_offset = regs.edx;
    // Events from before the installation are not delivered to the new handler, and its motion is
    // measured from the present position.
    mouse.event_count = 0;
    mouse.last_x = static_cast<u32>(current_x());
    mouse.last_y = static_cast<u32>(current_y());
    unlock_devices();
    log_verbose("int 33h: event handler %04x:%08x mask %04x", mouse.handler_selector, mouse.handler_offset,
                mouse.handler_mask);
}

}  // namespace

mouse_state mouse = start_state;

void reset_mouse_state() {
    lock_devices();
    mouse = start_state;
    unlock_devices();
}

void mouse_set_buttons(u32 bits) {
    bits &= 7;
    lock_devices();
    // Buttons that change together become separate events, each with the state as of that step.
    // Going from 0 to 3 queues a left press with buttons 1, then a right press with buttons 3.
    u32 running = mouse.buttons;
    for (u32 i = 0; i < 3; ++i) {
        const u32 bit = 1u << i;
        if (((bits ^ mouse.buttons) & bit) == 0) continue;
        running = (running & ~bit) | (bits & bit);
        const bool press = (bits & bit) != 0;
        // The bits for each button lie two above those of the one before: press 02h, 08h, 20h and
        // release 04h, 10h, 40h.
        append_event((press ? mouse_event_left_press : mouse_event_left_release) << (2 * i), running);
        if (press) {
            ++mouse.press_count[i];
            mouse.press_x[i] = current_x();
            mouse.press_y[i] = current_y();
        } else {
            ++mouse.release_count[i];
            mouse.release_x[i] = current_x();
            mouse.release_y[i] = current_y();
        }
    }
    mouse.buttons = bits;
    unlock_devices();
}

void mouse_move_relative(i32 dx, i32 dy) {
    lock_devices();
    mouse.motion_x = wrapping_add(mouse.motion_x, dx);
    mouse.motion_y = wrapping_add(mouse.motion_y, dy);
    // The motion counters above run in both modes and are not clamped, so pushing against the edge
    // of the range still reports motion.
    if (mouse.relative_mode) {
        mouse.pixel_x = clamp_to(static_cast<i64>(mouse.pixel_x) + dx, mouse.min_x, mouse.max_x);
        mouse.pixel_y = clamp_to(static_cast<i64>(mouse.pixel_y) + dy, mouse.min_y, mouse.max_y);
        append_move_event();
    }
    unlock_devices();
}

void mouse_move_absolute(i32 fx, i32 fy) {
    lock_devices();
    if (!mouse.relative_mode) {
        const i32 old_x = current_x(), old_y = current_y();
        mouse.fraction_x = std::clamp(fx, 0, fraction_max);
        mouse.fraction_y = std::clamp(fy, 0, fraction_max);
        mouse.pixel_position = 0;
        // Motion is derived from the change in position, with vertical steps counted twice: 10
        // units right and 10 down add 10 and 20.
        mouse.motion_x = wrapping_add(mouse.motion_x, static_cast<i64>(current_x()) - old_x);
        mouse.motion_y = wrapping_add(mouse.motion_y, 2 * (static_cast<i64>(current_y()) - old_y));
        append_move_event();
    }
    unlock_devices();
}

int mouse_relative_mode() {
    lock_devices();
    const int relative = mouse.relative_mode;
    unlock_devices();
    return relative;
}

void mouse_int33() {
    const u32 function = lo16(regs.eax);
    // The bound comes first because first_call has 64 entries. Logging happens before the
    // dispatch, while the registers still hold the arguments.
    if (function < 0x40 && !mouse.first_call[function]) {
        mouse.first_call[function] = 1;
        log_verbose("int 33h: first call of AX=%04x (BX=%04x CX=%04x DX=%04x)", function, lo16(regs.ebx),
                    lo16(regs.ecx), lo16(regs.edx));
    }
    switch (function) {
        case 0x00:
        case 0x21: reset_driver(); break;
        case 0x01:
        case 0x02:
        case 0x0F:
        case 0x1A:
        case 0x1D: break;  // cursor, mickey ratio, sensitivity, display page
        case 0x03:
            lock_devices();
            set_lo16(regs.ebx, mouse.buttons);
            set_lo16(regs.ecx, static_cast<u32>(current_x()));
            set_lo16(regs.edx, static_cast<u32>(current_y()));
            unlock_devices();
            break;
        case 0x04: set_pointer_position(); break;
        case 0x05: report_button_events(mouse.press_count, mouse.press_x, mouse.press_y); break;
        case 0x06: report_button_events(mouse.release_count, mouse.release_x, mouse.release_y); break;
        case 0x07:
            lock_devices();
            set_range(mouse.min_x, mouse.max_x, regs.ecx, regs.edx);
            unlock_devices();
            break;
        case 0x08:
            lock_devices();
            set_range(mouse.min_y, mouse.max_y, regs.ecx, regs.edx);
            unlock_devices();
            break;
        case 0x0B:
            lock_devices();
            set_lo16(regs.ecx, static_cast<u32>(mouse.motion_x));
            set_lo16(regs.edx, static_cast<u32>(mouse.motion_y));
            // Cleared under the same lock as the read, so motion arriving from the other thread is
            // neither lost nor counted twice.
            mouse.motion_x = mouse.motion_y = 0;
            unlock_devices();
            break;
        case 0x0C: install_handler(); break;
        case 0x14: {
            // Saved before install_handler overwrites them. The old values go back into CX and
            // ES:EDX only afterwards, because install_handler reads the new handler from those
            // same registers.
            const u16 previous_mask = mouse.handler_mask;
            const u16 previous_selector = mouse.handler_selector;
            const u32 previous_offset = mouse.handler_offset;
            install_handler();
            set_lo16(regs.ecx, previous_mask);
            regs.edx = previous_offset;
            load_seg(seg_es, previous_selector);
            break;
        }
        case 0x24:
            set_lo16(regs.ebx, 0x0626);  // driver version 6.26
            set_lo16(regs.ecx, 0x0400);  // PS/2 mouse
            break;
        default: log_verbose("int 33h AX=%04x", function); break;
    }
}

int run_mouse_handler() {
    if (mouse.handler_mask == 0) return 0;
    mouse_event event{};
    lock_devices();
    const bool found = take_matching_event(mouse.handler_mask, event);
    // The position is the one at the time of the call, not of the event, whereas the button bits
    // passed in EBX are those stored with the event.
    const i32 x = current_x(), y = current_y();
    unlock_devices();
    if (!found) return 0;

    // The handler interrupts guest code at an arbitrary point, so every register, the stack
    // pointer included, is put back after the call and the handler's changes to them are
    // discarded.
    const guest_registers saved = regs;
    // Unsigned arithmetic lets the totals wrap: moving from x 100 to 90 adds FFFFFFF6h, and
    // starting from 0 the handler sees SI FFF6h. Vertical motion is doubled as in
    // mouse_move_absolute.
    mouse.handler_motion_x += static_cast<u32>(x) - mouse.last_x;
    mouse.handler_motion_y += (static_cast<u32>(y) - mouse.last_y) * 2;
    mouse.last_x = static_cast<u32>(x);
    mouse.last_y = static_cast<u32>(y);

    const u32 bits = event.bits & mouse.handler_mask;
    regs.eax = bits;
    regs.ebx = event.buttons;
    regs.ecx = static_cast<u32>(x);
    regs.edx = static_cast<u32>(y);
    regs.esi = mouse.handler_motion_x & 0xFFFF;
    regs.edi = mouse.handler_motion_y & 0xFFFF;
    // The time slice calls this function only while IF is set, so clearing it keeps a time slice
    // inside the handler from entering the handler again.
    regs.if_ = 0;
    // A far return pops EIP before CS, so CS is pushed first and the marker ends up on top.
    push32(regs.cs);
    push32(mouse_handler_return_marker);

    ++interrupt_depth;
    call_indirect(selector_base(mouse.handler_selector) + mouse.handler_offset);
    --interrupt_depth;

    log_verbose("mouse handler: events %02x buttons %d at %d,%d", bits, static_cast<int>(event.buttons), x, y);
    regs = saved;
    return 1;
}
