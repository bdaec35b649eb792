// Windows side of the wave output: winmm with event notification, four
// headers with their own buffers queued round and round by the audio thread.
#include <windows.h>
#include <mmsystem.h>

#include <atomic>

#include "host/devices/sound_mixer.h"
#include "host/shell/audio_output.h"
#include "host/shell/platform.h"

namespace {
// Four blocks of 1024 frames at 44100 Hz hold about 93 ms of sound, so even a wake by the 50 ms
// timeout comes before a full queue runs dry.
constexpr u32 block_count = 4;
constexpr DWORD event_wait_ms = 50;
constexpr DWORD stop_wait_ms = 1000;

// The header points into the frames beside it, so a block must stay in place while it is queued.
struct audio_block {
    WAVEHDR header;
    i16 frames[audio_block_frames][2];
};

audio_block audio_blocks[block_count];
HWAVEOUT device = nullptr;
HANDLE device_event = nullptr;
HANDLE audio_thread = nullptr;
std::atomic<bool> stop_requested{false};

void queue_block(audio_block& block) {
    // Cleared before queueing, so that the flag can only mean that this round has been played.
    block.header.dwFlags &= ~static_cast<DWORD>(WHDR_DONE);
    waveOutWrite(device, &block.header, sizeof block.header);
}

DWORD WINAPI audio_thread_body(void*) {
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    // All four blocks start as silence, which gives the device a full queue before the first pull
    // from the ring.
    for (audio_block& block : audio_blocks) {
        ZeroMemory(block.frames, sizeof block.frames);
        block.header = WAVEHDR{};
        block.header.lpData = reinterpret_cast<LPSTR>(block.frames);
        block.header.dwBufferLength = sizeof block.frames;
        waveOutPrepareHeader(device, &block.header, sizeof block.header);
        queue_block(block);
    }
    while (!stop_requested.load()) {
        // The event resets itself and several finished blocks can merge into one signal, so each
        // wake looks at all the blocks.
        WaitForSingleObject(device_event, event_wait_ms);
        for (audio_block& block : audio_blocks) {
            if (stop_requested.load()) break;
            if (!(block.header.dwFlags & WHDR_DONE)) continue;
            sample_ring_pull_block(block.frames[0]);
            queue_block(block);
        }
    }
    return 0;
}

// Leaves device null, which close_audio_output takes as nothing to close.
void run_silent() {
    if (device) waveOutClose(device);
    device = nullptr;
    if (device_event) CloseHandle(device_event);
    device_event = nullptr;
    log_write("sound: no output device");
}
}  // namespace

void open_audio_output() {
    device_event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = mix_rate;
    format.wBitsPerSample = 16;
    // 2 channels x 2 bytes = 4 bytes a frame, hence 176400 bytes a second.
    format.nBlockAlign = 4;
    format.nAvgBytesPerSec = mix_rate * 4;
    if (!device_event || waveOutOpen(&device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(device_event), 0,
                                     CALLBACK_EVENT) != MMSYSERR_NOERROR) {
        device = nullptr;
        run_silent();
        return;
    }
    stop_requested.store(false);
    audio_thread = CreateThread(nullptr, 0, audio_thread_body, nullptr, 0, nullptr);
    if (!audio_thread) run_silent();
}

void close_audio_output() {
    if (!device) return;
    // The order matters: the event cuts the thread's wait short, and the thread should have ended
    // before waveOutReset hands back the queued blocks. Headers still queued could not be
    // unprepared, nor the device closed.
    stop_requested.store(true);
    SetEvent(device_event);
    WaitForSingleObject(audio_thread, stop_wait_ms);
    waveOutReset(device);
    for (audio_block& block : audio_blocks) waveOutUnprepareHeader(device, &block.header, sizeof block.header);
    waveOutClose(device);
    device = nullptr;
    CloseHandle(audio_thread);
    audio_thread = nullptr;
    CloseHandle(device_event);
    device_event = nullptr;
}
