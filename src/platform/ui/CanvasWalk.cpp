#include "platform/ui/CanvasWalk.h"

#include <array>
#include <cstdint>
#include <typeinfo>

#include "platform/render/Material.h"

namespace {

glm::vec4 Vec(const Colour& c) {
    return {c.r, c.g, c.b, c.a};
}

glm::vec4 Whole(glm::vec2 size) {
    return {0, 0, size.x, size.y};
}

// Each kind of element in one place: what it draws in a rectangle of `size` and where it takes
// touches.

void Draw(const ImageElement& image, glm::vec2 size, std::vector<CanvasPiece>& out) {
    out.push_back({.texture = image.sprite.get(),
                   .area = Whole(size),
                   .colour = Vec(image.colour),
                   .fill = image.FillAmount()});
}
HitShape Hit(const ImageElement& image) {
    return image.raycastTarget ? HitShape::Rectangle : HitShape::None;
}

// Nothing until it has a picture (a camera's frame, a photo); a picture with no pixels yet shows
// its colour.
void Draw(const RawImageElement& raw, glm::vec2 size, std::vector<CanvasPiece>& out) {
    if (raw.texture) {
        out.push_back(
            {.texture = raw.texture.get(), .area = Whole(size), .colour = Vec(raw.colour)});
    }
}
HitShape Hit(const RawImageElement& raw) {
    return raw.raycastTarget ? HitShape::Rectangle : HitShape::None;
}

void Draw(const RenderedSurface& surface, glm::vec2 size, std::vector<CanvasPiece>& out) {
    if (!surface.visible) {
        return;
    }
    for (std::size_t i = 0; i < surface.materials.size(); ++i) {
        const MaterialPtr& m = surface.materials[i];
        if (m && m->MainTexture()) {
            out.push_back({.texture = m->MainTexture().get(),
                           .area = surface.AreaOf(i).In(size),
                           .colour = m->colour,
                           .cover = true});
        }
    }
}
HitShape Hit(const RenderedSurface&) {
    return HitShape::None;
}

void Draw(const TextLabel& label, glm::vec2, std::vector<CanvasPiece>& out) {
    if (!label.text.empty() && label.colour.a > 0) {
        out.push_back({.label = &label, .colour = Vec(label.colour)});
    }
}
HitShape Hit(const TextLabel&) {
    return HitShape::None;
}

// Controls draw nothing of their own (their images do) and take touches on their rectangle.
void Draw(const Button&, glm::vec2, std::vector<CanvasPiece>&) {}
HitShape Hit(const Button&) {
    return HitShape::Rectangle;
}
void Draw(const Toggle&, glm::vec2, std::vector<CanvasPiece>&) {}
HitShape Hit(const Toggle&) {
    return HitShape::Rectangle;
}
void Draw(const ScrollView&, glm::vec2, std::vector<CanvasPiece>&) {}
HitShape Hit(const ScrollView&) {
    return HitShape::Rectangle;
}

// Every kind of element, in the order one object's are drawn: its pictures, then its text.
template <class... Kinds>
struct ElementKinds {
    static constexpr std::size_t kNone = sizeof...(Kinds);
    static_assert(kNone <= 32, "a bit per kind");

    template <class Each>
    static void ForEach(const SceneObject& object, Each&& each) {
        // Each component's kind is told once; then each kind the object has, in their order.
        std::uint32_t has = 0;
        for (const auto& c : object.Components()) {
            if (const std::size_t kind = KindOf(*c); kind != kNone) {
                has |= 1u << kind;
            }
        }
        if (has == 0) {
            return;
        }
        std::size_t kind = 0;
        (ForKind<Kinds>(object, (has >> kind++) & 1u, each), ...);
    }
    template <class Kind, class Each>
    static void ForKind(const SceneObject& object, bool has, Each& each) {
        if (!has) {
            return;
        }
        for (const auto& c : object.Components()) {
            if (const auto* element = ComponentAs<Kind>(c.get());
                element && element->IsActiveAndEnabled()) {
                each(*element);
            }
        }
    }
    // The kind of a component, kNone for none. Every frame's walk asks it of every component
    // of every element: a type's answer is kept by the identity of its type, so that the types
    // are compared (by name, where they differ) once per type, not at every ask.
    static std::size_t KindOf(const Component& component) {
        const std::type_info& type = typeid(component);
        struct Known {
            const std::type_info* type = nullptr;
            std::size_t kind = kNone;
        };
        static thread_local std::array<Known, 64> known;
        Known& slot = known[(reinterpret_cast<std::uintptr_t>(&type) >> 4) % known.size()];
        if (slot.type != &type) {
            std::size_t kind = 0;
            std::size_t found = kNone;
            ((found = found == kNone && type == typeid(Kinds) ? kind : found, ++kind), ...);
            slot = {&type, found};
        }
        return slot.kind;
    }
};
using Elements = ElementKinds<ImageElement, RawImageElement, RenderedSurface, TextLabel, Button,
                              Toggle, ScrollView>;

}  // namespace

void CanvasElement::Pieces(std::vector<CanvasPiece>& out) const {
    const glm::vec2 size = rect.LocalSize();
    Elements::ForEach(object, [&](const auto& element) { Draw(element, size, out); });
}

bool CanvasElement::TakesTouchAt(glm::vec2 point) const {
    bool takes = false;
    Elements::ForEach(
        object, [&](const auto& element) { takes = takes || Hit(element) == HitShape::Rectangle; });
    return takes && rect.ContainsScreenPoint(point);
}
