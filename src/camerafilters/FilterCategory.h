// One entry of the category menu: the object that holds the category's strip and the picture
// the menu shows for it.
#pragma once

#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Texture.h"

struct FilterCategory {
    Ref<SceneObject> ScrollableObject;
    TexturePtr CategoryImage;
};
