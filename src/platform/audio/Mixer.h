// Our mixer: sums the clips that play, each with its own gain and looping, into one channel,
// limits the sum under full scale (a peak lowers the gain, which recovers slowly) and hands the
// mix to its outputs (a device, a file).
//
// It renders on the engine's clock: installed in an engine, at every frame's start it renders
// the samples from the end of the last block up to the engine's real time (one frame's worth),
// so a virtual-time run mixes the same samples every time, and the game's pause (a time scale
// of 0) does not hold sound. A voice starts at the sample of the time it was started at, so a
// clip played during a frame begins exactly at that frame's time.
//
//   Mixer mixer;
//   mixer.Install(engine);
//   VoiceId v = mixer.Start(clip, engine.Time().realTime, [&] { return VoiceMix{0.5f, true}; });
//   mixer.Stop(v);
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/audio/SoundClips.h"
#include "platform/audio/SoundOutput.h"
#include "platform/engine/Engine.h"

// How a voice sounds now: asked before every block, so a change (a mute) is heard at once.
struct VoiceMix {
    float gain = 1;  // 0 is silent; negative counts as 0
    bool loop = false;
};

using VoiceId = std::uint64_t;

class Mixer {
public:
    // A gain change slides over this many samples (2 ms) instead of clicking.
    static constexpr int kGainSlideSamples = 96;
    // Long gaps (a stalled frame) are rendered in blocks of at most this many samples.
    static constexpr int kMaxBlockSamples = 4800;
    // The limiter keeps the mix at or under this share of full scale; after a peak its gain
    // recovers by this share of the way back to 1 per sample (about 50 ms to settle).
    static constexpr float kLimiterCeiling = 0.89f;  // -1 dBFS
    static constexpr float kLimiterRelease = 1.0f / 2400.0f;

    Mixer();
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // Provides the mixer to the engine and renders at every frame's start.
    void Install(Engine& engine);
    void Uninstall();
    static Mixer* Of(const Engine& engine) { return engine.Get<Mixer>(); }

    // Starts `clip` at `atSeconds` of the mix's clock (never before what is already
    // rendered). `mix` must stay callable until the voice ends or is stopped.
    VoiceId Start(std::shared_ptr<const SoundClip> clip, double atSeconds,
                  std::function<VoiceMix()> mix);
    void Stop(VoiceId id);
    // The voice still has samples to render (a looping one until stopped).
    bool IsSounding(VoiceId id) const;
    std::size_t VoiceCount() const { return voices.size(); }

    // Silences the outputs; voices go on running, so unmuting resumes them where they are.
    void SetMuted(bool value) { muted = value; }
    bool Muted() const { return muted; }

    void AddOutput(SoundOutput& output);
    void RemoveOutput(SoundOutput& output);

    // Renders up to `seconds` of the mix's clock and writes it to the outputs.
    void RenderUntil(double seconds);
    std::int64_t RenderedSamples() const { return rendered; }

private:
    struct Voice {
        VoiceId id = 0;
        std::shared_ptr<const SoundClip> clip;
        std::int64_t start = 0;
        std::size_t position = 0;
        float gain = 0;
        bool begun = false;
        bool done = false;
        std::function<VoiceMix()> mix;
    };
    void CatchUp();
    void RenderBlock(int count);
    void MixVoice(Voice& voice, int count);
    float Limit(float sample);

    Engine* engine = nullptr;
    Registration hook;
    std::vector<Voice> voices;  // in start order, so the sum's order is always the same
    std::vector<SoundOutput*> outputs;
    std::vector<float> sum;
    std::vector<std::int16_t> block;
    std::int64_t rendered = 0;
    VoiceId nextId = 1;
    bool muted = false;
    float limiterGain = 1;
};
