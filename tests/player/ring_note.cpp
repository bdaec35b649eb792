#include "tests/player/ring_note.h"

#include "host/devices/sound_mixer.h"
#include "tests/support/shell_commands.h"
#include "tests/support/sound_files.h"

double low_note_frequency(const std::string& folder, const std::vector<i16>& frames) {
    const std::string path = folder + "/ring.wav", note_path = folder + "/note.wav";
    if (!write_wav(path, frames, mix_rate)) return 0;
    if (run_command("sox " + shell_quote(path) + " " + shell_quote(note_path) + " sinc -1000") != 0) return 0;
    const sox_stats stats = sox_stat(note_path);
    return stats.valid ? stats.rough_frequency : 0;
}
