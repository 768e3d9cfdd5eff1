// Writes the game's sound effects and its music loop as small WAV files:
//   brew_make_sounds <output folder>
// Every sound is synthesised here from tones, sweeps and noise, so the set can
// be remade or retuned at will. The output is deterministic (own noise source),
// so running it again over Resources/Sounds changes nothing unless this file did.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "engine/audio/Wav.h"

namespace {

constexpr int kRate = 22050;
constexpr double kTau = 2.0 * std::numbers::pi;

using Buffer = std::vector<float>;

Buffer Make(double seconds) {
    return Buffer(static_cast<std::size_t>(std::lround(seconds * kRate)), 0.0f);
}
double Seconds(std::size_t i) {
    return static_cast<double>(i) / kRate;
}

// A small linear congruential generator: the same numbers on every machine.
struct Noise {
    std::uint32_t state;
    explicit Noise(std::uint32_t seed) : state(seed) {}
    double Next() { // -1 .. 1
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / 8388608.0 - 1.0;
    }
    double Uniform(double lo, double hi) { return lo + (Next() * 0.5 + 0.5) * (hi - lo); }
};

struct LowPass {
    double a, y = 0.0;
    explicit LowPass(double cutoffHz) : a(1.0 - std::exp(-kTau * cutoffHz / kRate)) {}
    double operator()(double x) { return y += a * (x - y); }
};

// Adds a tone whose frequency may glide, starting at `start` seconds. With wrap
// set, what runs past the end continues at the start, so loops join seamlessly.
void AddTone(Buffer& b, double start, double duration, const std::function<double(double)>& freq,
             const std::function<double(double)>& envelope, const std::function<double(double)>& wave,
             double gain, bool wrap = false) {
    double phase = 0.0;
    auto begin = static_cast<std::size_t>(std::lround(start * kRate));
    auto count = static_cast<std::size_t>(std::lround(duration * kRate));
    for (std::size_t k = 0; k < count; ++k) {
        std::size_t i = begin + k;
        if (i >= b.size()) {
            if (!wrap) break;
            i %= b.size();
        }
        double t = Seconds(k);
        b[i] += static_cast<float>(gain * envelope(t) * wave(phase));
        phase += kTau * freq(t) / kRate;
    }
}

double Sine(double ph) {
    return std::sin(ph);
}
double Warm(double ph) {
    return std::sin(ph) + 0.35 * std::sin(2 * ph) + 0.12 * std::sin(3 * ph);
}
double Bell(double ph) {
    return std::sin(ph) + 0.45 * std::sin(2.01 * ph) + 0.2 * std::sin(3.02 * ph);
}
double Buzz(double ph) {
    return std::tanh(2.5 * std::sin(ph));
}
double Saw5(double ph) {
    double s = 0;
    for (int h = 1; h <= 5; ++h)
        s += std::sin(h * ph) / h;
    return s;
}

std::function<double(double)> Constant(double f) {
    return [f](double) { return f; };
}
// Exponential glide from f0 to f1 over the duration.
std::function<double(double)> Glide(double f0, double f1, double duration) {
    return [=](double t) { return f0 * std::pow(f1 / f0, std::min(t / duration, 1.0)); };
}
std::function<double(double)> Decay(double attack, double tau) {
    return [=](double t) {
        return (t < attack ? t / attack : 1.0) * std::exp(-std::max(0.0, t - attack) / tau);
    };
}
// Rises over `attack`, holds, and falls to zero over the last `release` seconds.
std::function<double(double)> Gate(double attack, double duration, double release) {
    return [=](double t) {
        double a = t < attack ? t / attack : 1.0;
        double r = t > duration - release ? std::max(0.0, (duration - t) / release) : 1.0;
        return a * r;
    };
}

void Normalize(Buffer& b, double peak) {
    float m = 0.0f;
    for (float s : b)
        m = std::max(m, std::fabs(s));
    if (m <= 0.0f) return;
    for (float& s : b)
        s = static_cast<float>(s * peak / m);
}

// A short fade at both ends keeps one-shots from clicking.
void Edges(Buffer& b, double seconds = 0.004) {
    auto n = std::min(b.size() / 2, static_cast<std::size_t>(seconds * kRate));
    for (std::size_t i = 0; i < n; ++i) {
        float g = static_cast<float>(i) / static_cast<float>(n);
        b[i] *= g;
        b[b.size() - 1 - i] *= g;
    }
}

Buffer MenuClick() {
    Buffer b = Make(0.07);
    AddTone(b, 0, 0.07, Constant(1800), Decay(0.001, 0.012), Sine, 1.0);
    Noise n(11);
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] += static_cast<float>(0.35 * n.Next() * std::exp(-Seconds(i) / 0.003));
    Normalize(b, 0.6);
    Edges(b, 0.001);
    return b;
}

Buffer Popup(double f0, double f1) {
    const double d = 0.2;
    Buffer b = Make(d);
    AddTone(b, 0, d, Glide(f0, f1, d * 0.8), Gate(0.008, d, 0.09), Warm, 1.0);
    Normalize(b, 0.55);
    Edges(b);
    return b;
}

Buffer Death() {
    const double d = 0.9;
    Buffer b = Make(d);
    auto f = [](double t) {
        return 440.0 * std::pow(2.0, -2.0 * t) * (1.0 + 0.03 * std::sin(kTau * 6.0 * t));
    };
    AddTone(b, 0, d, f, Gate(0.01, d, 0.5), Buzz, 1.0);
    LowPass lp(2200);
    for (float& s : b)
        s = static_cast<float>(lp(s));
    Normalize(b, 0.6);
    Edges(b);
    return b;
}

Buffer Confetti() {
    const double d = 0.7;
    Buffer b = Make(d);
    Noise n(23);
    for (int pop = 0; pop < 14; ++pop) {
        double at = n.Uniform(0.0, 0.5);
        double len = n.Uniform(0.005, 0.015);
        auto start = static_cast<std::size_t>(at * kRate);
        double prev = 0.0;
        for (std::size_t k = 0; k < static_cast<std::size_t>(len * 4 * kRate) && start + k < b.size(); ++k) {
            double x = n.Next();
            double high = x - prev; // crude high-pass: crackle, not hiss
            prev = x;
            b[start + k] += static_cast<float>(0.6 * high * std::exp(-Seconds(k) / len));
        }
        AddTone(b, at, 0.15, Constant(n.Uniform(2000, 4200)), Decay(0.001, 0.04), Sine, 0.25);
    }
    Normalize(b, 0.55);
    Edges(b);
    return b;
}

Buffer Bounce() {
    const double d = 0.3;
    Buffer b = Make(d);
    auto f = [](double t) {
        return 160.0 + 380.0 * (1.0 - std::exp(-t / 0.05)) + 30.0 * std::sin(kTau * 18.0 * t);
    };
    AddTone(b, 0, d, f, Decay(0.004, 0.1), Sine, 1.0);
    Normalize(b, 0.65);
    Edges(b);
    return b;
}

Buffer CollectStar() {
    const double d = 0.45;
    Buffer b = Make(d);
    AddTone(b, 0.0, d, Constant(987.77), Decay(0.002, 0.1), Bell, 0.8);
    AddTone(b, 0.08, d - 0.08, Constant(1318.51), Decay(0.002, 0.13), Bell, 1.0);
    Normalize(b, 0.55);
    Edges(b);
    return b;
}

Buffer Booster() {
    const double d = 0.8;
    Buffer b = Make(d);
    AddTone(b, 0, d, Glide(180, 1400, d), Gate(0.05, d, 0.15), Saw5, 0.7);
    Noise n(37);
    LowPass lp(400);
    for (std::size_t i = 0; i < b.size(); ++i) {
        double t = Seconds(i);
        lp.a = 1.0 - std::exp(-kTau * (400.0 + 3000.0 * t / d) / kRate); // the whoosh opens up as it rises
        b[i] += static_cast<float>(0.5 * lp(n.Next()) * Gate(0.05, d, 0.2)(t));
    }
    Normalize(b, 0.6);
    Edges(b);
    return b;
}

// Loops: rendered with wrap-around so the last sample leads straight into the first.
Buffer Stirring() {
    const double d = 1.6;
    Buffer b = Make(d);
    Noise n(41);
    Buffer raw(b.size());
    for (float& s : raw)
        s = static_cast<float>(n.Next());
    LowPass lp(500);
    // Two passes: the second starts with the filter already settled on the end
    // of the first, so there is no jump where the loop joins.
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = 0; i < b.size(); ++i)
            b[i] = static_cast<float>(lp(raw[i]));
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] *=
            static_cast<float>(0.55 + 0.45 * std::sin(kTau * 2.0 * Seconds(i) / d)); // two swirls per loop
    Normalize(b, 0.35);
    for (int bubble = 0; bubble < 7; ++bubble) {
        double at = n.Uniform(0.0, d);
        double f0 = n.Uniform(250, 400);
        AddTone(b, at, 0.06, Glide(f0, f0 * 2.2, 0.06), Gate(0.005, 0.06, 0.03), Sine, 0.25, true);
    }
    Normalize(b, 0.5);
    return b;
}

double Note(int midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

Buffer MainTrack() {
    const double beat = 0.5; // 120 beats a minute
    const double d = 8 * beat;
    Buffer b = Make(d);
    // One chord a second: C, A minor, F, G; the pad sustains it, the bass walks root and fifth.
    const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
    for (int c = 0; c < 4; ++c) {
        for (int tone : chords[c])
            AddTone(b, c * 2 * beat, 2 * beat + 0.1, Constant(Note(tone)), Gate(0.15, 2 * beat + 0.1, 0.25),
                    Sine, 0.12, true);
        int root = chords[c][0] - 24;
        AddTone(b, c * 2 * beat, beat, Constant(Note(root)), Decay(0.005, 0.25), Warm, 0.5, true);
        AddTone(b, c * 2 * beat + beat, beat, Constant(Note(root + 7)), Decay(0.005, 0.25), Warm, 0.45, true);
    }
    // A plucked pentatonic tune in eighth notes; 0 is a rest.
    const int melody[16] = {72, 76, 79, 76, 81, 79, 76, 0, 77, 76, 74, 72, 74, 79, 0, 74};
    for (int i = 0; i < 16; ++i)
        if (melody[i])
            AddTone(b, i * beat / 2, 0.6, Constant(Note(melody[i])), Decay(0.004, 0.16), Bell, 0.3, true);
    Normalize(b, 0.5);
    return b;
}

bool Write(const std::string& folder, const std::string& name, const Buffer& b) {
    auto bytes = engine::EncodeWav16(b.data(), b.size(), 1, kRate);
    std::string path = folder + "/" + name + ".wav";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("%-12s %5.2f s  %7zu bytes\n", name.c_str(), Seconds(b.size()), bytes.size());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    std::string folder = argv[1];
    struct Sound {
        const char* name;
        Buffer (*make)();
    };
    const Sound sounds[] = {
        {"MenuClick", MenuClick},
        {"PopupOpen", [] { return Popup(420, 980); }},
        {"PopupClose", [] { return Popup(980, 420); }},
        {"Death", Death},
        {"Confetti", Confetti},
        {"Bounce", Bounce},
        {"CollectStar", CollectStar},
        {"Booster", Booster},
        {"Stirring", Stirring},
        {"MainTrack", MainTrack},
    };
    bool ok = true;
    for (const Sound& s : sounds)
        ok = Write(folder, s.name, s.make()) && ok;
    return ok ? 0 : 1;
}
