/*
 * Decodes cached pictures on demand and holds them within a byte limit, with one slot per filter
 * and kind (icon or overlay). Want collects slots for the coming Step, while Offer puts in a
 * picture that is already decoded. Step decodes what was wanted within a count per kind, lets
 * surplus pictures go and advances the step number by which slots are aged. Held pictures change
 * only through Set, which keeps the byte count, the filter's own texture and the onChanged
 * listener in agreement.
 */
#include "camerafilters/FilterPictures.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/data/KeyValueStore.h"
#include "platform/devices/Gallery.h"
#include "platform/engine/Log.h"

using KLOCameraFilterData::FilterPtr;

namespace {
// A picture that could not be decoded for want of memory is tried again this many steps later.
constexpr std::uint64_t kRetrySteps = 30;
}  // namespace

FilterPictures::FilterPictures(Gallery* loader, KeyValueStore* keys, Limits limitsOfHolding)
    : gallery(loader), store(keys), limits(limitsOfHolding) {}

FilterPictures::Slot& FilterPictures::SlotOf(const FilterPtr& filter, bool icon) {
    Slot& slot = slots[Key{filter.get(), icon}];
    if (!slot.filter) {
        slot.filter = filter;
        slot.icon = icon;
    }
    return slot;
}

void FilterPictures::Want(const FilterPtr& filter, bool icon) {
    if (!filter) {
        return;
    }
    Slot& slot = SlotOf(filter, icon);
    // A slot wanted several times in one step is queued once.
    if (slot.lastWanted != step) {
        slot.lastWanted = step;
        wanted.push_back(&slot);
    }
}

void FilterPictures::Offer(const FilterPtr& filter, bool icon, TexturePtr picture) {
    if (!filter || !picture) {
        return;
    }
    Slot& slot = SlotOf(filter, icon);
    // Clearing both marks lets Step decode this picture from its cache file again after it has
    // been let go.
    slot.missing = false;
    slot.givenUp = false;
    // Counts as wanted in this step; otherwise the LetGoUntil below could drop the picture just
    // offered.
    slot.lastWanted = std::max<std::uint64_t>(slot.lastWanted, step);
    Set(slot, std::move(picture));
    LetGoUntil(limits.bytes, true);
}

void FilterPictures::GiveUp(const FilterPtr& filter, bool icon) {
    if (filter) {
        SlotOf(filter, icon).givenUp = true;
    }
}

void FilterPictures::Step() {
    int overlays = 0;
    int icons = 0;
    lastDecodes = 0;
    for (Slot* slot : wanted) {
        // A missing picture stays skipped until Offer brings it, so onMissing is not repeated
        // every step.
        if (slot->picture || slot->missing || slot->givenUp || slot->retryAt > step) {
            continue;
        }
        int& count = slot->icon ? icons : overlays;
        // Goes on instead of stopping, since the other kind may still have room in its count.
        if (count >= (slot->icon ? limits.iconDecodesPerStep : limits.overlayDecodesPerStep)) {
            continue;
        }
        // Counted before the attempt, so failed decodes use up the step's share too.
        ++count;
        if (Decode(*slot)) {
            ++lastDecodes;
            ++decodes;
        }
    }
    // Must come before the step number advances: afterwards nothing would match the current step
    // and the wanted pictures could be dropped.
    LetGoUntil(limits.bytes, true);
    wanted.clear();
    ++step;
}

std::size_t FilterPictures::Expected(const Slot& slot) const {
    const std::size_t w =
        static_cast<std::size_t>(slot.icon ? limits.iconSide : limits.overlayWidth);
    const std::size_t h =
        static_cast<std::size_t>(slot.icon ? limits.iconSide : limits.overlayHeight);
    // Four bytes per pixel at the full fit size; an icon side of 128 would give 65,536 bytes.
    return w * h * 4;
}

bool FilterPictures::Decode(Slot& slot) {
    const KLOCameraFilterData::Filter& f = *slot.filter;
    const std::string& path = slot.icon ? f.CachedIconPath : f.CachedImagePath;
    const std::string& id = slot.icon ? f.icon_id : f.overlay_image_id;
    const bool keyed = !path.empty() && store && store->HasKey(id);
    if (!keyed) {
        slot.missing = true;
        if (onMissing) {
            onMissing(slot.filter, slot.icon);
        }
        return false;
    }
    // Room first: within the limit, and within what the picture memory has left.
    const std::size_t expected = Expected(slot);
    // Aims below the limit by the expected size: with a limit of 100 and 8 expected, holdings
    // shrink towards 92. An expected size above the limit gives 0 instead of wrapping.
    LetGoUntil(limits.bytes > expected ? limits.bytes - expected : 0, true);
    PictureMemory& memory = PictureMemory::Process();
    if (memory.Budget() - std::min(memory.Budget(), memory.HeldBytes()) < expected) {
        // Lets go of everything not wanted in this step, as the shared picture memory is short
        // even if this holder's own limit is not.
        LetGoUntil(0, true);
    }
    ImageLoadOptions options;
    options.maxSize = -1;
    options.fitWidth = slot.icon ? limits.iconSide : limits.overlayWidth;
    options.fitHeight = slot.icon ? limits.iconSide : limits.overlayHeight;
    TexturePtr picture = gallery ? gallery->LoadImageAtPath(path, options) : nullptr;
    if (!picture) {
        // Too little room left means the failure says nothing about the file, so key and file
        // stay. A failure at step 10 is tried again from step 40.
        if (memory.Budget() - std::min(memory.Budget(), memory.HeldBytes()) < expected) {
            // Other holders fill the picture memory: the picture is not broken, only late.
            slot.retryAt = step + kRetrySteps;
            return false;
        }
        // The file went or was spoiled after it was cached: it is downloaded again. Its name
        // was built from the filter's own id, so removing it touches nothing else.
        Log::Info("the cached image \"" + id + "\" could not be loaded; downloading it");
        if (store) {
            store->DeleteKey(id);
        }
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        slot.missing = true;
        if (onMissing) {
            onMissing(slot.filter, slot.icon);
        }
        return false;
    }
    // A picture shown is a recently used cache file: the folder's size limit keeps it longest.
    std::error_code ignored;
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now(), ignored);
    Set(slot, std::move(picture));
    return true;
}

std::size_t FilterPictures::BytesOf(const TexturePtr& picture) {
    return picture ? static_cast<std::size_t>(picture->Width()) *
                         static_cast<std::size_t>(picture->Height()) * 4
                   : 0;
}

void FilterPictures::Set(Slot& slot, TexturePtr picture) {
    // The old picture's size has to be taken off before the slot is overwritten below.
    held -= std::min(held, BytesOf(slot.picture));
    held += BytesOf(picture);
    // Slot and filter refer to the same picture, so a null passed here clears both, and onChanged
    // reports that as well.
    slot.picture = picture;
    (slot.icon ? slot.filter->FilterIcon : slot.filter->FilterImage) = std::move(picture);
    if (onChanged) {
        onChanged(slot.filter, slot.icon);
    }
}

void FilterPictures::LetGoUntil(std::size_t bytes, bool keepWanted) {
    if (held <= bytes) {
        return;
    }
    std::vector<Slot*> holding;
    for (auto& [key, slot] : slots) {
        // Pictures wanted in the current step are spared when keepWanted is set, so the total can
        // stay above the target.
        if (slot.picture && !(keepWanted && slot.lastWanted == step)) {
            holding.push_back(&slot);
        }
    }
    // Longest unwanted first: of slots last wanted in steps 3, 7 and 9, the one from step 3 goes
    // first.
    std::sort(holding.begin(), holding.end(),
              [](const Slot* a, const Slot* b) { return a->lastWanted < b->lastWanted; });
    for (Slot* slot : holding) {
        if (held <= bytes) {
            break;
        }
        Set(*slot, nullptr);
    }
}
