/*
 * Issues int 21h functions for tests: a helper loads guest registers, call puts the function
 * number in EAX and runs dos_int21, and the outcome is read back from the same registers. Errors
 * come back negative. The registers are shared and not restored, so a helper's values stay in
 * place for the next call unless it sets them again.
 */
#include "tests/support/dos_call_fixture.h"

#include "host/core/log.h"
#include "host/dos/dos_int21.h"

void dos_call_test::SetUp() {
    guest_fixture::SetUp();
    map_drives(folders.game, folders.save);
    reset_dos();
}

void dos_call_test::TearDown() {
    unmap_drives();
    log_level = 0;
    guest_fixture::TearDown();
}

void dos_call_test::call(u32 eax) {
    regs.eax = eax;
    dos_int21();
}

int dos_call_test::result() const { return regs.cf ? -static_cast<int>(lo16(regs.eax)) : lo16(regs.eax); }

int dos_call_test::call_with_path(u32 eax, const std::string& path) {
    write_guest_string(first_path_address, path);
    regs.edx = first_path_address;
    call(eax);
    return result();
}

int dos_call_test::create(const std::string& path) {
    // The file attributes for function 3Ch; 20h is the archive bit.
    regs.ecx = 0x20;
    return call_with_path(0x3C00, path);
}

int dos_call_test::open(const std::string& path, u32 access) { return call_with_path(0x3D00 | access, path); }

int dos_call_test::close(u32 handle) {
    regs.ebx = handle;
    call(0x3E00);
    return regs.cf ? result() : 0;
}

long dos_call_test::read(u32 handle, u32 address, u32 count) {
    regs.ebx = handle;
    regs.ecx = count;
    regs.edx = address;
    call(0x3F00);
    // A count comes from the whole of EAX, as it may not fit in 16 bits, while an error code is
    // taken from AX.
    return regs.cf ? -static_cast<long>(lo16(regs.eax)) : static_cast<long>(regs.eax);
}

long dos_call_test::write(u32 handle, u32 address, u32 count) {
    regs.ebx = handle;
    regs.ecx = count;
    regs.edx = address;
    call(0x4000);
    return regs.cf ? -static_cast<long>(lo16(regs.eax)) : static_cast<long>(regs.eax);
}

long dos_call_test::write_text(u32 handle, const std::string& text) {
    write_guest_bytes(buffer_address, text);
    return write(handle, buffer_address, static_cast<u32>(text.size()));
}

long dos_call_test::seek(u32 handle, u8 whence, i32 offset) {
    regs.ebx = handle;
    // The signed offset travels in two halves, CX:DX: -2 becomes FFFFh and FFFEh.
    regs.ecx = static_cast<u32>(offset) >> 16;
    regs.edx = static_cast<u32>(offset) & 0xFFFF;
    call(0x4200u | whence);
    if (regs.cf) return -static_cast<long>(lo16(regs.eax));
    return static_cast<long>(static_cast<u32>(lo16(regs.edx)) << 16 | lo16(regs.eax));
}
