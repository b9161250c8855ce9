// The selection event of the filter strips: carries the overlay texture of the selected filter,
// or none while that overlay is not there yet.
#pragma once

#include "platform/engine/Event.h"
#include "platform/render/Texture.h"

class FilterEvent final : public Event<TexturePtr> {};
