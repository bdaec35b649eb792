#pragma once
// The settings file tests' base: the game fixture on the fake clock with C:
// mapped onto temporary game and save folders, the run-time library's streams
// over DOS, the file loader's strings, a settings file name, patterned
// default and live images, the menu state after the image marked, and doubles
// of what apply_settings calls.
#include <string>
#include <vector>

#include "game/creatures_text/entries.h"
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/sound/entries.h"
#include "game/system/entries.h"
#include "game/system/file_loader_strings.h"
#include "game/system/packed_file.h"
#include "host/core/types.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/guest_memory.h"
#include "tests/support/runtime_doubles.h"
#include "tests/support/timed_game_fixture.h"

namespace settings_file_fixture {

using namespace krnx;
namespace si = settings_image;

constexpr u32 name_address = 0x500000;
constexpr u32 display_offset = si::display_option - si::first;  // 0x1000
// The menu state after the image, up to and past settings_file_name.
constexpr u32 after_image = si::first + si::size, after_image_size = 0x461f80 - (si::first + si::size);

inline std::vector<u8> pattern(u32 n, u32 seed) {
    std::vector<u8> v(n);
    for (u32 i = 0; i < n; ++i) v[i] = static_cast<u8>(i * 7 + seed * 31 + (i >> 8));
    return v;
}

inline std::string as_text(const std::vector<u8>& v) { return std::string(v.begin(), v.end()); }

class settings_file_test : public timed_game_fixture {
protected:
    void SetUp() override {
        timed_game_fixture::SetUp();
        map_drives(folders.game, folders.save);
        write_guest_string(file_loader_strings::read_mode, "rb");
        write_guest_string(file_loader_strings::write_mode, "wb");
        write_guest_string(menu_texts::read_mode, "rb");
        write_guest_string(packed_file::magic_string, "PACK");
        mem_write32(packed_file::back_reference_mask, 0x7FFFFFFF);
        write_guest_string(name_address, "C:\\KRANX.CFG");
        mem_write32(settings_file_name::address, name_address);
        write_guest_bytes(default_settings::first, pattern(si::size, 1).data(), si::size);
        // Small values in the words apply_settings reads, so the image plays.
        mem_write32(default_settings::first + display_offset, 0);
        image_before = pattern(si::size, 2);
        for (u32 i = 0; i < 4; ++i) image_before[display_offset + i] = 0;
        write_guest_bytes(si::first, image_before.data(), si::size);
        fill_guest_memory(0x6d, after_image, after_image_size);
        write_guest_bytes(settings_file_name::address, &name_address, 4);
    }
    void TearDown() override {
        unmap_drives();
        timed_game_fixture::TearDown();
    }
    void call(recompiled_fn fn) {
        reset_register_markers();
        ASSERT_FALSE(run_until_exit(fn).has_value());
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
    static std::vector<u8> image() { return read_guest_bytes(si::first, si::size); }
    static std::vector<u8> menu_state() { return read_guest_bytes(after_image, after_image_size); }
    std::string saved() const { return ::read_file(folders.save + "/KRANX.CFG"); }

    temp_folders folders;
    stream_doubles streams;
    message_doubles messages;
    std::vector<u8> image_before;
    recording_double volume{krnx::cd_set_volume};
    recording_double rate{krnx::set_sb_rate};
    recording_double fade_out{krnx::fade_out_blocking};
    recording_double display{krnx::setup_display};
    recording_double fade_in{krnx::fade_in_blocking};
};

}  // namespace settings_file_fixture
