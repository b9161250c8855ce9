/*
 * Passes the switch's value on to the knob and the sound system. The first frame subscribes to the
 * toggle on its own object and stores the knob's position, whose y every move reuses.
 */
#include "minigame/SoundToggle.h"

#include "minigame/MiniGameSoundSystem.h"
#include "platform/engine/Log.h"

void SoundToggle::OnFirstFrame() {
    soundToggle = Object().Get<Toggle>();
    if (soundToggle) {
        soundToggle->onValueChanged.Add(*this, &SoundToggle::OnValueChanged);
    }
    soundSystem = GetEngine().FindFirst<MiniGameSoundSystem>();
    if (SoundRoll) {
        if (auto* rect = SoundRoll->Object().Get<UiRect>()) {
            cashedpos = rect->anchoredPosition;
        }
    }
}

void SoundToggle::OnValueChanged(bool ison) {
    if (SoundRoll) {
        if (auto* rect = SoundRoll->Object().Get<UiRect>()) {
            rect->anchoredPosition = {ison ? kOnX : kOffX, cashedpos.y};
        }
    }
    if (soundSystem) {
        // True means switched on here, whatever the event's name suggests.
        soundSystem->MuteSfx.Invoke(ison);
    }
    Log::Info(std::string("toggle status ") + (ison ? "True" : "False"));
}
