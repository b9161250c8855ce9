// Synthesises the app's sound clips as 16-bit mono WAV files at the mixer's rate:
//   klo-make-sound-clips DIR
// Every clip is made from sines, filtered noise and envelopes with a fixed-seed generator, so
// the same program makes the same files.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "platform/audio/WavFile.h"

namespace {

// Held as a double so that the sums on seconds and hertz below stay in floating point; Write hands
// the original constant to the encoder.
constexpr double kRate = kSoundSampleRate;
constexpr double kTau = 2 * std::numbers::pi;

using Samples = std::vector<double>;

// Rounds to the nearest whole sample, so two buffers asked for the same number of seconds have the
// same size. The goal_cheering mix relies on that when it indexes four of them together.
Samples Silence(double seconds) {
    return Samples(static_cast<std::size_t>(std::lround(seconds * kRate)), 0.0);
}

double Time(std::size_t i) {
    return double(i) / kRate;
}

// xorshift32: the same numbers on every machine, unlike the standard distributions.
class Noise {
public:
    // Xorshift can't leave zero: shifting and xoring zero gives zero again. A seed of 0 is
    // therefore replaced by 1, and from a nonzero state the steps never reach zero.
    explicit Noise(std::uint32_t seed) : state(seed ? seed : 1) {}
    double Next() {  // from -1 to 1
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Dividing by 2^31 maps the 32-bit state onto 0 to 2, and the subtraction centres it. A
        // state of 3221225472, for instance, gives 1.5 - 1 = 0.5.
        return double(state) / 2147483648.0 - 1.0;
    }
    // Takes one draw from the same sequence as Next, so adding, removing or reordering calls
    // changes every later number and with it the sound of the clip.
    double Uniform(double lo, double hi) { return lo + (hi - lo) * (Next() + 1) / 2; }

private:
    std::uint32_t state;
};

// A biquad band-pass (constant peak gain) and low/high-pass, after the audio cookbook.
class Biquad {
public:
    enum class Kind { LowPass, HighPass, BandPass };
    Biquad(Kind theKind, double frequency, double theQ) : kind(theKind), q(theQ) {
        Tune(frequency);
    }
    // Recomputes only the coefficients and leaves the past samples alone, so a sweep can call it
    // before every sample without restarting the filter. The frequency is held between 20 Hz and
    // 0.45 of the sample rate, which keeps w above zero and below pi. The Q has to be positive, as
    // alpha divides by it.
    void Tune(double frequency) {
        const double w = kTau * std::clamp(frequency, 20.0, kRate * 0.45) / kRate;
        const double alpha = std::sin(w) / (2 * q);
        const double c = std::cos(w);
        double b0 = 0;
        double b1 = 0;
        double b2 = 0;
        switch (kind) {
            case Kind::LowPass:
                b0 = (1 - c) / 2, b1 = 1 - c, b2 = (1 - c) / 2;
                break;
            case Kind::HighPass:
                b0 = (1 + c) / 2, b1 = -(1 + c), b2 = (1 + c) / 2;
                break;
            case Kind::BandPass:
                b0 = alpha, b1 = 0, b2 = -alpha;
                break;
        }
        const double a0 = 1 + alpha;
        // Dividing by a0 here makes the leading feedback coefficient 1, so the per-sample step
        // needs no division.
        n0 = b0 / a0, n1 = b1 / a0, n2 = b2 / a0;
        d1 = -2 * c / a0, d2 = (1 - alpha) / a0;
    }
    // Filters one sample using the last two inputs and outputs. Calls must follow the order of the
    // signal, and separate signals need separate objects, since the history would otherwise mix
    // them.
    double operator()(double x) {
        const double y = n0 * x + n1 * x1 + n2 * x2 - d1 * y1 - d2 * y2;
        // The older value is shifted before the newer one is overwritten; swapping the assignments
        // would lose a sample of history.
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return y;
    }

private:
    Kind kind;
    double q;
    double n0 = 0, n1 = 0, n2 = 0, d1 = 0, d2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

// Rises over `attack`, holds, and falls over `release` at the end of `length`.
double Envelope(double t, double length, double attack, double release) {
    if (t < 0 || t > length) {
        return 0;
    }
    const double up = attack > 0 ? std::min(1.0, t / attack) : 1.0;
    const double down = release > 0 ? std::min(1.0, (length - t) / release) : 1.0;
    // Taking the smaller ramp also covers a length too short for both. With length 0.2 and both
    // ramps 0.15, the middle at 0.1 gives 0.67 on either side, so the shape peaks there and never
    // reaches 1.
    return std::min(up, down);
}

// Mixes by adding, so overlapping sounds sum and may exceed 1 until a later Normalise. The target
// grows with silence when the sound runs past its end, which is why callers cut to length
// afterwards. The start time must not be negative, because it becomes an unsigned index.
void AddAt(Samples& into, const Samples& what, double atSeconds, double gain = 1) {
    const auto at = static_cast<std::size_t>(std::lround(atSeconds * kRate));
    if (into.size() < at + what.size()) {
        into.resize(at + what.size(), 0.0);
    }
    for (std::size_t i = 0; i < what.size(); ++i) {
        into[at + i] += what[i] * gain;
    }
}

// Scales quiet clips up as well as loud ones down: with a largest magnitude of 2 and a peak of
// 0.5, every sample is multiplied by 0.25. A silent buffer is left as it is, which avoids dividing
// by zero.
void Normalise(Samples& s, double peak) {
    double most = 0;
    for (double v : s) {
        most = std::max(most, std::abs(v));
    }
    if (most > 0) {
        for (double& v : s) {
            v *= peak / most;
        }
    }
}

// A struck ball: a low body whose pitch drops, and the slap of the leather.
Samples Thud(double seconds, double fromHz, double toHz, double decay, double slap,
             std::uint32_t seed) {
    Samples s = Silence(seconds);
    Noise noise(seed);
    Biquad leather(Biquad::Kind::BandPass, 1800, 1.2);
    double phase = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = Time(i);
        // The pitch closes in on toHz with a time constant of 0.03 s. From 160 to 55 Hz, it has
        // reached about 94 Hz after 0.03 s.
        const double hz = toHz + (fromHz - toHz) * std::exp(-t / 0.03);
        // Phase is summed step by step because the frequency changes; computing sin(kTau * hz * t)
        // directly would bend the pitch wrongly as hz moves.
        phase += kTau * hz / kRate;
        const double body = std::sin(phase) * std::exp(-t / decay);
        const double hit = leather(noise.Next()) * std::exp(-t / 0.012) * slap;
        s[i] = body + hit * 4;
    }
    return s;
}

// The referee's pea whistle: a bright tone around 3 kHz trilled by the rattling pea.
Samples WhistleBlast(double seconds, std::uint32_t seed) {
    // The envelope is zero after `seconds`, so the extra 0.05 s is a silent tail.
    Samples s = Silence(seconds + 0.05);
    Noise noise(seed);
    Biquad breath(Biquad::Kind::BandPass, 3100, 4);
    double phase = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = Time(i);
        const double trill = std::sin(kTau * 31 * t);
        const double hz = 3050 + 140 * trill;
        phase += kTau * hz / kRate;
        const double tone =
            std::sin(phase) + 0.25 * std::sin(2 * phase) + 0.08 * std::sin(3 * phase);
        // The same trill drives pitch and loudness: at its top the tone is 3190 Hz at full level,
        // at its bottom 2910 Hz at half level.
        const double pea = 0.75 + 0.25 * trill;
        s[i] = (tone * pea + breath(noise.Next()) * 1.5) * Envelope(t, seconds, 0.015, 0.04);
    }
    return s;
}

// Many voices at once: band-limited noise whose loudness wanders like a crowd's.
Samples Crowd(double seconds, double brightness, std::uint32_t seed) {
    Samples s = Silence(seconds);
    Noise noise(seed);
    constexpr int kGroups = 6;
    std::vector<Biquad> bands;
    std::vector<double> rates;
    std::vector<double> phases;
    for (int g = 0; g < kGroups; ++g) {
        // Brightness scales the centre frequencies, so 1.6 moves the 350 to 900 Hz range up to 560
        // to 1440 Hz.
        bands.emplace_back(Biquad::Kind::BandPass, noise.Uniform(350, 900) * brightness, 1.5);
        rates.push_back(noise.Uniform(0.3, 1.7));
        phases.push_back(noise.Uniform(0, kTau));
    }
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = Time(i);
        double v = 0;
        for (int g = 0; g < kGroups; ++g) {
            // Swings between 0.2 and 1, so no group falls silent. Differing rates and starting
            // phases keep the groups from swelling together.
            const double swell = 0.6 + 0.4 * std::sin(kTau * rates[g] * t + phases[g]);
            // Each group draws its own noise sample, so the bands carry unrelated signals instead
            // of one noise filtered six ways.
            v += bands[g](noise.Next()) * swell;
        }
        s[i] = v;
    }
    return s;
}

// Voices shouting "hey": gliding tones through a vowel-like band.
Samples Shouts(double seconds, int voices, std::uint32_t seed) {
    Samples s = Silence(seconds);
    Noise noise(seed);
    for (int v = 0; v < voices; ++v) {
        const double start = noise.Uniform(0.0, 0.4);
        // The upper bound leaves at least 0.3 s of quiet at the end. As start can reach 0.4,
        // `seconds` should be above 1.6 or the bounds change places.
        const double length = noise.Uniform(0.9, seconds - start - 0.3);
        const double base = noise.Uniform(220, 420);
        const double vibrato = noise.Uniform(4.5, 6.5);
        Biquad vowel(Biquad::Kind::BandPass, noise.Uniform(700, 1100), 2);
        double phase = 0;
        for (std::size_t i = 0; i < s.size(); ++i) {
            const double t = Time(i) - start;
            if (t < 0 || t > length) {
                continue;
            }
            // The voice glides up by a quarter over the first 0.3 s, from 400 to 500 Hz for
            // example, and then holds, with a vibrato of 1.5 percent either way.
            const double hz = base * (1 + 0.25 * std::min(1.0, t / 0.3)) *
                              (1 + 0.015 * std::sin(kTau * vibrato * t));
            phase += kTau * hz / kRate;
            // A buzzy voice: a few harmonics, shaped by the vowel band.
            double tone = 0;
            for (int h = 1; h <= 6; ++h) {
                // Weighting harmonic h by 1/h gives the start of a sawtooth series, rich enough
                // for the vowel filter to have something to shape.
                tone += std::sin(h * phase) / h;
            }
            s[i] += vowel(tone) * Envelope(t, length, 0.08, 0.5);
        }
    }
    return s;
}

Samples Claps(double seconds, int count, std::uint32_t seed) {
    Samples s = Silence(seconds);
    Noise noise(seed);
    for (int c = 0; c < count; ++c) {
        // The latest start is 0.6 s before the end and a clap lasts 0.04 s, so for clips longer
        // than 0.7 s none is cut off.
        const double at = noise.Uniform(0.1, seconds - 0.6);
        Biquad snap(Biquad::Kind::BandPass, noise.Uniform(1200, 2600), 1.5);
        Samples clap = Silence(0.04);
        for (std::size_t i = 0; i < clap.size(); ++i) {
            clap[i] = snap(noise.Next()) * std::exp(-Time(i) / 0.008);
        }
        AddAt(s, clap, at, noise.Uniform(0.5, 1.0));
    }
    s.resize(static_cast<std::size_t>(std::lround(seconds * kRate)));
    return s;
}

// The ball through the net: a short rush of high noise that swells and fades.
Samples NetSwish(std::uint32_t seed) {
    Samples s = Silence(0.35);
    Noise noise(seed);
    Biquad high(Biquad::Kind::HighPass, 2500, 0.7);
    Biquad band(Biquad::Kind::BandPass, 5000, 0.8);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = Time(i);
        // Retuned before each sample, so the constructor's 5000 Hz is never heard: the centre
        // slides from 6000 Hz down to about 3900 Hz at 0.35 s.
        band.Tune(6000 - 6000 * t);
        const double hump = std::sin(std::numbers::pi * t / 0.35);
        s[i] = band(high(noise.Next())) * hump * hump;
    }
    return s;
}

using Clip = std::pair<std::string, std::function<Samples()>>;

// Pairs a file name, without its extension, with a function that builds the samples. Nothing is
// synthesised until main calls that function. Every noise source has its own seed, so changing one
// clip doesn't disturb the others.
std::vector<Clip> Clips() {
    return {
        {"button_click",
         [] {
             Samples s = Silence(0.06);
             Noise noise(11);
             Biquad band(Biquad::Kind::BandPass, 3500, 2);
             for (std::size_t i = 0; i < s.size(); ++i) {
                 const double t = Time(i);
                 // The noise dies within a few milliseconds and leaves the 1900 Hz tone, which has
                 // itself decayed to under 1 percent when the clip ends at 0.06 s.
                 s[i] = band(noise.Next()) * std::exp(-t / 0.002) * 3 +
                        std::sin(kTau * 1900 * t) * std::exp(-t / 0.012);
             }
             Normalise(s, 0.5);
             return s;
         }},
        {"camera_shutter",
         [] {
             // The curtain opening and closing, with the spring's rattle between.
             Samples s = Silence(0.28);
             Noise noise(12);
             Biquad rattle(Biquad::Kind::BandPass, 2200, 3);
             for (std::size_t i = 0; i < s.size(); ++i) {
                 const double t = Time(i);
                 const double open = std::exp(-t / 0.004);
                 // The second click starts at 0.09 s; the test is needed because the exponential
                 // would be huge before that time.
                 const double shut = t > 0.09 ? std::exp(-(t - 0.09) / 0.006) : 0.0;
                 const double whirr = Envelope(t, 0.12, 0.01, 0.04) * 0.12;
                 s[i] = rattle(noise.Next()) * (open * 2 + shut * 3 + whirr) +
                        std::sin(kTau * 900 * t) * shut * 0.4;
             }
             Normalise(s, 0.7);
             return s;
         }},
        {"ball_tick",
         [] {  // the kick
             Samples s = Thud(0.3, 160, 55, 0.07, 1.0, 21);
             Normalise(s, 0.8);
             return s;
         }},
        {"ball_field",
         [] {  // a bounce on the floor, and a smaller second one
             Samples s = Thud(0.25, 220, 90, 0.05, 0.6, 22);
             AddAt(s, Thud(0.2, 220, 95, 0.04, 0.4, 23), 0.2, 0.45);
             // The second bounce ends at 0.4 s, so this pads the clip with a short silence.
             s.resize(static_cast<std::size_t>(0.45 * kRate));
             Normalise(s, 0.7);
             return s;
         }},
        {"ball_goalkeeper",
         [] {  // a dull hit on the goalkeeper's body
             Samples s = Thud(0.4, 120, 60, 0.09, 0.3, 24);
             Biquad soft(Biquad::Kind::LowPass, 900, 0.7);
             for (double& v : s) {
                 // Runs in place and in order. The 900 Hz low-pass dulls the slap, whose band is
                 // centred on 1800 Hz.
                 v = soft(v);
             }
             Normalise(s, 0.8);
             return s;
         }},
        {"field_whoosh",
         [] {  // air sweeping past as the field grows
             Samples s = Silence(1.0);
             Noise noise(31);
             Biquad band(Biquad::Kind::BandPass, 400, 2.5);
             for (std::size_t i = 0; i < s.size(); ++i) {
                 const double t = Time(i);
                 const double hump = std::sin(std::numbers::pi * t);
                 // The sweep follows the loudness: 300 Hz at both ends, 1200 Hz at a quarter
                 // second and 2100 Hz in the middle.
                 band.Tune(300 + 1800 * hump * hump);
                 s[i] = band(noise.Next()) * hump * hump;
             }
             Normalise(s, 0.6);
             return s;
         }},
        {"goal_cheering",
         [] {  // the net's swish, then the crowd jumps up
             constexpr double kLength = 3.0;
             Samples s = NetSwish(41);
             Normalise(s, 0.5);
             Samples crowd = Crowd(kLength - 0.1, 1.6, 42);
             Samples shouts = Shouts(kLength - 0.1, 14, 43);
             Samples claps = Claps(kLength - 0.1, 40, 44);
             // The layers are brought to the same peak first, so the weights in the mix below set
             // their real balance whatever level each generator produced.
             Normalise(crowd, 1);
             Normalise(shouts, 1);
             Normalise(claps, 1);
             Samples cheer = Silence(kLength - 0.1);
             for (std::size_t i = 0; i < cheer.size(); ++i) {
                 const double t = Time(i);
                 cheer[i] = (crowd[i] * 0.5 + shouts[i] * 0.5 + claps[i] * 0.25) *
                            Envelope(t, kLength - 0.1, 0.25, 0.6);
             }
             Normalise(cheer, 0.8);
             // The cheer's 0.25 s attack ends at 0.35 s, just as the swish does. The sum is not
             // normalised again, so the clamp in Write is what bounds it.
             AddAt(s, cheer, 0.1);
             s.resize(static_cast<std::size_t>(kLength * kRate));
             return s;
         }},
        {"game_over",
         [] {  // the referee's final whistle: two short blasts and a long one
             Samples s = Silence(2.6);
             AddAt(s, WhistleBlast(0.25, 51), 0.0);
             AddAt(s, WhistleBlast(0.25, 52), 0.4);
             // The blasts start 0.4 s apart and the short ones sound for 0.25 s, leaving gaps of
             // 0.15 s.
             AddAt(s, WhistleBlast(1.4, 53), 0.8);
             s.resize(static_cast<std::size_t>(2.6 * kRate));
             Normalise(s, 0.7);
             return s;
         }},
        {"crowd_ambience",
         [] {  // a murmuring hall, made to loop without a seam
             constexpr double kLength = 6.0;
             constexpr double kFade = 0.5;
             Samples s = Crowd(kLength + kFade, 1.0, 61);
             const auto n = static_cast<std::size_t>(kLength * kRate);
             const auto fade = static_cast<std::size_t>(kFade * kRate);
             // The extra tail fades into the start: the end runs on into the beginning.
             for (std::size_t i = 0; i < fade; ++i) {
                 const double a = double(i) / double(fade);
                 // At i = 0 the result is s[n], the sample that follows s[n - 1], so the loop
                 // point is continuous. Square-root weights have squares that add up to 1, which
                 // keeps the loudness of unrelated noise steady across the fade.
                 s[i] = s[i] * std::sqrt(a) + s[n + i] * std::sqrt(1 - a);
             }
             // The tail can go only after the loop above has read it.
             s.resize(n);
             Normalise(s, 0.3);
             return s;
         }},
    };
}

bool Write(const std::filesystem::path& path, const Samples& s) {
    std::vector<std::int16_t> pcm(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Clamping comes before the cast because a value outside the 16-bit range would not
        // survive it. Full scale is 32767 both ways, so -1 becomes -32767.
        pcm[i] = static_cast<std::int16_t>(std::lround(std::clamp(s[i], -1.0, 1.0) * 32767));
    }
    const auto bytes = EncodeWav(pcm, kSoundSampleRate, 1);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ignored;
    // The error is dropped here because a directory that can't be used shows up as a failed Write
    // below.
    std::filesystem::create_directories(dir, ignored);
    for (const auto& [name, make] : Clips()) {
        const auto path = dir / (name + ".wav");
        const Samples s = make();
        if (!Write(path, s)) {
            std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
            // Stops at the first failure with status 1, against 2 for wrong usage; clips written
            // earlier stay on disk.
            return 1;
        }
        std::printf("%s: %.2f s\n", path.string().c_str(), double(s.size()) / kRate);
    }
    return 0;
}
