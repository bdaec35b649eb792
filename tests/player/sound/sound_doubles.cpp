/*
 * Puts recording doubles on the routines behind the sound interface; each call is first appended
 * with its name to one shared trace, then answered by an optional behaviour. The behaviours take
 * their inputs from the registers recorded with the call and answer through the global guest
 * registers and guest memory. They read the public choices at the time of the call, so a test may
 * change a choice between two calls. The fixture creates the doubles after the base fixture and
 * the image data, and removes them before the base goes down.
 */
#include "tests/player/sound/sound_doubles.h"

#include "player/sound/entries.h"
#include "player/sound/sound_stream_hooks.h"
#include "player/sound_cards/entries.h"
#include "tests/player/player_image.h"

namespace {
constexpr i32 lowest_sb_refill_rate = 1, highest_sb_refill_rate = 280;
}

sound_card_doubles::sound_card_doubles() {
    using namespace zuzi;
    watch(player_speaker_init, "speaker_init", 0, [this](const recorded_call&) { regs.eax = speaker_starts; });
    watch(player_speaker_shutdown, "speaker_shutdown");
    watch(player_speaker_reset_samples, "speaker_reset_samples");
    watch(player_gus_parse_env, "gus_parse_env", 4, [this](const recorded_call& call) {
        // Without a variable nothing is written, so the caller's five destinations keep what they
        // held before.
        if (!gus_variable) return;
        // The fifth address comes on the stack, which is why this double is declared with 4 bytes
        // of stack arguments.
        const u32 targets[5] = {call.registers.eax, call.registers.edx, call.registers.ebx, call.registers.ecx,
                                call.arguments[0]};
        for (u32 i = 0; i < 5; ++i) mem_write32(targets[i], gus_variable->values[i]);
    });
    watch(player_gus_init, "gus_init", 12, [this](const recorded_call&) { regs.eax = gus_ready; });
    watch(player_gus_start_stream, "gus_start_stream", 0, [this](const recorded_call& call) {
        // Set even when the chosen result is a failure. The callback is cleared too, so one stored
        // before the start does not survive it.
        mem_write32(sound_stream_hooks::gus_stream_active, 1);
        mem_write32(sound_stream_hooks::gus_refill_callback, 0);
        regs.eax = gus_stream_result ? static_cast<u32>(*gus_stream_result) : call.registers.edx;
        regs.edx = regs.eax;
    });
    watch(player_gus_stop_timer, "gus_stop_timer");
    watch(player_gus_start_timer, "gus_start_timer");
    watch(player_gus_shutdown, "gus_shutdown");
    watch(player_gus_reset_samples, "gus_reset_samples");
    watch(player_gus_set_voice_volume, "gus_set_voice_volume");
    watch(player_gus_set_refill_callback, "gus_set_refill_callback", 0,
          [](const recorded_call& call) { mem_write32(sound_stream_hooks::gus_refill_callback, call.registers.eax); });
    watch(player_sb_parse_env, "sb_parse_env", 0, [this](const recorded_call& call) {
        if (!sb_variable) return;
        mem_write32(call.registers.eax, sb_variable->port);
        mem_write32(call.registers.edx, sb_variable->dma);
        mem_write32(call.registers.ebx, sb_variable->irq);
        mem_write32(call.registers.ecx, sb_variable->type);
    });
    watch(player_sb_init, "sb_init", 0, [this](const recorded_call&) { regs.eax = sb_rate; });
    watch(player_sb_shutdown, "sb_shutdown");
    watch(player_sb_set_refill_rate, "sb_set_refill_rate", 0, [](const recorded_call& call) {
        // Compared as signed: 0xffffffff is -1 and gives 1, not 280. Likewise 0 gives 1, 300 gives
        // 280 and 20 stays 20.
        const i32 wanted = static_cast<i32>(call.registers.eax);
        const i32 rate = wanted < lowest_sb_refill_rate    ? lowest_sb_refill_rate
                         : wanted > highest_sb_refill_rate ? highest_sb_refill_rate
                                                           : wanted;
        mem_write16(sound_stream_hooks::sb_refill_rate, static_cast<u32>(rate));
        regs.eax = static_cast<u32>(rate);
    });
    watch(player_sb_set_refill_callback, "sb_set_refill_callback", 0,
          [](const recorded_call& call) { mem_write32(sound_stream_hooks::sb_refill_callback, call.registers.eax); });
    watch(player_mixer_gus_init, "mixer_gus_init");
    watch(player_mixer_gus_shutdown, "mixer_gus_shutdown");
    watch(player_mixer_gus_set_tick, "mixer_gus_set_tick");
    watch(player_mixer_gus_clear_tick, "mixer_gus_clear_tick");
    watch(player_mixer_sb_init, "mixer_sb_init");
    watch(player_mixer_sb_shutdown, "mixer_sb_shutdown");
    watch(player_mixer_sb_set_tick, "mixer_sb_set_tick");
    watch(player_mixer_sb_clear_tick, "mixer_sb_clear_tick");
    watch(clear_mixer_samples, "clear_mixer_samples");
}

// Removes the doubles newest first, an order that std::vector's own destructor does not promise.
sound_card_doubles::~sound_card_doubles() {
    while (!doubles_.empty()) doubles_.pop_back();
}

void sound_card_doubles::watch(recompiled_fn& slot, const char* name, u32 stack_argument_bytes,
                               recording_double::behaviour run) {
    // The lambda keeps `this` and the bare name pointer, so the object must stay where it is and
    // names must outlive it, as string literals do.
    doubles_.push_back(std::make_unique<recording_double>(
        slot, stack_argument_bytes, [this, name, run = std::move(run)](const recorded_call& call) {
            trace_.push_back({name, call});
            if (run) run(call);
        }));
}

std::vector<std::string> sound_card_doubles::names() const {
    std::vector<std::string> found;
    for (const traced_call& c : trace_) found.push_back(c.name);
    return found;
}

// A name that was never traced gives an empty list, so a misspelt name looks the same as a routine
// that was not called.
std::vector<recorded_call> sound_card_doubles::calls_of(const std::string& name) const {
    std::vector<recorded_call> found;
    for (const traced_call& c : trace_)
        if (c.name == name) found.push_back(c.call);
    return found;
}

void sound_system_fixture::SetUp() {
    player_fixture::SetUp();
    write_player_image_data();
    cards = std::make_unique<sound_card_doubles>();
}

void sound_system_fixture::TearDown() {
    cards.reset();
    player_fixture::TearDown();
}

// The doubles are built anew, so the trace is empty and every choice is back at its default.
void sound_system_fixture::restart() {
    TearDown();
    SetUp();
}
