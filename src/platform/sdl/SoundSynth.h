#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace eng::sdl {

// The game's sound effects, made in code: mono 16-bit samples. 0 click, 2 card thrown, 3 betting opens,
// 4 bid card shown, 7 bet coins fly, 10 winning card; the other numbers get small cues of their own.
class SoundSynth {
public:
    static constexpr int kClipCount = 11;
    static constexpr int kRate = 22050;

    static std::vector<std::int16_t> clip(int n) {
        std::vector<float> s;
        switch (n) {
        case 0: // a short wooden tick
            tone(s, 0, 0.035f, 1800, 0.5f, 90);
            noise(s, 0, 0.012f, 0.25f, 300, 11);
            break;
        case 1: // a soft pop
            tone(s, 0, 0.08f, 620, 0.5f, 45);
            break;
        case 2: // a card swish with a snap at the end
            noise(s, 0, 0.16f, 0.45f, 0, 22, true);
            tone(s, 0.15f, 0.03f, 2400, 0.35f, 120);
            break;
        case 3: // two rising chimes: bets are open
            bell(s, 0, 0.35f, 659.3f, 0.45f);
            bell(s, 0.14f, 0.45f, 880.0f, 0.45f);
            break;
        case 4: // one bell: the bid card
            bell(s, 0, 0.7f, 523.3f, 0.6f);
            break;
        case 5: // a low thud
            tone(s, 0, 0.15f, 110, 0.7f, 25);
            break;
        case 6: // two falling notes
            tone(s, 0, 0.12f, 660, 0.4f, 20);
            tone(s, 0.12f, 0.18f, 440, 0.4f, 15);
            break;
        case 7: // coins clinking
            for (int i = 0; i < 4; ++i) {
                const float t = 0.055f * static_cast<float>(i);
                tone(s, t, 0.08f, 3150.0f + 220.0f * static_cast<float>(i % 2), 0.28f, 60);
                tone(s, t, 0.08f, 4870.0f, 0.16f, 70);
            }
            break;
        case 8: // a clock tick-tock
            tone(s, 0, 0.03f, 1200, 0.4f, 120);
            tone(s, 0.25f, 0.03f, 900, 0.4f, 120);
            break;
        case 9: // a dull buzz
            square(s, 0, 0.22f, 150, 0.18f);
            break;
        case 10: // a rising fanfare: the winning card
            bell(s, 0.00f, 0.30f, 523.3f, 0.35f);
            bell(s, 0.10f, 0.30f, 659.3f, 0.35f);
            bell(s, 0.20f, 0.30f, 784.0f, 0.35f);
            bell(s, 0.30f, 0.60f, 1046.5f, 0.45f);
            break;
        default:
            return {};
        }
        std::vector<std::int16_t> out(s.size());
        for (size_t i = 0; i < s.size(); ++i)
            out[i] = static_cast<std::int16_t>(std::clamp(s[i], -1.0f, 1.0f) * 30000.0f);
        return out;
    }

    // The clip as a RIFF WAVE file in memory.
    static std::string wav(const std::vector<std::int16_t>& samples) {
        std::string w;
        auto u32 = [&](std::uint32_t v) {
            for (int i = 0; i < 4; ++i)
                w.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
        };
        auto u16 = [&](std::uint16_t v) {
            w.push_back(static_cast<char>(v & 0xff));
            w.push_back(static_cast<char>(v >> 8));
        };
        const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
        w += "RIFF";
        u32(36 + bytes);
        w += "WAVEfmt ";
        u32(16);
        u16(1); // PCM
        u16(1); // mono
        u32(kRate);
        u32(kRate * 2);
        u16(2);
        u16(16);
        w += "data";
        u32(bytes);
        for (std::int16_t v : samples)
            u16(static_cast<std::uint16_t>(v));
        return w;
    }

private:
    static constexpr float kTwoPi = 6.28318530718f;

    static float& at(std::vector<float>& s, size_t i) {
        if (s.size() <= i)
            s.resize(i + 1, 0.0f);
        return s[i];
    }
    static size_t index(float seconds) { return static_cast<size_t>(seconds * static_cast<float>(kRate)); }

    // A sine with an exponential decay of `decay` per second and a 2 ms attack.
    static void tone(std::vector<float>& s, float start, float length, float hz, float gain, float decay) {
        const size_t a = index(start), n = index(length);
        for (size_t i = 0; i < n; ++i) {
            const float t = static_cast<float>(i) / kRate;
            const float env = std::min(1.0f, t / 0.002f) * std::exp(-decay * t) * fade_out(i, n);
            at(s, a + i) += gain * env * std::sin(kTwoPi * hz * t);
        }
    }
    static void square(std::vector<float>& s, float start, float length, float hz, float gain) {
        const size_t a = index(start), n = index(length);
        for (size_t i = 0; i < n; ++i) {
            const float t = static_cast<float>(i) / kRate;
            at(s, a + i) += gain * fade_out(i, n) * (std::sin(kTwoPi * hz * t) >= 0 ? 1.0f : -1.0f);
        }
    }
    // A bell: a fundamental and two inharmonic partials, each fading at its own rate.
    static void bell(std::vector<float>& s, float start, float length, float hz, float gain) {
        tone(s, start, length, hz, gain, 6);
        tone(s, start, length, hz * 2.76f, gain * 0.35f, 11);
        tone(s, start, length, hz * 5.4f, gain * 0.12f, 18);
    }
    // Repeatable noise; `swell` rises then falls (a swish), else decays at `decay`; `smooth` > 0 low-passes it.
    static void noise(std::vector<float>& s, float start, float length, float gain, float decay, int smooth,
                      bool swell = false) {
        const size_t a = index(start), n = index(length);
        std::uint32_t x = 0x9e3779b9u;
        float lp = 0;
        const float k = smooth > 0 ? 1.0f / static_cast<float>(smooth) * 4 : 1.0f;
        for (size_t i = 0; i < n; ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            const float white = static_cast<float>(x & 0xffff) / 32768.0f - 1.0f;
            lp += (white - lp) * std::min(1.0f, k);
            const float t = static_cast<float>(i) / kRate;
            const float u = static_cast<float>(i) / static_cast<float>(n);
            const float env = swell ? std::sin(u * kTwoPi / 2) : std::exp(-decay * t);
            at(s, a + i) += gain * env * lp * fade_out(i, n);
        }
    }
    static float fade_out(size_t i, size_t n) {
        const size_t tail = std::min<size_t>(n, 88);
        return i + tail < n ? 1.0f : static_cast<float>(n - i) / static_cast<float>(tail);
    }
};

} // namespace eng::sdl
