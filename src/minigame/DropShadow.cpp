/*
 * Projects a shadow straight down from the parent onto the floor and fades and widens it with
 * height. The first frame records the starting scale and alpha and gives the surface its own
 * material; each late frame then derives position, size and alpha from those, so nothing
 * accumulates.
 */
#include "minigame/DropShadow.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/Collider.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Material.h"

TexturePtr DropShadow::SoftDisc() {
    static const TexturePtr disc = [] {
        constexpr int kSide = 64;
        auto texture = std::make_shared<Texture>(kSide, kSide);
        texture->name = "SoftDisc";
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                // Samples pixel centres, mapped to -1..1: column 0 lies at 0.5 / 64 * 2 - 1, about
                // -0.98.
                const float dx = (static_cast<float>(x) + 0.5f) / kSide * 2 - 1;
                const float dy = (static_cast<float>(y) + 0.5f) / kSide * 2 - 1;
                const float r = std::sqrt(dx * dx + dy * dy);
                // Full inside half the radius, then a smooth fall to nothing at the rim.
                const float t = std::clamp((r - 0.5f) / 0.5f, 0.0f, 1.0f);
                // Smoothstep: at r = 0.75, t is 0.5 and alpha 0.5, stored as 127.
                const float alpha = 1 - t * t * (3 - 2 * t);
                texture->SetPixel(x, y,
                                  Rgba{255, 255, 255, static_cast<std::uint8_t>(alpha * 255)});
            }
        }
        return texture;
    }();
    return disc;
}

void DropShadow::OnFirstFrame() {
    baseScale = Object().localScale;
    if (auto* surface = Object().Get<RenderedSurface>()) {
        if (auto shared = surface->FirstMaterial()) {
            // Its own material: the shadows of clones fade each for its own object.
            auto material = std::make_shared<Material>(*shared);
            surface->materials[0] = material;
            darkness = material->colour.a;
            if (!material->MainTexture()) {
                material->SetMainTexture(SoftDisc());
            }
        }
    }
}

void DropShadow::OnLateFrame() {
    auto* surface = Object().Get<RenderedSurface>();
    SceneObject* target = Object().Parent();
    PhysicsWorld* world = PhysicsWorld::Of(GetEngine());
    if (!surface || !target || !world) {
        return;
    }
    const glm::vec3 from = target->WorldPosition();
    RaycastHit hit;
    // The filter lets the ray pass the parent's own collider and anything else off the "Field"
    // layer.
    const bool found =
        world->Raycast(from, {0, -1, 0}, maxDistance, hit, false,
                       [](const Collider& c) { return Layers::Is(c.Object(), "Field"); });
    const float height = found ? hit.distance : maxDistance;
    // With fadeHeight 1 and height 0.25 the shade is 0.75, so a darkness of 0.5 gives alpha 0.375;
    // a spread of 1 makes the disc 1.25 times as wide.
    const float shade = std::clamp(1 - height / fadeHeight, 0.0f, 1.0f);
    surface->visible = found && shade > 0;
    if (!surface->visible) {
        return;
    }
    // Lifted along the floor's normal, since a disc lying exactly in the floor's plane would
    // flicker against it.
    Object().SetWorldPosition(hit.point + hit.normal * lift);
    Object().SetWorldRotation(hit.collider->Object().WorldRotation());
    Object().localScale = baseScale * glm::vec3(1 + spread * height, 1, 1 + spread * height);
    if (auto material = surface->FirstMaterial()) {
        material->colour.a = darkness * shade;
    }
}
