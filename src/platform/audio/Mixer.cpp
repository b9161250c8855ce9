/*
 * Mixes the playing voices into blocks of 16-bit samples, with the count of rendered samples as
 * its clock. The frame hook, Start and Stop all lead to RenderUntil, which cuts the time due into
 * blocks; RenderBlock sums the voices, limits the sum and writes it to the outputs. Voices are
 * changed only after catching up with the engine's time, so a change never reaches back into an
 * earlier span.
 */
#include "platform/audio/Mixer.h"

#include <algorithm>
#include <cmath>

Mixer::Mixer() : sum(kMaxBlockSamples), block(kMaxBlockSamples) {}

Mixer::~Mixer() {
    Uninstall();
}

void Mixer::Install(Engine& target) {
    Uninstall();
    engine = &target;
    engine->Provide<Mixer>(this);
    hook = engine->AddFrameStartHook([this] { RenderUntil(engine->Time().realTime); });
}

void Mixer::Uninstall() {
    if (!engine) {
        return;
    }
    hook.Reset();
    // Another mixer may have been provided since; that one stays in place.
    if (engine->Get<Mixer>() == this) {
        engine->Provide<Mixer>(nullptr);
    }
    engine = nullptr;
}

VoiceId Mixer::Start(std::shared_ptr<const SoundClip> clip, double atSeconds,
                     std::function<VoiceMix()> mix) {
    if (!clip) {
        // Ids count from 1, so 0 never names a voice.
        return 0;
    }
    CatchUp();
    Voice voice;
    voice.id = nextId++;
    voice.clip = std::move(clip);
    // A time already rendered moves up to the next sample to render, and the clip still plays from
    // its beginning.
    voice.start =
        std::max(rendered, static_cast<std::int64_t>(std::llround(atSeconds * kSoundSampleRate)));
    voice.mix = std::move(mix);
    voices.push_back(std::move(voice));
    return voices.back().id;
}

void Mixer::Stop(VoiceId id) {
    CatchUp();
    std::erase_if(voices, [id](const Voice& v) { return v.id == id; });
}

bool Mixer::IsSounding(VoiceId id) const {
    return std::any_of(voices.begin(), voices.end(), [id](const Voice& v) { return v.id == id; });
}

void Mixer::AddOutput(SoundOutput& output) {
    // An output listed twice would get every block twice. Only the pointer is kept, so an output
    // must be removed before it is destroyed.
    if (std::find(outputs.begin(), outputs.end(), &output) == outputs.end()) {
        outputs.push_back(&output);
    }
}

void Mixer::RemoveOutput(SoundOutput& output) {
    std::erase(outputs, &output);
}

void Mixer::CatchUp() {
    // A voice that starts or stops during a frame's start (a collision in the physics step, say)
    // changes the mix from this frame's time on, never the span before it.
    if (engine) {
        RenderUntil(engine->Time().realTime);
    }
}

void Mixer::RenderUntil(double seconds) {
    // Rounded from the absolute time, so rounding errors do not add up over frames. A gap of 12000
    // samples becomes blocks of 4800, 4800 and 2400.
    const auto target = static_cast<std::int64_t>(std::llround(seconds * kSoundSampleRate));
    while (rendered < target) {
        const auto count =
            static_cast<int>(std::min<std::int64_t>(target - rendered, kMaxBlockSamples));
        RenderBlock(count);
        rendered += count;
    }
}

void Mixer::RenderBlock(int count) {
    std::fill_n(sum.begin(), count, 0.0f);
    // The voices' mix functions run inside this loop, so they must not start or stop voices.
    // Finished voices are only marked here and erased after it.
    for (Voice& voice : voices) {
        MixVoice(voice, count);
    }
    std::erase_if(voices, [](const Voice& v) { return v.done; });
    if (muted) {
        std::fill_n(block.begin(), count, std::int16_t{0});
    } else {
        for (int i = 0; i < count; ++i) {
            // Rounded half away from zero by hand: std::lrint is a library call here.
            const float s = Limit(sum[i]) * 32767.0f;
            block[i] = static_cast<std::int16_t>(s >= 0 ? int(s + 0.5f) : -int(0.5f - s));
        }
    }
    // The block is reused for the next render, so an output that needs the samples later must copy
    // them.
    const std::span<const std::int16_t> out(block.data(), static_cast<std::size_t>(count));
    for (SoundOutput* output : outputs) {
        output->Write(out);
    }
}

float Mixer::Limit(float sample) {
    // A peak over the ceiling turns the gain down at once, so that it never clips; the gain then
    // comes back slowly, so that loud moments are quieter instead of distorted.
    const float peak = std::isfinite(sample) ? std::abs(sample) : 0.0f;
    // A sample of 1.78 at gain 1 sets the gain to 0.5 and comes out at 0.89. A sample that is not
    // finite counts as no peak and comes out as 0.
    if (peak * limiterGain > kLimiterCeiling) {
        limiterGain = kLimiterCeiling / peak;
    } else {
        limiterGain += (1.0f - limiterGain) * kLimiterRelease;
    }
    return std::isfinite(sample)
               ? std::clamp(sample * limiterGain, -kLimiterCeiling, kLimiterCeiling)
               : 0.0f;
}

void Mixer::MixVoice(Voice& voice, int count) {
    // Negative or zero once the voice is running. A start at 1000 with 900 rendered gives 100, so
    // the block's first 100 samples are left alone.
    const std::int64_t offset = voice.start - rendered;
    if (offset >= count) {
        return;  // starts in a later block
    }
    const VoiceMix mix = voice.mix ? voice.mix() : VoiceMix{};
    const float target = std::max(0.0f, mix.gain);
    if (!voice.begun) {
        voice.gain = target;  // a clip's own attack starts it, not a fade
        voice.begun = true;
    }
    const std::vector<float>& clip = voice.clip->samples;
    // Without this, an empty looping clip would never advance and the loop below would not end.
    if (clip.empty()) {
        voice.done = true;
        return;
    }
    const float slide = 1.0f / kGainSlideSamples;
    int i = static_cast<int>(std::max<std::int64_t>(offset, 0));
    while (i < count) {
        if (voice.position >= clip.size()) {
            if (!mix.loop) {
                voice.done = true;
                return;
            }
            voice.position = 0;
        }
        // Runs to the end of the block or of the clip, whichever is nearer, so a short loop can
        // wrap several times in one block.
        const int n =
            static_cast<int>(std::min<std::size_t>(count - i, clip.size() - voice.position));
        const float* from = clip.data() + voice.position;
        float* to = sum.data() + i;
        int k = 0;
        // The min and max land exactly on the target, which ends the slide; one cut off by the
        // block's end goes on in the next.
        for (; k < n && voice.gain != target; ++k) {
            voice.gain = voice.gain < target ? std::min(target, voice.gain + slide)
                                             : std::max(target, voice.gain - slide);
            to[k] += from[k] * voice.gain;
        }
        if (voice.gain > 0) {
            const float g = voice.gain;
            for (; k < n; ++k) {
                to[k] += from[k] * g;
            }
        }
        // Moves on even at gain 0, so a silenced voice keeps its place in time.
        voice.position += static_cast<std::size_t>(n);
        i += n;
    }
    // A clip that ends exactly with the block is finished now, not one block later.
    if (voice.position >= clip.size() && !mix.loop) {
        voice.done = true;
    }
}
