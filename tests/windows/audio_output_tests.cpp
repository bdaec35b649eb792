// The wave output under Wine: either a device opens and the audio thread
// plays blocks from the sample ring, or the system logs that it has none and
// runs silent; either way closing is quick and stops the thread.
#include <windows.h>

#include <gtest/gtest.h>

#include "host/devices/sound_mixer.h"
#include "host/shell/audio_output.h"
#include "host/shell/platform.h"
#include "tests/support/log_capture.h"

namespace {

u32 ring_read() {
    lock_sample_ring();
    const u32 read = sample_ring.read;
    unlock_sample_ring();
    return read;
}

TEST(windows_audio_output, plays_blocks_from_the_ring_or_runs_silent_and_closes_within_its_bound) {
    static i16 frames[4096][2];
    for (u32 i = 0; i < 4096; ++i) frames[i][0] = frames[i][1] = static_cast<i16>((i % 100) * 100);
    for (int round = 0; round < 2; ++round) {  // a second open after a close works as the first
        lock_sample_ring();
        sample_ring.read = sample_ring.write = 0;
        unlock_sample_ring();
        sample_ring_push(frames[0], 4096);
        log_capture log;
        open_audio_output();
        const bool silent = log.contains("sound: no output device");
        if (!silent) {
            // Four blocks go out silent; each one played is refilled from the ring.
            const u64 start = clock_us();
            while (ring_read() < 2048 && clock_us() - start < 3000000) Sleep(10);
            EXPECT_GE(ring_read(), 2048u) << "round " << round;
        }
        const u64 before_close = clock_us();
        close_audio_output();
        EXPECT_LT(clock_us() - before_close, 1100000u) << "round " << round;
        // Nothing reads the ring any more.
        const u32 read = ring_read();
        Sleep(100);
        EXPECT_EQ(ring_read(), silent ? 0u : read) << "round " << round;
        close_audio_output();  // a second close does nothing
    }
}

}  // namespace
