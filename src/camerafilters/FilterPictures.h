// The decoded pictures of the catalogue's filters, held only while they are about to be shown.
// The catalogue keeps every icon and overlay as a cache file; every frame it names the pictures
// its strips are about to show (the selected filter's overlay and its neighbours', the icons in
// and next to the window), and this decodes them from their files a few per frame, within a
// limit of bytes: when room is needed, the pictures not asked for for the longest time go first.
//
//   FilterPictures pictures(gallery, store, limits);
//   pictures.onChanged = [](const FilterPtr& f, bool icon) { /* show f->FilterIcon ... */ };
//   pictures.Want(selected, /*icon=*/false);   // every frame, most wanted first
//   pictures.Step();                           // decodes, lets go
//
// A picture is set into its filter record (FilterIcon, FilterImage) while it is held and taken
// out of it when it is let go; onChanged says so either way. A picture whose cache file is
// missing or cannot be decoded loses its key (and its file) and is reported through onMissing,
// so that the catalogue downloads it again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "camerafilters/KLOCameraFilterData.h"

class Gallery;
class KeyValueStore;

class FilterPictures {
public:
    struct Limits {
        std::size_t bytes = std::size_t{128} << 20;  // decoded pictures held at once
        int overlayDecodesPerStep = 1;
        int iconDecodesPerStep = 6;
        int overlayWidth = 1080;  // overlays are kept no larger than the screen
        int overlayHeight = 1920;
        int iconSide = 256;  // icons are shown at most 200 pixels wide
    };
    using Notice = std::function<void(const KLOCameraFilterData::FilterPtr&, bool icon)>;

    FilterPictures(Gallery* loader, KeyValueStore* keys, Limits limitsOfHolding);

    // Asks for a picture in this step; the earlier asked, the sooner it is decoded.
    void Want(const KLOCameraFilterData::FilterPtr& filter, bool icon);
    // A picture just downloaded (and cached): held as if it had been decoded now.
    void Offer(const KLOCameraFilterData::FilterPtr& filter, bool icon, TexturePtr picture);
    // The catalogue gave up on the picture (no download possible): it is not asked for again.
    void GiveUp(const KLOCameraFilterData::FilterPtr& filter, bool icon);
    // Decodes what was asked for, up to the per-step counts, and lets go of pictures not asked
    // for in this step while more than the limit is held.
    void Step();

    std::size_t HeldBytes() const { return held; }
    int DecodesInLastStep() const { return lastDecodes; }
    int Decodes() const { return decodes; }
    const Limits& GetLimits() const { return limits; }

    Notice onChanged;
    Notice onMissing;

private:
    struct Slot {
        KLOCameraFilterData::FilterPtr filter;
        bool icon = false;
        TexturePtr picture;
        std::uint64_t lastWanted = 0;
        std::uint64_t retryAt = 0;  // memory was short: not before this step
        bool missing = false;       // reported; waits for Offer
        bool givenUp = false;
    };
    using Key = std::pair<const KLOCameraFilterData::Filter*, bool>;
    struct KeyHash {
        std::size_t operator()(const Key& key) const {
            return std::hash<const void*>()(key.first) * 2 + (key.second ? 1 : 0);
        }
    };

    Slot& SlotOf(const KLOCameraFilterData::FilterPtr& filter, bool icon);
    bool Decode(Slot& slot);
    void Set(Slot& slot, TexturePtr picture);
    void LetGoUntil(std::size_t bytes, bool keepWanted);
    std::size_t Expected(const Slot& slot) const;
    static std::size_t BytesOf(const TexturePtr& picture);

    Gallery* gallery;
    KeyValueStore* store;
    Limits limits;
    std::unordered_map<Key, Slot, KeyHash> slots;
    std::vector<Slot*> wanted;  // this step's, most wanted first
    std::uint64_t step = 1;
    std::size_t held = 0;
    int lastDecodes = 0;
    int decodes = 0;
};
