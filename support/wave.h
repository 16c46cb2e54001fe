#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tvx::support {

// What checking a wave file's bytes found.
struct WaveCheck {
    bool Usable = false;  // the data may be played
    std::string Message;  // empty, "File truncated", "File is not wave", "Wave bytes following
                          // repaired" (still usable) or "Wave format not supported"
};

// Checks the bytes of a wave file as the sound events load them: at least the 44 bytes of a
// header, "RIFF" / "WAVE" / "fmt " at their places, 0, 4, 8 or 16 bits per sample. A RIFF
// length that is not the file size minus 8 is corrected in the bytes (the file stays as it is).
WaveCheck CheckWave(std::vector<uint8_t>& bytes);

// The playable sound of wave bytes: the format and the samples of the "data" chunk.
struct WaveSound {
    int Channels = 0;
    int SampleRate = 0;
    int BitsPerSample = 0;
    size_t DataOffset = 0;  // where the samples start in the bytes
    size_t DataSize = 0;
};
// Finds the format and the samples; false when the chunks are not there (or not PCM).
bool ReadWaveSound(const std::vector<uint8_t>& bytes, WaveSound& sound);

// A wave file of 16-bit mono samples.
std::vector<uint8_t> MakeWave(const std::vector<int16_t>& samples, int sampleRate);

}  // namespace tvx::support
