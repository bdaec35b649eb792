#pragma once
// The loaders' test base: C: on a game and a save folder, the sound files
// written into the save folder and read through the run-time library's
// streams and DOS, the test image's data, an arena chosen by the test and
// the messages recorded.
#include <string>

#include "host/core/memory_pools.h"
#include "player/sound/entries.h"
#include "player/sound/sound_interface_state.h"
#include "player/sound_cards/entries.h"
#include "runtime/entries.h"
#include "tests/player/player_image.h"
#include "tests/player/sound/register_checks.h"
#include "tests/player/sound/sound_file_writer.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/game_fixture.h"
#include "tests/support/guest_memory.h"
#include "tests/support/runtime_doubles.h"

class sound_file_fixture : public player_fixture {
protected:
    static constexpr u32 name_address = 0x610000;
    static constexpr u32 arena = 0x700000, arena_size = 0x200000;

    void SetUp() override {
        player_fixture::SetUp();
        map_drives(folders.game, folders.save);
        dpmi_memory_init();
        write_player_image_data();
    }
    void TearDown() override {
        unmap_drives();
        player_fixture::TearDown();
    }
    void restart() {
        TearDown();
        SetUp();
    }
    // The arena the loaders take their blocks from.
    static void seed_arena(u32 size = arena_size) {
        mem_write32(sound_arena::base, arena);
        mem_write32(sound_arena::cursor, arena);
        mem_write32(sound_arena::size, size);
    }
    void save(const std::string& name, const std::string& bytes) const { write_file(folders.save + "/" + name, bytes); }
    // load_sound_file on C:\<name>; its EAX, with the register contract checked.
    static u32 load_file(const std::string& name) {
        write_guest_string(name_address, "C:\\" + name);
        regs.eax = name_address;
        const guest_registers before = regs;
        EXPECT_TRUE(call_guest(zuzi::load_sound_file));
        EXPECT_TRUE(kept(before, {reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        return regs.eax;
    }
    // A stream on C:\<name> at its first byte, as the dispatcher hands it on.
    static u32 open_stream(const std::string& name) {
        write_guest_string(name_address, "C:\\" + name);
        write_guest_string(name_address + 0x100, "rb");
        regs.eax = name_address;
        regs.edx = name_address + 0x100;
        EXPECT_TRUE(call_guest(rt_fopen));
        EXPECT_NE(regs.eax, 0u);
        return regs.eax;
    }
    // A chunk loader on the first chunk of a file of these bytes (EDX = the
    // packed flag); its EAX with the registers it keeps checked, and in
    // `position` where it left the stream.
    u32 run_chunk_loader(recompiled_fn loader, const std::string& bytes,
                         std::initializer_list<guest_register_name> keeps, u32 packed = 0) {
        save("CHUNK.SND", bytes);
        const u32 stream = open_stream("CHUNK.SND");
        regs.eax = stream;
        regs.edx = packed;
        const guest_registers before = regs;
        EXPECT_TRUE(call_guest(loader));
        EXPECT_TRUE(kept(before, keeps));
        const u32 result = regs.eax;
        position = tell(stream);
        close_stream(stream);
        return result;
    }
    static u32 tell(u32 stream) {
        const guest_registers saved = regs;
        regs.eax = stream;
        EXPECT_TRUE(call_guest(rt_ftell));
        const u32 position = regs.eax;
        regs = saved;
        return position;
    }
    static void close_stream(u32 stream) {
        regs.eax = stream;
        EXPECT_TRUE(call_guest(rt_fclose));
    }

    temp_folders folders;
    message_doubles messages;
    u32 position = 0;
};
