// Build-time tool: synthesises the program's sounds into its Sounds folder, one short wave file
// per game event (the "Warning" event has none: it sounds the desktop's beep).
//
//   tvx-soundgen FOLDER

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/wave.h"

namespace {

constexpr int Rate = 22050;
constexpr double Pi = 3.14159265358979323846;

using Samples = std::vector<double>;

// A bell-like tone: a sine with two softer overtones, a 4 ms attack and an exponential fade.
Samples Tone(double frequency, int ms, double amplitude, double fade) {
    const int n = Rate * ms / 1000;
    Samples s(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / Rate;
        const double attack = std::min(1.0, t / 0.004);
        const double envelope = attack * std::exp(-t * fade);
        const double wave = std::sin(2 * Pi * frequency * t) +
                            0.35 * std::sin(2 * Pi * 2 * frequency * t) +
                            0.12 * std::sin(2 * Pi * 3 * frequency * t);
        s[static_cast<size_t>(i)] = amplitude * envelope * wave / 1.47;
    }
    return s;
}

// A wooden knock: a low thump with a short burst of smoothed noise on top.
Samples Knock(int ms, double pitch, double amplitude) {
    const int n = Rate * ms / 1000;
    Samples s(static_cast<size_t>(n));
    uint32_t seed = 12345;
    double smooth = 0;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / Rate;
        seed = seed * 1664525u + 1013904223u;
        const double noise = static_cast<double>(seed >> 8) / (1 << 24) * 2 - 1;
        smooth += 0.35 * (noise - smooth);  // a gentle low-pass: no hiss
        const double thump = std::sin(2 * Pi * pitch * t * (1.0 - 0.4 * t / (ms / 1000.0)));
        s[static_cast<size_t>(i)] =
            amplitude * (0.75 * thump * std::exp(-t * 45) + 0.5 * smooth * std::exp(-t * 160));
    }
    return s;
}

Samples Silence(int ms) {
    return Samples(static_cast<size_t>(Rate * ms / 1000), 0.0);
}

// One sound after the other.
Samples Then(Samples a, const Samples& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Sounds played together, from a common start.
Samples Mix(const std::vector<Samples>& parts) {
    Samples out;
    for (const Samples& part : parts) {
        if (part.size() > out.size()) out.resize(part.size(), 0.0);
        for (size_t i = 0; i < part.size(); ++i)
            out[i] += part[i];
    }
    return out;
}

// Two notes a little apart in time, the second over the first's fade.
Samples Interval(double first, double second, int gapMs, int ms, double amplitude) {
    return Mix(
        {Tone(first, ms, amplitude, 7), Then(Silence(gapMs), Tone(second, ms, amplitude, 7))});
}

std::vector<int16_t> Finish(const Samples& s) {
    // A 5 ms fade-out so that no sound ends in a click.
    std::vector<int16_t> out(s.size());
    const size_t tail = Rate / 200;
    for (size_t i = 0; i < s.size(); ++i) {
        double v = s[i];
        if (i + tail > s.size()) v *= static_cast<double>(s.size() - i) / static_cast<double>(tail);
        out[i] = static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32000));
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tvx-soundgen FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    const double C5 = 523.25, E5 = 659.25, G5 = 783.99, C6 = 1046.5, A4 = 440.0, G4 = 392.0,
                 E4 = 329.63, C4 = 261.63;
    const std::vector<std::pair<std::string, Samples>> sounds = {
        {"New Game", Interval(C5, G5, 90, 420, 0.45)},
        {"Move", Knock(90, 190, 0.8)},
        {"Capture", Then(Knock(70, 170, 0.9), Knock(110, 130, 0.9))},
        {"Castle", Then(Then(Knock(60, 210, 0.7), Silence(40)), Knock(90, 190, 0.7))},
        {"Question", Interval(G4, C5, 110, 300, 0.4)},
        {"Resign", Interval(E4, C4, 160, 500, 0.4)},
        {"Draw Offer", Interval(A4, A4, 150, 260, 0.35)},
        {"Draw", Mix({Tone(C5, 600, 0.28, 4), Tone(E5, 600, 0.22, 4), Tone(G5, 600, 0.2, 4)})},
        {"No Draw", Interval(A4, E4, 120, 300, 0.4)},
        {"Win", Mix({Tone(C5, 700, 0.3, 4), Then(Silence(90), Tone(E5, 610, 0.28, 4)),
                     Then(Silence(180), Tone(G5, 520, 0.26, 4)),
                     Then(Silence(270), Tone(C6, 430, 0.26, 4))})},
        {"Tick", Knock(25, 900, 0.35)},
        {"Time Up",
         Then(Then(Tone(880, 140, 0.4, 12), Tone(880, 140, 0.4, 12)), Tone(880, 260, 0.4, 8))},
        {"Set Clock", Tone(C6, 220, 0.35, 14)},
    };
    for (const auto& [name, samples] : sounds) {
        const std::vector<uint8_t> bytes = tvx::support::MakeWave(Finish(samples), Rate);
        std::ofstream out(folder / (name + ".wav"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "tvx-soundgen: cannot write %s\n", name.c_str());
            return 1;
        }
    }
    return 0;
}
