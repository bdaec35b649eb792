#pragma once
// The sound system's test base: the player fixture with the test image's
// data, and recording doubles on every routine the interface reaches outside
// itself (the card drivers, the mixer instances, the PC speaker), each noted
// by name in one trace in call order, with the behaviour the interface
// relies on: the environment parses store their values, the starts succeed
// or fail as chosen, the refill setters store what they are given.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/game_fixture.h"

struct traced_call {
    std::string name;
    recorded_call call;
};

// What the GUS and Sound Blaster environment variables hold (missing: no
// store at all).
struct gus_environment {
    u32 values[5];
};
struct sb_environment {
    u32 port, dma, irq, type;
};

class sound_card_doubles {
public:
    sound_card_doubles();
    ~sound_card_doubles();
    sound_card_doubles(const sound_card_doubles&) = delete;
    sound_card_doubles& operator=(const sound_card_doubles&) = delete;

    std::vector<std::string> names() const;
    // The calls of one routine, in order.
    std::vector<recorded_call> calls_of(const std::string& name) const;
    void clear() { trace_.clear(); }

    // Choices, read at each call.
    bool speaker_starts = true;
    bool gus_ready = true;
    std::optional<i32> gus_stream_result;  // none: the rate asked for
    u32 sb_rate = 21739;                   // player_sb_init's result, 0 = failure
    std::optional<gus_environment> gus_variable;
    std::optional<sb_environment> sb_variable;

private:
    void watch(recompiled_fn& slot, const char* name, u32 stack_argument_bytes = 0,
               recording_double::behaviour run = {});
    std::vector<std::unique_ptr<recording_double>> doubles_;
    std::vector<traced_call> trace_;
};

class sound_system_fixture : public player_fixture {
protected:
    void SetUp() override;
    void TearDown() override;
    // A fresh start inside a test (for tables of cases).
    void restart();

    std::unique_ptr<sound_card_doubles> cards;
};
