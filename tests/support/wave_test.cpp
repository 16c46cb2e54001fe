#include "support/wave.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/bytes.h"

namespace tvx::support {
namespace {

// A header-only wave of 16-bit samples: exactly 44 bytes.
std::vector<uint8_t> HeaderOnly() {
    return MakeWave({}, 22050);
}

TEST(Wave, ChecksAsTheSoundEventsLoadThem) {
    struct Case {
        const char* Name;
        std::vector<uint8_t> Bytes;
        bool Usable;
        const char* Message;
    };
    std::vector<uint8_t> wrongLength = MakeWave({1, 2, 3, 4}, 8000);
    WriteLittle<uint32_t>(wrongLength.data() + 4, 999);
    std::vector<uint8_t> bits24 = MakeWave({1, 2, 3}, 8000);
    WriteLittle<uint16_t>(bits24.data() + 34, 24);
    std::vector<uint8_t> notWave = MakeWave({}, 8000);
    std::memcpy(notWave.data() + 8, "AVI ", 4);
    std::vector<uint8_t> truncated = HeaderOnly();
    truncated.pop_back();
    Case cases[] = {
        {"44 bytes", HeaderOnly(), true, ""},
        {"wrong RIFF length", wrongLength, true, "Wave bytes following repaired"},
        {"24 bits", bits24, false, "Wave format not supported"},
        {"not wave", notWave, false, "File is not wave"},
        {"truncated", truncated, false, "File truncated"},
    };
    for (Case& c : cases) {
        const WaveCheck check = CheckWave(c.Bytes);
        EXPECT_EQ(check.Usable, c.Usable) << c.Name;
        EXPECT_EQ(check.Message, c.Message) << c.Name;
    }
    // The repaired length is the file size minus 8, in memory.
    EXPECT_EQ(ReadU32(cases[1].Bytes.data() + 4), cases[1].Bytes.size() - 8);
}

TEST(Wave, FindsTheSamplesBehindOtherChunks) {
    std::vector<uint8_t> bytes = MakeWave({100, -100, 200}, 11025);
    WaveSound sound;
    ASSERT_TRUE(ReadWaveSound(bytes, sound));
    EXPECT_EQ(sound.Channels, 1);
    EXPECT_EQ(sound.SampleRate, 11025);
    EXPECT_EQ(sound.BitsPerSample, 16);
    EXPECT_EQ(sound.DataOffset, 44u);
    EXPECT_EQ(sound.DataSize, 6u);
    // A "LIST" chunk of odd length before the samples is passed over, padding included.
    const std::vector<uint8_t> list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    bytes.insert(bytes.begin() + 36, list.begin(), list.end());
    ASSERT_TRUE(ReadWaveSound(bytes, sound));
    EXPECT_EQ(sound.DataOffset, 56u);
    // A chunk length running past the end does not loop or read outside.
    WriteLittle<uint32_t>(bytes.data() + 40, 0xFFFFFFF0u);
    EXPECT_FALSE(ReadWaveSound(bytes, sound));
}

}  // namespace
}  // namespace tvx::support
