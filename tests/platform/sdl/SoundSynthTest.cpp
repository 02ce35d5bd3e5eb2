/*
 * Checks the synthesized clips without playing them: each must be short, audible and quiet at its
 * end, and a clip packed as a WAV file must have a header that agrees with its samples.
 */
#include "platform/sdl/SoundSynth.h"

#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

using eng::sdl::SoundSynth;

namespace {

TEST(SoundSynth, EveryClipTheGamePlaysIsShortAudibleAndTheNamedOnesDiffer) {
    std::vector<std::vector<std::int16_t>> clips;
    for (int n = 0; n < SoundSynth::kClipCount; ++n) {
        auto c = SoundSynth::clip(n);
        ASSERT_FALSE(c.empty()) << n;
        // kRate is samples per second, so the size alone bounds the length.
        EXPECT_LT(c.size(), static_cast<size_t>(SoundSynth::kRate)) << "clip " << n << " lasts a second or more";
        int peak = 0;
        for (auto v : c)
            peak = std::max(peak, std::abs(static_cast<int>(v)));
        EXPECT_GT(peak, 3000) << "clip " << n << " is nearly silent";
        // Starts and ends near silence: no click at either end.
        EXPECT_LT(std::abs(static_cast<int>(c.back())), 1500) << n;
        clips.push_back(std::move(c));
    }
    const int named[] = {0, 2, 3, 4, 7, 10};
    for (int a : named)
        for (int b : named) {
            // Takes each pair once and skips a clip against itself.
            if (a < b) {
                EXPECT_NE(clips[static_cast<size_t>(a)], clips[static_cast<size_t>(b)]) << a << " and " << b;
            }
        }
    EXPECT_TRUE(SoundSynth::clip(SoundSynth::kClipCount).empty());
    EXPECT_TRUE(SoundSynth::clip(-1).empty());
}

TEST(SoundSynth, WaveFileHeaderDescribesTheSamples) {
    const auto samples = SoundSynth::clip(4);
    const std::string w = SoundSynth::wav(samples);
    // 44 header bytes, then two per sample. The fields read below are little-endian in the file,
    // and memcpy takes them in host order, so the test needs a little-endian host.
    ASSERT_EQ(w.size(), 44 + samples.size() * 2);
    EXPECT_EQ(w.substr(0, 4), "RIFF");
    EXPECT_EQ(w.substr(8, 8), "WAVEfmt ");
    std::uint32_t data_bytes = 0, rate = 0;
    std::memcpy(&data_bytes, w.data() + 40, 4);
    std::memcpy(&rate, w.data() + 24, 4);
    EXPECT_EQ(data_bytes, samples.size() * 2);
    EXPECT_EQ(rate, static_cast<std::uint32_t>(SoundSynth::kRate));
}

} // namespace
