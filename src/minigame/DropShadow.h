// A soft shadow: keeps its object, a flat disc (a plane surface), on the floor right under its
// parent, and makes it fainter and wider the higher the parent is, so that a ball in the air
// is seen above the spot it would land on. The floor is what lies below on the layer "Field".
// Without a picture of its own the disc gets a round one with a soft edge.
//
//   SceneObject& shadow = ball.Child("Shadow");   // a Plane RenderedSurface, black, alpha 0.5
//   shadow.Add<DropShadow>();
#pragma once

#include "platform/engine/Engine.h"
#include "platform/render/Texture.h"

class DropShadow final : public Component {
public:
    float fadeHeight = 1.0f;    // metres above the floor where it has gone
    float spread = 1.0f;        // its width grows by this share per metre of height
    float lift = 0.006f;        // above the floor, over the court's lines
    float maxDistance = 10.0f;  // how far down the floor is looked for

    // The round soft-edged picture the disc is drawn with.
    static TexturePtr SoftDisc();

protected:
    void OnFirstFrame() override;
    void OnLateFrame() override;

private:
    glm::vec3 baseScale{1.0f};
    float darkness = 0.5f;
};
