// The canvas in one walk: every user-interface element in drawing order, with what it draws and
// where it takes touches. The renderer draws what the walk gives and the hit test asks the same
// walk, so a touch lands on what is drawn on top. Each kind of element (image, raw image,
// surface, label, button, toggle, scroll view) says both in one place, CanvasWalk.cpp.
//
//   WalkCanvas(engine, [&](const CanvasElement& element) {
//       element.Pieces(pieces);                    // what it draws, in its rectangle's units
//       if (element.TakesTouchAt(point)) {
//           hit = &element.object;                 // the last one is on top
//       }
//   });
#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "platform/engine/SceneObject.h"
#include "platform/ui/Ui.h"

// One piece of an element's drawing: a picture (or a plain colour) over an area of its
// rectangle, or a label's text.
struct CanvasPiece {
    const Texture* texture = nullptr;  // null or empty: the colour alone
    // Text: the label's, upright in the box its rectangle covers on the screen; the area and
    // the texture are then unused.
    const TextLabel* label = nullptr;
    glm::vec4 area{0.0f};  // x, y, width, height in the rectangle's own units (origin bottom left)
    glm::vec4 colour{1.0f};
    float fill = 1;      // the part of the picture shown, from its left (a partly filled image)
    bool cover = false;  // the picture keeps its shape, cropped to fill the area
};

// Where an element takes touches.
enum class HitShape { None, Rectangle };

// An object of the canvas: active, with an active rectangle.
struct CanvasElement {
    SceneObject& object;
    const UiRect& rect;

    // What its active components draw, later pieces on top: its pictures (images, raw images,
    // surfaces, in that order), then its text. Appended to `out`.
    void Pieces(std::vector<CanvasPiece>& out) const;
    // Whether one of its active components takes a touch at this screen point (origin bottom
    // left), on its rectangle as drawn: turned, mirrored and scaled with every parent.
    bool TakesTouchAt(glm::vec2 point) const;
};

// Visits the canvas's elements of the engine's scenes in drawing order: roots in scene order,
// each object before its children; an inactive object and everything under it are passed over.
// `roots` holds the scenes' roots meanwhile: a caller that walks every frame keeps it, so that
// its walk allocates nothing.
template <class Visit>
void WalkCanvas(const Engine& engine, std::vector<SceneObject*>& roots, Visit&& visit) {
    engine.Roots(roots);
    for (SceneObject* root : roots) {
        WalkTree(*root, [&](SceneObject& object) {
            // Reached through active parents only: its own flags decide.
            if (!object.ActiveSelf() || object.IsDestroyed()) {
                return WalkStep::Over;
            }
            if (const UiRect* rect = object.Get<UiRect>(); rect && rect->IsActiveAndEnabled()) {
                visit(CanvasElement{object, *rect});
            }
            return WalkStep::Into;
        });
    }
}
template <class Visit>
void WalkCanvas(const Engine& engine, Visit&& visit) {
    std::vector<SceneObject*> roots;
    WalkCanvas(engine, roots, visit);
}
