/*
 * Checks, reads and builds wave files held whole in memory. CheckWave looks only at fixed header
 * places and may patch the length field in the caller's bytes. ReadWaveSound walks the chunks
 * instead, and reports the samples as an offset into those bytes, not as a copy.
 */
#include "support/wave.h"

#include <algorithm>
#include <cstring>

#include "support/bytes.h"

namespace tvx::support {

namespace {

bool TagAt(const std::vector<uint8_t>& bytes, size_t at, const char* tag) {
    return at + 4 <= bytes.size() && std::memcmp(bytes.data() + at, tag, 4) == 0;
}

}  // namespace

WaveCheck CheckWave(std::vector<uint8_t>& bytes) {
    WaveCheck check;
    // This minimum keeps every fixed offset read below inside the data.
    if (bytes.size() < 44) {
        check.Message = "File truncated";
        return check;
    }
    if (!TagAt(bytes, 0, "RIFF") || !TagAt(bytes, 8, "WAVE") || !TagAt(bytes, 12, "fmt ")) {
        check.Message = "File is not wave";
        return check;
    }
    const uint16_t bits = ReadU16(bytes.data() + 34);
    if (bits != 0 && bits != 4 && bits != 8 && bits != 16) {
        check.Message = "Wave format not supported";
        return check;
    }
    const uint64_t following = bytes.size() - 8;
    // The field counts what follows its own end, so a 100-byte file should hold 92. A mismatch is
    // mended and the file stays usable.
    if (ReadU32(bytes.data() + 4) != following) {
        WriteLittle<uint32_t>(bytes.data() + 4, static_cast<uint32_t>(following));
        check.Message = "Wave bytes following repaired";
    }
    check.Usable = true;
    return check;
}

// The fields of sound may be partly filled even when the result is false, so use them only after
// true.
bool ReadWaveSound(const std::vector<uint8_t>& bytes, WaveSound& sound) {
    if (bytes.size() < 12 || !TagAt(bytes, 0, "RIFF") || !TagAt(bytes, 8, "WAVE")) return false;
    bool format = false;
    // The chunks one after the other, each padded to an even length.
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const uint32_t size = ReadU32(bytes.data() + at + 4);
        const size_t body = at + 8;
        if (TagAt(bytes, at, "fmt ") && size >= 16 && body + 16 <= bytes.size()) {
            if (ReadU16(bytes.data() + body) != 1) return false;  // PCM only
            sound.Channels = ReadU16(bytes.data() + body + 2);
            sound.SampleRate = static_cast<int>(ReadU32(bytes.data() + body + 4));
            sound.BitsPerSample = ReadU16(bytes.data() + body + 14);
            format = true;
        } else if (TagAt(bytes, at, "data")) {
            sound.DataOffset = body;
            // A data chunk cut short is trimmed to what is there: 1000 bytes announced with 600
            // left gives 600.
            sound.DataSize = std::min<size_t>(size, bytes.size() - body);
            // The search ends at the first "data" chunk, so "fmt " has to come before it.
            return format && sound.Channels > 0 && sound.SampleRate > 0 &&
                   (sound.BitsPerSample == 8 || sound.BitsPerSample == 16);
        }
        // An odd size takes one padding byte: a 5-byte body moves on by 6.
        const size_t next = body + size + (size & 1);
        if (next <= at) break;  // a length that wraps
        at = next;
    }
    return false;
}

std::vector<uint8_t> MakeWave(const std::vector<int16_t>& samples, int sampleRate) {
    // Two bytes per sample: 3 samples give 6 data bytes, a 50-byte file and a RIFF length of 42.
    const uint32_t dataSize = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> bytes(44 + dataSize);
    uint8_t* b = bytes.data();
    std::memcpy(b, "RIFF", 4);
    WriteLittle<uint32_t>(b + 4, 36 + dataSize);
    std::memcpy(b + 8, "WAVEfmt ", 8);
    WriteLittle<uint32_t>(b + 16, 16);
    WriteLittle<uint16_t>(b + 20, 1);  // PCM
    WriteLittle<uint16_t>(b + 22, 1);  // mono
    WriteLittle<uint32_t>(b + 24, static_cast<uint32_t>(sampleRate));
    WriteLittle<uint32_t>(b + 28, static_cast<uint32_t>(sampleRate * 2));
    WriteLittle<uint16_t>(b + 32, 2);
    WriteLittle<uint16_t>(b + 34, 16);
    std::memcpy(b + 36, "data", 4);
    WriteLittle<uint32_t>(b + 40, dataSize);
    for (size_t i = 0; i < samples.size(); ++i)
        WriteLittle<uint16_t>(b + 44 + 2 * i, static_cast<uint16_t>(samples[i]));
    return bytes;
}

}  // namespace tvx::support
