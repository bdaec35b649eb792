/*
 * Routes guest port accesses byte by byte to the device that owns the port. A plugged device is
 * asked first, then come the VGA and PIT ranges, the fixed ports and last the audio ports; a port
 * left over is logged at the verbose level and reads as FFh. Wider accesses are split into bytes,
 * low byte first. The interrupt controllers have no device behind them: their registers are kept
 * in pic, which reads and writes share.
 */
#include "host/core/ports.h"

#include "host/core/log.h"
#include "host/core/pic.h"
#include "host/core/system_services.h"

pic_state pic;

static void dispatch_out8(u16 port, u8 value);

namespace {
port_write_observer observer;
const port_device* plugged;

bool is_vga_port(u16 port) { return port >= 0x3B0 && port <= 0x3DF; }
bool is_pit_port(u16 port) { return port >= 0x40 && port <= 0x43; }

// Reads of 20h/A0h: the in-service bits, or request bits built fresh.
u8 read_pic_register(int controller) {
    if (pic.read_isr_select[controller]) return pic.in_service[controller];
    return pic_request_bits(controller);
}

void write_pic_command(int controller, u8 value) {
    // Both forms clear all in-service bits of the controller, whatever level a specific command
    // names.
    if (value == 0x20 || (value >= 0x60 && value <= 0x7F)) {
        pic.in_service[controller] = 0;  // end of interrupt, specific or not
    } else if ((value & 0x18) == 0x08 && (value & 0x02)) {
        // 0Ah selects the request bits and 0Bh the in-service bits. A command with bit 4 set, such
        // as 11h, matches neither case and changes nothing.
        pic.read_isr_select[controller] = value & 1;  // OCW3 read-register command
    }
}
}  // namespace

u8 port_in8(u16 port) {
    if (KRANX_UNLIKELY(plugged) && plugged->claims(port)) return plugged->in8(port);
    if (is_vga_port(port)) return vga_port_in(port);
    if (is_pit_port(port)) return pit_read(port);
    switch (port) {
        case 0x60: return read_port60();
        case 0x61: return 0x20;
        case 0x64: return keyboard_status();
        case 0x20: return read_pic_register(0);
        case 0xA0: return read_pic_register(1);
        case 0x21: return pic.mask[0];
        case 0xA1: return pic.mask[1];
        case 0x201: return 0xFF;  // no game port
        default: break;
    }
    if (is_audio_port(port)) return audio_port_in(port);
    log_verbose("in8 %04x", port);
    return 0xFF;
}

u16 port_in16(u16 port) {
    // Separate statements fix the order of the two reads, which matters because reading a port can
    // change device state.
    const u8 low = port_in8(port);
    const u8 high = port_in8(static_cast<u16>(port + 1));
    return static_cast<u16>(low | high << 8);
}

void port_out8(u16 port, u8 value) {
    if (KRANX_UNLIKELY(observer)) observer(1, port, value);
    dispatch_out8(port, value);
}

static void dispatch_out8(u16 port, u8 value) {
    if (KRANX_UNLIKELY(plugged) && plugged->claims(port)) {
        plugged->out8(port, value);
        return;
    }
    if (is_vga_port(port)) {
        vga_port_out(port, value);
        return;
    }
    if (is_pit_port(port)) {
        pit_write(port, value);
        return;
    }
    switch (port) {
        case 0x20: write_pic_command(0, value); return;
        case 0xA0: write_pic_command(1, value); return;
        case 0x21: pic.mask[0] = value; return;
        case 0xA1: pic.mask[1] = value; return;
        case 0x61: return;
        default: break;
    }
    if (is_audio_port(port)) {
        audio_port_out(port, value);
        return;
    }
    log_verbose("out8 %04x %02x", port, value);
}

void port_out16(u16 port, u16 value) {
    // The observer gets the whole value once. The bytes then go to dispatch_out8 and not to
    // port_out8, which would call it again for each byte.
    if (KRANX_UNLIKELY(observer)) observer(2, port, value);
    dispatch_out8(port, static_cast<u8>(value));
    dispatch_out8(static_cast<u16>(port + 1), static_cast<u8>(value >> 8));
}

void port_out32(u16 port, u32 value) {
    if (KRANX_UNLIKELY(observer)) observer(4, port, value);
    for (u16 i = 0; i < 4; ++i) dispatch_out8(static_cast<u16>(port + i), static_cast<u8>(value >> (8 * i)));
}

void set_port_observer(port_write_observer o) { observer = o; }

// Only the pointer is kept, so the device must stay alive until it is unplugged or replaced.
void plug_port_device(const port_device* device) { plugged = device; }

u8 pic_request_bits(int controller) {
    u8 bits = 0;
    const u32 sb_line = sb_irq_line();
    if (sb_irq_pending() && (sb_line >= 8) == (controller == 1)) bits |= static_cast<u8>(1u << (sb_line & 7));
    // The controller is tested first so that a read of A0h takes no scancode.
    if (controller == 0 && take_scancode()) bits |= 0x02;  // the scancode now waits at port 60h
    return bits;
}
