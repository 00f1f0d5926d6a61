/*
 * Synthesises a fixed set of named sound effects and a looping music track as 16-bit mono clips,
 * entirely from code. A recipe creates a float buffer, adds tones, chimes and filtered noise into
 * it, may filter the mix in place, then has it normalised and converted to integers. A table maps
 * names to recipes, and both the single-sound and build-everything entry points go through it. The
 * sine table is shared by all callers, while the cancel flag pointer belongs to one thread and has
 * to be set there before synthesis begins. Cancelling makes the remaining tones return early, so a
 * clip still comes back but may be partly or wholly silent.
 */
#include "art/SoundLibrary.h"

#include <optional>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace art {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr float kPeak = 0.8f;  // normalised peak, as a fraction of full scale

// Sine by table lookup with linear interpolation: the music alone needs tens of millions of
// oscillator samples, and std::sin for each would dominate start-up.
class SineTable {
  public:
    static constexpr int kSize = 4096;
    SineTable() {
        // The loop runs to kSize inclusive: the extra last entry repeats the start of the cycle,
        // so interpolation can read t_[i + 1] without wrapping.
        for (int i = 0; i <= kSize; ++i)
            t_[i] = static_cast<float>(std::sin(kTwoPi * static_cast<double>(i) / kSize));
    }
    // Subtracting the floor wraps any phase into one cycle, negative ones included: -0.25 becomes
    // 0.75.
    float operator()(double cycles) const { return unit(cycles - std::floor(cycles)); }
    // For a phase already in [0, 1).
    float unit(double p) const {
        const double x = p * kSize;
        // Rounding can turn a phase just below a whole cycle into exactly 1.0. The cap then gives
        // i = 4095 and f = 1, which reads the last entry instead of running past the table.
        const int i = std::min(static_cast<int>(x), kSize - 1);
        const float f = static_cast<float>(x - i);
        return t_[i] + (t_[i + 1] - t_[i]) * f;
    }

  private:
    float t_[kSize + 1];
};

// Borrowed pointer, separate for each thread; null means synthesis can't be cancelled. Relaxed
// loads are enough because no other data is published through the flag.
thread_local const std::atomic<bool>* tCancel = nullptr;
bool cancelled() { return tCancel && tCancel->load(std::memory_order_relaxed); }

const SineTable& sine() {
    // Built on first use; the language guarantees that concurrent first calls construct it once.
    static const SineTable table;
    return table;
}

enum class Wave { Sine, Triangle, Square, Saw };

// Band-limiting correction for the discontinuities of square and saw waves.
double polyBlep(double t, double dt) {
    // t is the phase and dt the phase step per sample, so only the sample on either side of the
    // wrap is changed. With dt = 0.01, t = 0.005 gives -0.25 and t = 0.995 gives 0.25, which
    // rounds off the jump.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// Expects phase in [0, 1). dt is the phase advance per sample and matters only to the square and
// saw.
float oscillator(Wave w, double phase, double dt) {
    switch (w) {
        case Wave::Sine:
            return sine().unit(phase);
        case Wave::Triangle:
            // Starts at -1, reaches 1 at half a cycle and falls back, so unlike the sine it
            // doesn't begin at zero. It has no jumps and needs no correction.
            return static_cast<float>(1.0 - 4.0 * std::fabs(phase - 0.5));
        case Wave::Square: {
            double v = phase < 0.5 ? 1.0 : -1.0;
            // The upward jump at phase 0 adds the correction. The downward one at 0.5 subtracts
            // it, with the phase moved half a cycle so that the edge lands on the wrap.
            v += polyBlep(phase, dt);
            v -= polyBlep(std::fmod(phase + 0.5, 1.0), dt);
            return static_cast<float>(v);
        }
        case Wave::Saw:
            // The saw drops at the wrap, hence the minus sign: at phase 0 the value is -1 + 1 = 0,
            // the middle of the jump.
            return static_cast<float>(2.0 * phase - 1.0 - polyBlep(phase, dt));
    }
    return 0;
}

// Attack (linear), decay (exponential towards sustain) while the gate is held, then a smooth
// release to silence.
struct Env {
    // Times are in seconds and sustain is a level from 0 to 1. Decay is a time constant, not a
    // duration: after that long, about 37% of the drop to sustain is still left.
    double attack = 0.005, decay = 0.1, sustain = 0.0, release = 0.05;

    // The decay starts from 1 at t = attack, so the two parts join without a step. A zero attack
    // skips the division, and the floor on decay avoids dividing by zero.
    double held(double t) const {
        if (t < attack) return t / attack;
        return sustain + (1.0 - sustain) * std::exp(-(t - attack) / std::max(decay, 1e-4));
    }
    // The release starts from whatever level the gate ended on, even in mid-attack: attack 0.01
    // with gate 0.005 releases from 0.5. Halfway through the release a quarter of that level
    // remains. A zero release returns before the division.
    double at(double t, double gate) const {
        if (t < 0) return 0;
        if (t < gate) return held(t);
        const double r = t - gate;
        if (r >= release) return 0;
        const double k = 1.0 - r / release;
        return held(gate) * k * k;
    }
};

// One note for Synth::tone(). It sounds for gate plus env.release seconds, and its gain is
// relative to the other voices in the clip, since finish() rescales the sum.
struct Voice {
    Wave wave = Wave::Sine;
    double freq = 440;
    double freqEnd = 0;  // > 0: exponential sweep from freq to freqEnd
    double sweepTime = 0.1;
    Env env;
    double gate = 0.1;  // seconds held before the release
    double gain = 1;
    double vibratoHz = 0, vibratoDepth = 0;  // depth as a fraction of the frequency
};

// Note 69 is 440 Hz and 12 notes make an octave, so 81 gives 880 Hz and 57 gives 220 Hz.
double midiHz(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

// xorshift32: deterministic noise, the same on every host.
class Noise {
  public:
    // Xorshift never leaves a zero state, so a zero seed is replaced by 1.
    explicit Noise(std::uint32_t seed) : s_(seed ? seed : 1u) {}
    float next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        // Maps the 32-bit state to roughly -1..1; a state of 2147483648 gives 0.
        return static_cast<float>(static_cast<double>(s_) / 2147483648.0 - 1.0);
    }

  private:
    std::uint32_t s_;
};

// Coefficient a for the one-pole low-pass y += a * (x - y) with its cutoff at hz. 6000 Hz at a
// rate of 48000 gives about 0.54; higher cutoffs move it towards 1, which lets more through.
double onePoleCoef(double hz, int sr) {
    return 1.0 - std::exp(-kTwoPi * hz / sr);
}

// A mono mixing buffer that voices are summed into. Sums may exceed 1 here, because levels are
// only brought into range in finish().
class Synth {
  public:
    Synth(int sr, double seconds, bool loop)
        : sr_(sr), loop_(loop), buf_(static_cast<std::size_t>(std::ceil(seconds * sr)), 0.0f) {}

    int rate() const { return sr_; }
    std::vector<float>& data() { return buf_; }

    // Adds sample `idx` (may be past the end: a looping buffer wraps it to the start).
    bool add(long idx, float v) {
        const long n = static_cast<long>(buf_.size());
        // A sample before the start is dropped but still reports true, so the caller carries on
        // into the audible part. False means that a one-shot buffer has ended and the caller can
        // stop.
        if (idx < 0) return true;
        if (idx >= n) {
            if (!loop_) return false;
            idx %= n;
        }
        buf_[static_cast<std::size_t>(idx)] += v;
        return true;
    }

    void tone(double start, const Voice& v) {
        // Checked once per voice, so a voice already under way runs to its end after a cancel.
        if (cancelled()) return;
        const long i0 = std::lround(start * sr_);
        const long gateN = std::lround(v.gate * sr_);
        const long n = gateN + static_cast<long>(std::ceil(v.env.release * sr_));
        // At least one attack sample keeps the division below valid. An attack of 0.005 s at 48000
        // Hz is 240 samples, so sample 120 has a level of 0.5.
        const long attackN = std::max(1L, std::lround(v.env.attack * sr_));
        // The envelope is stepped per sample (exp only once), as the music runs it millions of
        // times: linear attack, exponential decay to the sustain level, squared release.
        const double decayStep = std::exp(-1.0 / (std::max(v.env.decay, 1e-4) * sr_));
        double decayLeft = 1.0;
        double releaseFrom = 0;
        double phase = 0;
        const double ratio = v.freqEnd > 0 ? v.freqEnd / v.freq : 1.0;
        const double sweepN = std::max(1.0, v.sweepTime * sr_);
        // Multiplying by a constant step makes the sweep even in pitch: 1900 to 1200 Hz passes
        // about 1510 Hz halfway, not 1550.
        const double sweepStep = std::pow(ratio, 1.0 / sweepN);
        double f = v.freq;
        const SineTable& table = sine();
        for (long k = 0; k < n; ++k) {
            double env;
            if (k < gateN) {
                if (k < attackN) {
                    env = static_cast<double>(k) / static_cast<double>(attackN);
                } else {
                    env = v.env.sustain + (1.0 - v.env.sustain) * decayLeft;
                    decayLeft *= decayStep;
                }
                // Remembers the last held level so that the release continues from it without a
                // click.
                releaseFrom = env;
            } else {
                const double r =
                    1.0 - static_cast<double>(k - gateN) / static_cast<double>(n - gateN);
                env = releaseFrom * r * r;
            }
            // Vibrato is applied to this per-sample copy, so it never builds up in the swept
            // frequency f.
            double fk = f;
            if (v.freqEnd > 0 && static_cast<double>(k) < sweepN) f *= sweepStep;
            if (v.vibratoDepth > 0)
                fk *= 1.0 + v.vibratoDepth * sine()(v.vibratoHz * static_cast<double>(k) / sr_);
            const double dt = fk / sr_;
            const float osc =
                v.wave == Wave::Sine ? table.unit(phase) : oscillator(v.wave, phase, dt);
            const float s = osc * static_cast<float>(env * v.gain);
            if (!add(i0 + k, s)) break;
            // Phase is accumulated rather than computed from time, which keeps the wave continuous
            // while the frequency changes. One subtraction is enough to wrap it as long as the
            // frequency stays below the sample rate.
            phase += dt;
            if (phase >= 1.0) phase -= 1.0;
        }
    }

    // A struck chime: harmonic partials, the higher ones dying away faster.
    void bell(double start, double freq, double length, double gain) {
        // Columns are frequency ratio, gain and length factor. The longest partial holds for 0.6
        // and releases for 0.5 of the length, so a bell sounds for 1.1 times the length passed in.
        static const double kPartials[][3] = {
            {1.0, 1.0, 1.0}, {2.0, 0.45, 0.55}, {3.0, 0.2, 0.35}, {4.2, 0.08, 0.2}};
        for (const auto& p : kPartials) {
            Voice v;
            v.freq = freq * p[0];
            v.env = {0.003, length * p[2] * 0.35, 0.0, length * p[2] * 0.5};
            v.gate = length * p[2] * 0.6;
            v.gain = gain * p[1];
            tone(start, v);
        }
    }

    // Noise burst through a low-pass (and optional high-pass) filter.
    void noise(double start, const Env& env, double gate, double gain, double lowHz, double highHz,
               std::uint32_t seed) {
        // A fixed seed repeats the same burst in every build; recipes pass different seeds to make
        // bursts differ.
        Noise src(seed);
        const long i0 = std::lround(start * sr_);
        const long n = static_cast<long>(std::ceil((gate + env.release) * sr_));
        const double a = onePoleCoef(lowHz, sr_);
        const double b = highHz > 0 ? onePoleCoef(highHz, sr_) : 0.0;
        double lp = 0, lp2 = 0, hpState = 0;
        for (long k = 0; k < n; ++k) {
            const double t = static_cast<double>(k) / sr_;
            // Two one-pole low-passes in series cut the highs more steeply than one.
            lp += a * (src.next() - lp);
            lp2 += a * (lp - lp2);
            double y = lp2;
            // The high-pass subtracts a slowly following copy of the signal. A highHz of 0 leaves
            // b at 0 and skips it.
            if (b > 0) {
                hpState += b * (y - hpState);
                y -= hpState;
            }
            if (!add(i0 + k, static_cast<float>(y * env.at(t, gate) * gain))) break;
        }
    }

  private:
    int sr_;
    bool loop_;
    std::vector<float> buf_;
};

// Turns the mix into a clip. Loops skip the fade, which would put a dip at the seam.
Clip finish(std::string name, Synth& s, bool loop) {
    std::vector<float>& b = s.data();
    if (!loop) {
        // A few milliseconds of fade at both ends, so a one-shot never starts or stops on a step.
        const std::size_t fade =
            std::min<std::size_t>(b.size() / 4, static_cast<std::size_t>(s.rate() / 250));
        // At 48000 Hz the fade is 192 samples, or 4 ms, capped at a quarter of a very short
        // buffer. The gain starts at 0, so the first and last samples are exactly silent.
        for (std::size_t i = 0; i < fade; ++i) {
            const float g = static_cast<float>(i) / static_cast<float>(fade);
            b[i] *= g;
            b[b.size() - 1 - i] *= g;
        }
    }
    float peak = 0;
    for (float v : b) peak = std::max(peak, std::fabs(v));
    // Scaling to the peak means only the balance between voices matters, not their absolute gain.
    // A silent buffer gets scale 0 instead of a division by zero.
    const float scale = peak > 0 ? kPeak / peak : 0.0f;
    Clip c;
    c.name = std::move(name);
    c.sampleRate = s.rate();
    c.samples.reserve(b.size());
    // The loudest sample lands on about 26214, which is 0.8 of 32767. The clamp keeps the
    // conversion within 16 bits.
    for (float v : b)
        c.samples.push_back(
            static_cast<std::int16_t>(std::lround(std::clamp(v * scale, -1.0f, 1.0f) * 32767.0f)));
    return c;
}

// ---------------------------------------------------------------------------------------------

Clip makeClick(int sr) {
    Synth s(sr, 0.06, false);
    Voice v;
    v.freq = 1900;
    v.freqEnd = 1200;
    v.sweepTime = 0.02;
    v.env = {0.0008, 0.012, 0.0, 0.02};
    // The gate is shorter than the sweep, but the release extends the tone to 0.032 s, so the
    // pitch still reaches freqEnd.
    v.gate = 0.012;
    s.tone(0.002, v);
    s.noise(0.002, {0.0005, 0.003, 0.0, 0.004}, 0.003, 0.6, 9000, 2500, 11);
    return finish("click", s, false);
}

Clip makePop(int sr) {
    Synth s(sr, 0.2, false);
    Voice v;
    v.freq = 260;
    v.freqEnd = 980;
    v.sweepTime = 0.05;
    v.env = {0.002, 0.05, 0.0, 0.08};
    v.gate = 0.06;
    s.tone(0.004, v);
    // Reuses the voice, so envelope, gate and sweep time carry over; the triangle follows the same
    // sweep an octave higher.
    v.wave = Wave::Triangle;
    v.freq = 520;
    v.freqEnd = 1960;
    v.gain = 0.25;
    s.tone(0.004, v);
    s.noise(0.004, {0.001, 0.015, 0.0, 0.02}, 0.012, 0.5, 3000, 300, 23);
    return finish("pop", s, false);
}

Clip makeMerge(int sr) {
    Synth s(sr, 0.75, false);
    s.bell(0.005, midiHz(76), 0.45, 0.6);  // E5
    // This bell would end at 0.78 s, past the 0.75 s buffer. add() stops it there, when its
    // release is almost silent, and finish() fades the cut.
    s.bell(0.12, midiHz(83), 0.6, 0.7);    // B5, a fifth up
    s.bell(0.12, midiHz(88), 0.4, 0.18);   // E6 shimmer on top
    return finish("merge", s, false);
}

Clip makeUnlock(int sr) {
    Synth s(sr, 1.1, false);
    const double notes[] = {72, 76, 79, 84, 88};  // C major arpeggio up two octaves
    for (int i = 0; i < 5; ++i) s.bell(0.005 + 0.08 * i, midiHz(notes[i]), 0.55, 0.55);
    s.bell(0.42, midiHz(91), 0.6, 0.3);
    // Sparkles: short very high blips scattered over the tail.
    Noise pick(97);
    for (int i = 0; i < 14; ++i) {
        Voice v;
        // Maps the noise value to 3000..5500 Hz. Each blip takes two values from the generator,
        // pitch then timing, so adding or reordering draws changes the whole pattern.
        v.freq = 3000 + 2500 * (0.5 + 0.5 * pick.next());
        v.env = {0.001, 0.03, 0.0, 0.03};
        v.gate = 0.02;
        v.gain = 0.12;
        s.tone(0.2 + 0.05 * i + 0.02 * pick.next(), v);
    }
    return finish("unlock", s, false);
}

Clip makeCoin(int sr) {
    Synth s(sr, 0.32, false);
    Voice v;
    v.wave = Wave::Square;
    v.freq = midiHz(83);  // B5
    v.env = {0.002, 0.2, 0.6, 0.01};
    v.gate = 0.065;
    v.gain = 0.5;
    s.tone(0.002, v);
    // Starts at 0.07 s, just before the first note's release ends at 0.077 s, so there is no gap
    // between them.
    v.freq = midiHz(88);  // E6
    v.env = {0.002, 0.08, 0.0, 0.12};
    v.gate = 0.12;
    s.tone(0.07, v);
    // Soften the square's edge a little.
    std::vector<float>& b = s.data();
    const double a = onePoleCoef(6000, sr);
    double lp = 0;
    for (float& x : b) {
        // Filters everything mixed so far, in place; a voice added after this loop would keep its
        // full brightness.
        lp += a * (x - lp);
        x = static_cast<float>(lp);
    }
    return finish("coin", s, false);
}

Clip makeLevelUp(int sr) {
    Synth s(sr, 1.25, false);
    // Brass-like: saw and square, vibrato, then low-passed as a whole.
    auto horn = [&](double start, double note, double gate, double gain) {
        Voice v;
        v.wave = Wave::Saw;
        v.freq = midiHz(note);
        v.env = {0.02, 0.15, 0.7, 0.18};
        v.gate = gate;
        v.gain = gain;
        v.vibratoHz = 5.5;
        v.vibratoDepth = 0.004;
        s.tone(start, v);
        v.wave = Wave::Square;
        // The 0.3% detune makes the square beat slowly against the saw, about 2.4 times a second
        // on note 79.
        v.freq = midiHz(note) * 1.003;
        v.gain = gain * 0.35;
        s.tone(start, v);
    };
    horn(0.00, 67, 0.1, 0.5);    // G4
    horn(0.12, 72, 0.1, 0.5);    // C5
    horn(0.24, 76, 0.1, 0.5);    // E5
    horn(0.36, 79, 0.66, 0.55);  // G5, held with the chord
    horn(0.36, 72, 0.66, 0.35);
    horn(0.36, 76, 0.66, 0.35);
    horn(0.36, 60, 0.66, 0.3);
    std::vector<float>& b = s.data();
    const double a = onePoleCoef(2600, sr);
    double lp = 0, lp2 = 0;
    for (float& x : b) {
        lp += a * (x - lp);
        lp2 += a * (lp - lp2);
        x = static_cast<float>(lp2);
    }
    // Added after the low-pass so that the bell and the noise keep their highs.
    s.bell(0.36, midiHz(91), 0.7, 0.25);
    s.noise(0.36, {0.01, 0.2, 0.0, 0.3}, 0.2, 0.08, 9000, 5000, 5);
    return finish("levelup", s, false);
}

Clip makeError(int sr) {
    Synth s(sr, 0.36, false);
    for (int i = 0; i < 2; ++i) {
        Voice v;
        v.wave = Wave::Square;
        v.freq = 110;
        v.env = {0.004, 0.3, 0.8, 0.03};
        v.gate = 0.11;
        v.gain = 0.5;
        // Each buzz lasts 0.14 s and they start 0.16 s apart, which leaves a 0.02 s gap between
        // them.
        s.tone(0.01 + 0.16 * i, v);
        v.freq = 104;
        v.wave = Wave::Saw;
        v.gain = 0.35;
        s.tone(0.01 + 0.16 * i, v);
    }
    std::vector<float>& b = s.data();
    const double a = onePoleCoef(1100, sr);
    double lp = 0;
    for (float& x : b) {
        lp += a * (x - lp);
        x = static_cast<float>(lp);
    }
    return finish("error", s, false);
}

Clip makeDrop(int sr) {
    Synth s(sr, 0.3, false);
    Voice thud;
    thud.freq = 170;
    thud.freqEnd = 55;
    thud.sweepTime = 0.09;
    thud.env = {0.002, 0.07, 0.0, 0.12};
    thud.gate = 0.08;
    s.tone(0.003, thud);
    // Hollow wooden knock on top of the thud.
    for (const double f : {420.0, 655.0}) {
        Voice k;
        k.wave = Wave::Triangle;
        k.freq = f;
        k.env = {0.001, 0.025, 0.0, 0.03};
        k.gate = 0.02;
        k.gain = 0.3;
        s.tone(0.003, k);
    }
    s.noise(0.003, {0.001, 0.02, 0.0, 0.03}, 0.02, 0.9, 900, 0, 31);
    return finish("drop", s, false);
}

Clip makeWhoosh(int sr) {
    Synth s(sr, 0.42, false);
    // Noise through a resonant band-pass whose centre sweeps up and back down.
    std::vector<float>& b = s.data();
    Noise src(77);
    double low = 0, band = 0, lp1 = 0, lp2 = 0;
    const double smooth = onePoleCoef(2500, sr);
    const double n = static_cast<double>(b.size());
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / n;
        // The centre runs from 280 Hz up to 1780 Hz and back. The exponent 0.7 brings the top
        // forward to about 37% of the clip.
        const double centre = 280.0 + 1500.0 * std::sin(std::numbers::pi * std::pow(t, 0.7));
        const double f = 2.0 * std::sin(std::numbers::pi * centre / sr);
        // Damping of the band-pass: a smaller value makes it narrower and more resonant.
        const double q = 0.35;
        const double x = src.next();
        // The order matters: low uses the previous band, high uses the new low, and band then uses
        // the new high.
        low += f * band;
        const double high = x - low - q * band;
        band += f * high;
        // Two gentle low-passes take the hiss off the top.
        lp1 += smooth * (band - lp1);
        lp2 += smooth * (lp1 - lp2);
        const double env = std::sin(std::numbers::pi * t) * std::sin(std::numbers::pi * t);
        b[i] = static_cast<float>(lp2 * env);
    }
    return finish("whoosh", s, false);
}

Clip makeReward(int sr) {
    Synth s(sr, 1.1, false);
    Voice pop;
    pop.freq = 300;
    pop.freqEnd = 900;
    pop.sweepTime = 0.05;
    pop.env = {0.002, 0.05, 0.0, 0.06};
    pop.gate = 0.05;
    pop.gain = 0.6;
    s.tone(0.004, pop);
    const double notes[] = {79, 83, 86, 91, 86, 91, 95};  // G5 B5 D6 G6, then sparkle up
    for (int i = 0; i < 7; ++i) s.bell(0.06 + 0.07 * i, midiHz(notes[i]), 0.5, i < 4 ? 0.5 : 0.3);
    for (const double n : {67.0, 71.0, 74.0}) {
        Voice pad;
        pad.wave = Wave::Triangle;
        pad.freq = midiHz(n);
        pad.env = {0.05, 0.3, 0.5, 0.35};
        pad.gate = 0.55;
        pad.gain = 0.2;
        s.tone(0.1, pad);
    }
    return finish("reward", s, false);
}

// A crate being shaken before it reveals its kite: wooden knocks that come faster and climb.
Clip makeShuffle(int sr) {
    Synth s(sr, 0.95, false);
    double t = 0.004;
    for (int i = 0; i < 12; ++i) {
        // Each knock is 4.5% higher than the last, from 360 Hz to about 584 Hz on the twelfth.
        const double f = 360.0 * std::pow(1.045, i);
        for (const double partial : {1.0, 1.56}) {
            Voice k;
            k.wave = Wave::Triangle;
            k.freq = f * partial;
            k.env = {0.001, 0.022, 0.0, 0.03};
            k.gate = 0.02;
            k.gain = partial == 1.0 ? 0.45 : 0.2;
            s.tone(t, k);
        }
        s.noise(t, {0.001, 0.012, 0.0, 0.02}, 0.012, 0.35, 2400, 500, 41u + i);
        // Gaps shrink from 0.1 s to 0.05 s, so the last knock starts at about 0.83 s and dies away
        // inside the buffer.
        t += 0.1 - 0.005 * i;
    }
    return finish("shuffle", s, false);
}

// The kite a gift crate gave: a bright major triad struck together, then a high answer.
Clip makePrize(int sr) {
    Synth s(sr, 1.0, false);
    for (const double n : {79.0, 83.0, 86.0}) s.bell(0.005, midiHz(n), 0.55, 0.45);  // G major
    s.bell(0.22, midiHz(91), 0.6, 0.5);                                             // G6
    Voice glide;
    glide.freq = midiHz(67);
    glide.freqEnd = midiHz(79);
    glide.sweepTime = 0.18;
    glide.env = {0.01, 0.2, 0.3, 0.25};
    glide.gate = 0.3;
    glide.gain = 0.25;
    s.tone(0.005, glide);
    return finish("prize", s, false);
}

// A kite bought: a quick coin pair and a register's bell on top.
Clip makePurchase(int sr) {
    Synth s(sr, 0.7, false);
    for (int i = 0; i < 2; ++i) {
        Voice c;
        c.wave = Wave::Square;
        c.freq = midiHz(i == 0 ? 86 : 91);  // D6, G6
        c.env = {0.001, 0.05, 0.0, 0.06};
        c.gate = 0.05;
        c.gain = 0.3;
        s.tone(0.004 + 0.06 * i, c);
    }
    std::vector<float>& b = s.data();
    // Runs before the bell and noise are added, so only the square pair is softened.
    const double a = onePoleCoef(5000, sr);
    double lp = 0;
    for (float& x : b) {
        lp += a * (x - lp);
        x = static_cast<float>(lp);
    }
    s.bell(0.13, midiHz(96), 0.5, 0.55);  // C7
    s.noise(0.004, {0.001, 0.01, 0.0, 0.02}, 0.01, 0.2, 8000, 3000, 53);
    return finish("purchase", s, false);
}

// Level points reaching the badge: a soft rising blip.
Clip makePoints(int sr) {
    Synth s(sr, 0.22, false);
    Voice v;
    v.freq = midiHz(81);
    v.freqEnd = midiHz(88);
    v.sweepTime = 0.06;
    v.env = {0.003, 0.06, 0.0, 0.1};
    v.gate = 0.07;
    v.gain = 0.6;
    s.tone(0.003, v);
    v.wave = Wave::Triangle;
    v.freq = midiHz(93);
    // Must be reset, or this tone would sweep from note 93 towards the freqEnd left over from the
    // first one.
    v.freqEnd = 0;
    v.gain = 0.15;
    s.tone(0.04, v);
    return finish("points", s, false);
}

// A calm loop: 8 bars at 120 bpm (16 s) over C - Am - F - G, soft pads, sine bass and a
// pentatonic melody with echoes. Everything is written into a circular buffer (notes and
// echoes that run past the end continue at the start), so the end flows into the start.
constexpr double kMusicBeat = 0.5;
// Also reported by deferredSoundLength(), so it has to match the 8 * bar that makeMusic() gives
// its buffers.
constexpr double kMusicSeconds = 8 * 4 * kMusicBeat;  // eight bars of four beats

Clip makeMusic(int sr) {
    const double beat = kMusicBeat;
    const double bar = 4 * beat;
    Synth s(sr, 8 * bar, true);
    // MIDI notes, one row per bar, voiced close together so the pads move little. The seventh bar
    // is D minor over root 38, where the third has F.
    const double chords[8][3] = {{60, 64, 67}, {57, 60, 64}, {57, 60, 65}, {55, 59, 62},
                                 {60, 64, 67}, {57, 60, 64}, {57, 62, 65}, {55, 59, 62}};
    const double roots[8] = {48, 45, 41, 43, 48, 45, 38, 43};
    for (int b = 0; b < 8; ++b) {
        const double t0 = b * bar;
        for (const double n : chords[b]) {
            // Two sines 0.6% apart beat gently: about 1.6 times a second on note 60.
            for (const double detune : {-0.003, 0.003}) {
                Voice v;
                v.freq = midiHz(n) * (1.0 + detune);
                v.env = {0.45, 1.2, 0.7, 1.1};
                // Held for 1.9 s and released over 1.1 s, a pad overlaps the next bar by a second.
                // The last bar's tail wraps into the first.
                v.gate = bar - 0.1;
                v.gain = 0.06;
                s.tone(t0, v);
            }
            Voice tri;
            tri.wave = Wave::Triangle;
            tri.freq = midiHz(n - 12);
            tri.env = {0.5, 1.2, 0.6, 1.0};
            tri.gate = bar - 0.1;
            tri.gain = 0.035;
            s.tone(t0, tri);
        }
        for (int half = 0; half < 2; ++half) {
            Voice bass;
            bass.freq = midiHz(roots[b]);
            bass.env = {0.02, 0.5, 0.5, 0.25};
            // A gate of 0.75 s plus the 0.25 s release fills exactly half a bar, so each bass note
            // ends as the next begins.
            bass.gate = 2 * beat - 0.25;
            bass.gain = 0.22;
            s.tone(t0 + half * 2 * beat, bass);
        }
    }
    // Melody into its own circular buffer, so its echoes can be added around the loop.
    Synth mel(sr, 8 * bar, true);
    // Start and length are in beats from the top of the loop.
    struct Note {
        double beat, len, midi;
    };
    static const Note kMelody[] = {
        {0, 1, 76},      {1, 1, 79},  {2, 1.5, 81}, {3.5, 0.5, 79}, {4, 1, 76},  {5, 1, 72},
        {6, 2, 74},      {8, 1, 72},  {9, 1, 74},   {10, 1, 76},    {11, 1, 81}, {12, 1.5, 79},
        {13.5, 0.5, 76}, {14, 2, 74}, {16, 1, 76},  {17, 1, 79},    {18, 1, 84}, {19, 1, 81},
        {20, 1, 79},     {21, 1, 76}, {22, 2, 72},  {24, 1, 69},    {25, 1, 72}, {26, 1, 74},
        {27, 1, 76},     {28, 2, 79}, {30, 2, 74},
    };
    for (const Note& n : kMelody) {
        Voice v;
        v.freq = midiHz(n.midi);
        v.env = {0.012, 0.45, 0.35, 0.45};
        v.gate = n.len * beat * 0.9;
        v.gain = 0.2;
        v.vibratoHz = 4.8;
        v.vibratoDepth = 0.002;
        mel.tone(n.beat * beat, v);
        v.freq = midiHz(n.midi) * 2.0;
        v.gain = 0.05;
        v.vibratoDepth = 0;
        mel.tone(n.beat * beat, v);
    }
    std::vector<float>& out = s.data();
    const std::vector<float>& m = mel.data();
    const std::size_t len = out.size();
    // Three quarters of a beat, 0.375 s, which is 18000 samples at 48000 Hz. The first tap is the
    // dry melody, and the others are echoes one, two and three delays back.
    const std::size_t delay = static_cast<std::size_t>(std::lround(0.75 * beat * sr));
    const float taps[] = {1.0f, 0.32f, 0.12f, 0.045f};
    for (std::size_t i = 0; i < len && !cancelled(); ++i) {
        float v = 0;
        // Adding len * 4 keeps the unsigned index from going below zero. At 48000 Hz, i = 0 and k
        // = 1 read sample 750000 of 768000, so echoes from the end of the loop sound at its start.
        for (std::size_t k = 0; k < std::size(taps); ++k)
            v += taps[k] * m[(i + len * 4 - k * delay) % len];
        out[i] += v;
    }
    return finish("music", s, true);
}

struct SoundRecipe {
    const char* name;
    Clip (*make)(int);
};

// Table order is the order of buildSounds() and soundNames(). Each name must equal the one its
// recipe passes to finish(), because buildSound() searches this table while find() searches the
// clips' own names.
constexpr SoundRecipe kSoundRecipes[] = {
    {"click", makeClick},   {"pop", makePop},         {"merge", makeMerge}, {"unlock", makeUnlock},
    {"coin", makeCoin},     {"levelup", makeLevelUp}, {"error", makeError}, {"drop", makeDrop},
    {"whoosh", makeWhoosh}, {"reward", makeReward},   {"shuffle", makeShuffle},
    {"prize", makePrize},   {"purchase", makePurchase}, {"points", makePoints},
    {"music", makeMusic},
};

}  // namespace

float Clip::length() const {
    if (sampleRate <= 0) return 0;
    return static_cast<float>(samples.size()) / static_cast<float>(sampleRate);
}

// Gives the length without synthesising anything; names other than "music" have no value here.
std::optional<double> deferredSoundLength(std::string_view name) {
    if (name == "music") return kMusicSeconds;
    return std::nullopt;
}

// Affects only the calling thread, so call it on the thread that synthesises. The flag must
// outlive that work or be detached with null first.
void setSynthesisCancelFlag(const std::atomic<bool>* flag) { tCancel = flag; }

std::optional<Clip> buildSound(std::string_view name, int sampleRate) {
    if (sampleRate < 8000 || sampleRate > 192000)
        throw std::invalid_argument("buildSound: sample rate " + std::to_string(sampleRate) +
                                    " Hz is not between 8000 and 192000");
    // The rate is checked before the name, so a bad rate throws even for an unknown sound, which
    // otherwise gives nullopt.
    for (const SoundRecipe& r : kSoundRecipes)
        if (name == r.name) return r.make(sampleRate);
    return std::nullopt;
}

std::vector<Clip> buildSounds(int sampleRate) {
    if (sampleRate < 8000 || sampleRate > 192000)
        throw std::invalid_argument("buildSounds: sample rate " + std::to_string(sampleRate) +
                                    " Hz is not between 8000 and 192000");
    std::vector<Clip> clips;
    for (const SoundRecipe& r : kSoundRecipes) clips.push_back(r.make(sampleRate));
    return clips;
}

std::vector<std::string> soundNames() {
    std::vector<std::string> names;
    for (const SoundRecipe& r : kSoundRecipes) names.emplace_back(r.name);
    return names;
}

// Synthesises the whole set, music included, on the calling thread before the constructor returns.
SoundLibrary::SoundLibrary() : SoundLibrary(buildSounds()) {}

SoundLibrary::SoundLibrary(std::vector<Clip> clips) : clips_(std::move(clips)) {}

// Returns a pointer into clips_, valid only while the library and that vector stay unchanged. With
// duplicate names the first clip wins; an unknown name gives null.
const Clip* SoundLibrary::find(std::string_view name) const {
    for (const Clip& c : clips_)
        if (c.name == name) return &c;
    return nullptr;
}

}  // namespace art
