// The link abort: the abort keys polled in key_table, the shutdown steps in
// main's order, the message printed last and exit status 1.
#include <memory>
#include <string>
#include <vector>

#include "game/link/entries.h"
#include "game/link/link_exchange_state.h"
#include "game/main/entries.h"
#include "game/sound/entries.h"
#include "game/system/entries.h"
#include "game/system/key_queues.h"
#include "runtime/entries.h"
#include "tests/support/runtime_doubles.h"

namespace {

// Runs one past the last character to write the terminating zero that read_text stops at.
void write_text(u32 address, const std::string& text) {
    for (size_t i = 0; i <= text.size(); ++i) mem_write8(address + static_cast<u32>(i), i < text.size() ? text[i] : 0);
}
std::string read_text(u32 address) {
    std::string s;
    for (u8 c; (c = mem_read8(address + static_cast<u32>(s.size()))) != 0;) s += static_cast<char>(c);
    return s;
}

// Replaces each shutdown routine by a double that logs its name and registers, so a test can
// compare the order of the steps and the values handed to them without touching screen, timer or
// sound.
class link_abort_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        // The text the abort keys use; the tests look for it again in link_abort_message, where it
        // must have been copied before printing.
        write_text(link_exchange_state::abort_keys_message, "Link aborted by the player");
    }
    using step = std::pair<const char*, recompiled_fn*>;
    // These two lists grow together: seen[i] holds the registers at the call named in order[i].
    std::vector<std::string> order;
    std::vector<guest_registers> seen;
    // The double stays installed until the fixture is destroyed. The call is logged before the
    // optional behaviour runs, so registers changed by that behaviour do not appear in the log.
    recording_double* watch(recompiled_fn& slot, const char* name, recording_double::behaviour also = {}) {
        doubles_.emplace_back(std::make_unique<recording_double>(slot, 0, [this, name, also](const recorded_call& c) {
            order.push_back(name);
            seen.push_back(c.registers);
            if (also) also(c);
        }));
        return doubles_.back().get();
    }
    void watch_shutdown() {
        watch(krnx::set_screen_mode, "set_screen_mode");
        watch(krnx::remove_keyboard, "remove_keyboard");
        watch(krnx::remove_timer, "remove_timer");
        watch(krnx::sound_stop, "sound_stop");
        // The answer 200 in EAX is a value the test can find again as the start of the fade.
        watch(krnx::cd_get_volume, "cd_get_volume", [](const recorded_call&) { regs.eax = 200; });
        watch(krnx::fade_cd_volume, "fade_cd_volume");
        watch(krnx::cd_halt, "cd_halt");
        watch(krnx::link_shutdown, "link_shutdown");
    }
    message_doubles messages;

private:
    // Held by pointer so that the addresses returned by watch stay valid while the vector grows.
    std::vector<std::unique_ptr<recording_double>> doubles_;
};

TEST_F(link_abort_test, alt_or_r_alone_does_nothing) {
    watch_shutdown();
    // 0 holds neither key, 1 only Alt and 2 only R; none of these may trigger the abort.
    for (u32 held : {0u, 1u, 2u}) {
        mem_write8(key_table::first + 0x38, held == 1);
        mem_write8(key_table::first + 0x13, held == 2);
        guest_memory_snapshot snapshot;
        ASSERT_TRUE(call_guest(krnx::poll_abort_keys));
        EXPECT_TRUE(preserved({reg_eax, reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        // Apart from 16 bytes of stack the poll must leave memory untouched, the key table
        // included.
        EXPECT_EQ(snapshot.writes_outside({{program_.initial_esp - 16, 16}}), "");
    }
    EXPECT_TRUE(order.empty());
}

TEST_F(link_abort_test, the_abort_keys_shut_everything_down_in_mains_order_and_print_the_message_last) {
    watch_shutdown();
    mem_write8(key_table::first + 0x13, 1);  // R first, then Alt: order does not matter
    mem_write8(key_table::first + 0x38, 1);
    EXPECT_EQ(run_until_exit(krnx::poll_abort_keys), 1u);
    EXPECT_EQ(order, (std::vector<std::string>{"set_screen_mode", "remove_keyboard", "remove_timer", "sound_stop",
                                               "cd_get_volume", "fade_cd_volume", "cd_halt", "link_shutdown"}));
    // Index 0 is set_screen_mode, 4 is cd_get_volume and 5 is fade_cd_volume, as in the list
    // above.
    EXPECT_EQ(seen[0].eax & 0xFF, 3u) << "text mode";
    EXPECT_EQ(seen[4].edx, 0u);
    EXPECT_EQ(seen[5].eax, 200u) << "fades from the volume found";
    // The fade runs from EAX 200 down to EDX 0.
    EXPECT_EQ(seen[5].edx, 0u);
    EXPECT_EQ(read_text(link_abort_message::first), "Link aborted by the player");
    ASSERT_EQ(messages.printf.count(), 1u);
    EXPECT_EQ(messages.printf.calls()[0].arguments[0], link_abort_message::first);
    ASSERT_EQ(messages.exit.count(), 1u);
    EXPECT_EQ(messages.exit.calls()[0].registers.eax, 1u);
}

TEST_F(link_abort_test, an_empty_message_still_runs_every_step_and_exits_with_1) {
    watch_shutdown();
    // Enters the abort directly, past the key poll that fills in the message, so the steps and the
    // exit status must not depend on there being a text.
    EXPECT_EQ(run_until_exit(krnx::link_abort), 1u);
    EXPECT_EQ(order.size(), 8u);
    ASSERT_EQ(messages.printf.count(), 1u);
    EXPECT_EQ(messages.printf.calls()[0].arguments[0], link_abort_message::first);
    EXPECT_EQ(read_text(link_abort_message::first), "");
}

}  // namespace
