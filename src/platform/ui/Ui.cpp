/*
 * Works out where each rectangle lies on the screen by composing 3x3 matrices from the screen down
 * through its ancestors, and gives the controls their behaviour. A rectangle first gets its
 * parent's frame, then its size and pivot place in that frame, and from these its own matrix;
 * corners, bounds and hit tests all read that matrix with the local size. During a held-still pass
 * both are kept per rectangle, so no layout field may change while one lives. Drags, the glide and
 * the aspect fitter write the same position and size fields that the next layout reads.
 */
#include "platform/ui/Ui.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/quaternion.hpp>

UiRect* UiRect::ParentRect() const {
    for (auto* p = Object().Parent(); p; p = p->Parent()) {
        if (auto* r = p->Get<UiRect>()) {
            return r;
        }
    }
    return nullptr;
}

namespace {

// An object's own move, turn and scale as they look on the screen's plane (a half turn about y
// mirrors).
glm::mat3 PlaneTransform(const SceneObject& o, glm::vec2 position) {
    // Only the x and y parts of the turned axes are kept. A half turn about y sends the x axis to
    // (-1, 0, 0), so the first column turns negative and the picture is mirrored.
    const glm::mat3 turn = glm::mat3_cast(o.localRotation);
    glm::mat3 m(1.0f);
    m[0] = glm::vec3(glm::vec2(turn[0]) * o.localScale.x, 0.0f);
    m[1] = glm::vec3(glm::vec2(turn[1]) * o.localScale.y, 0.0f);
    m[2] = glm::vec3(position, 1.0f);
    return m;
}

glm::mat3 Translation(glm::vec2 by) {
    glm::mat3 m(1.0f);
    m[2] = glm::vec3(by, 1.0f);
    return m;
}

}  // namespace

void UiRect::ParentFrame(glm::mat3& matrix, glm::vec2& parentSize) const {
    WholeParentFrame(matrix, parentSize);
    if (!insideSafeArea) {
        return;
    }
    // The safe area's corners in the parent's own units, kept inside the parent.
    if (!(std::abs(glm::determinant(glm::mat2(matrix))) > 1e-9f)) {
        // A frame scaled to nothing has no inverse, so the whole parent stays in use; the negated
        // test catches NaN too.
        return;
    }
    const Engine& engine = GetEngine();
    const ScreenInsets& in = engine.SafeInsets();
    const glm::mat3 toParent = glm::inverse(matrix);
    const glm::vec2 a = glm::vec2(
        toParent * glm::vec3(static_cast<float>(in.left), static_cast<float>(in.bottom), 1.0f));
    const glm::vec2 b =
        glm::vec2(toParent * glm::vec3(static_cast<float>(engine.ScreenWidth() - in.right),
                                       static_cast<float>(engine.ScreenHeight() - in.top), 1.0f));
    // A mirrored or turned parent can swap the two corners, hence min and max before clamping.
    const glm::vec2 low = glm::clamp(glm::min(a, b), glm::vec2(0.0f), parentSize);
    const glm::vec2 high = glm::clamp(glm::max(a, b), glm::vec2(0.0f), parentSize);
    // With no overlap between parent and safe area, the whole parent is kept rather than an empty
    // or negative size.
    if (high.x > low.x && high.y > low.y) {
        matrix = matrix * Translation(low);
        parentSize = high - low;
    }
}

void UiRect::WholeParentFrame(glm::mat3& matrix, glm::vec2& parentSize) const {
    // Plain objects between this rectangle and the parent one move, turn and scale it too,
    // about the parent's pivot.
    glm::mat3 plain(1.0f);
    const SceneObject* p = Object().Parent();
    for (; p && !p->Get<UiRect>(); p = p->Parent()) {
        // The walk goes outwards, so each further ancestor multiplies on the left and acts after
        // the nearer ones.
        plain = PlaneTransform(*p, glm::vec2(p->localPosition)) * plain;
    }
    if (const UiRect* parent = p ? p->Get<UiRect>() : nullptr) {
        parentSize = parent->LocalSize();
        const glm::vec2 pivotPoint = parent->pivot * parentSize;
        // Read from the right: move the parent's pivot to the origin, apply the plain objects
        // there, move back, then go to the screen.
        matrix =
            parent->ScreenMatrix() * Translation(pivotPoint) * plain * Translation(-pivotPoint);
        return;
    }
    const Engine& engine = GetEngine();
    matrix = plain;
    parentSize = glm::vec2(static_cast<float>(engine.ScreenWidth()),
                           static_cast<float>(engine.ScreenHeight()));
    // The outermost rectangle of a canvas lays out in the scaler's units.
    if (const auto* scaler = Object().Get<CanvasScaler>(); scaler && scaler->Enabled()) {
        const float f = scaler->ScaleFactor();
        if (f > 0 && std::isfinite(f)) {
            // Scaling the matrix up and the size down by the same factor still covers the screen:
            // 1080 pixels at factor 0.5 are 2160 units.
            matrix = matrix * glm::mat3(glm::vec3(f, 0, 0), glm::vec3(0, f, 0), glm::vec3(0, 0, 1));
            parentSize /= f;
        }
    }
}

void UiRect::SetEdges(glm::vec2 low, glm::vec2 high) {
    // The rectangle spans box + (high - low); its pivot sits between low and high as the pivot
    // sits between its edges.
    size = high - low;
    // With pivot 0.5, edges 180 and -200 give size -380 and position 180 - 190 = -10; LowEdge and
    // HighEdge then return 180 and -200.
    anchoredPosition = low + pivot * size;
}

glm::vec2 UiRect::LowEdge() const {
    return anchoredPosition - pivot * size;
}

glm::vec2 UiRect::HighEdge() const {
    return anchoredPosition + (glm::vec2(1.0f) - pivot) * size;
}

// Without stretching, the parent has no say in the size, so no ancestor is visited.
glm::vec2 UiRect::LocalSize() const {
    if (!Stretches()) {
        return size;
    }
    if (UiLayoutHeldStill::pass != 0) {
        ScreenMatrix();  // works the size out with the matrix, once a pass
        return heldSize;
    }
    glm::mat3 matrix;
    glm::vec2 parentSize;
    ParentFrame(matrix, parentSize);
    return SizeIn(parentSize);
}

std::uint64_t UiLayoutHeldStill::pass = 0;

UiLayoutHeldStill::UiLayoutHeldStill() : outer(pass) {
    static std::uint64_t passes = 0;
    if (outer == 0) {
        // Each outermost pass takes a fresh number, starting at 1, so matrices held from an
        // earlier pass never match. A nested one keeps the outer number and shares its results.
        pass = ++passes;
    }
}

UiLayoutHeldStill::~UiLayoutHeldStill() {
    pass = outer;
}

glm::mat3 UiRect::ScreenMatrix() const {
    const std::uint64_t pass = UiLayoutHeldStill::pass;
    if (pass == 0) {
        return WorkOutScreenMatrix();
    }
    if (heldPass != pass) {
        heldMatrix = WorkOutScreenMatrix();
        heldPass = pass;
    }
    return heldMatrix;
}

glm::mat3 UiRect::WorkOutScreenMatrix() const {
    glm::mat3 parent;
    glm::vec2 parentSize;
    ParentFrame(parent, parentSize);
    const glm::vec2 s = SizeIn(parentSize);
    // Stored here because LocalSize reads it right after ScreenMatrix during a pass.
    heldSize = s;
    const glm::vec2 box = anchorHigh - anchorLow;
    // For a list stretched over a parent 1920 high, with size -380, position -10 and pivot 0.5,
    // the pivot lands at 950 and the height is 1540: it spans 180 to 1720.
    const glm::vec2 at = (anchorLow + pivot * box) * parentSize + anchoredPosition;
    // Turned and scaled about the pivot, which sits at the anchor.
    return parent * PlaneTransform(Object(), at) * Translation(-pivot * s);
}

std::array<glm::vec2, 4> UiRect::ScreenCorners() const {
    const glm::mat3 m = ScreenMatrix();
    const glm::vec2 s = LocalSize();
    auto at = [&](float x, float y) { return glm::vec2(m * glm::vec3(x, y, 1.0f)); };
    return {at(0, 0), at(s.x, 0), at(s.x, s.y), at(0, s.y)};
}

ScreenRect UiRect::WorldRect() const {
    const auto corners = ScreenCorners();
    glm::vec2 low = corners[0];
    glm::vec2 high = corners[0];
    for (const auto& c : corners) {
        low = glm::min(low, c);
        high = glm::max(high, c);
    }
    return ScreenRect{low.x, low.y, high.x - low.x, high.y - low.y};
}

glm::vec2 UiRect::WorldPosition() const {
    return glm::vec2(ScreenMatrix() * glm::vec3(LocalSize() * 0.5f, 1.0f));
}

bool UiRect::ContainsScreenPoint(glm::vec2 point) const {
    const glm::mat3 m = ScreenMatrix();
    const float det = glm::determinant(glm::mat2(m));
    if (!(std::abs(det) > 1e-9f)) {
        return false;  // scaled to nothing: nothing to touch
    }
    // Taking the point back into the rectangle's own units turns the test into a plain bounds
    // check, however the rectangle is turned or mirrored.
    const glm::vec2 local = glm::vec2(glm::inverse(m) * glm::vec3(point, 1.0f));
    const glm::vec2 s = LocalSize();
    const float eps = 1e-3f;
    return local.x >= -eps && local.y >= -eps && local.x <= s.x + eps && local.y <= s.y + eps;
}

float UiRect::WorldRotationDegrees() const {
    const glm::mat3 m = ScreenMatrix();
    // This is the angle of the rectangle's own x axis, so a left-right mirror reads as a half
    // turn.
    return glm::degrees(std::atan2(m[0][1], m[0][0]));
}

float TextLabel::SmallestPixels(float pixelsPerUnit) const {
    const float readable = kSmallestReadablePoints * GetEngine().ScreenDensity();
    // For sizes 12 to 36 at 0.5 pixels per unit and density 2, the minimum is 6 pixels, the
    // readable size 12 and the cap 18, giving 12.
    return std::min(std::max(minFontSize * pixelsPerUnit, readable), fontSize * pixelsPerUnit);
}

void ImageElement::SetFillAmount(float value) {
    // NaN would pass through clamp unchanged, so it becomes 0 first.
    fillAmount = std::clamp(std::isnan(value) ? 0.0f : value, 0.0f, 1.0f);
}

void Button::Click() {
    if (interactable && IsActiveAndEnabled()) {
        onClick.Invoke();
    }
}

bool Button::OnTap(const PointerEvent&) {
    Click();
    return true;
}

void Toggle::SetIsOn(bool value) {
    if (isOn == value) {
        return;
    }
    // Stored before the listeners run, so they read the new value from IsOn.
    isOn = value;
    onValueChanged.Invoke(isOn);
}

bool Toggle::OnTap(const PointerEvent&) {
    if (interactable && IsActiveAndEnabled()) {
        SetIsOn(!isOn);
    }
    return true;
}

glm::vec2 ScrollView::Allowed(glm::vec2 delta) const {
    return {horizontal ? delta.x : 0.0f, vertical ? delta.y : 0.0f};
}

bool ScrollView::OnBeginDrag(const PointerEvent&) {
    dragging = true;
    velocity = glm::vec2(0.0f);
    lastDelta = glm::vec2(0.0f);
    onBeginDrag.Invoke();
    return true;
}

bool ScrollView::OnDrag(const PointerEvent& e) {
    const glm::vec2 d = Allowed({e.deltaX, e.deltaY});
    if (content) {
        content->anchoredPosition += d;
    }
    // Several drags may arrive in one frame; they add up until OnLateFrame turns them into a
    // speed.
    lastDelta += d;
    return true;
}

bool ScrollView::OnEndDrag(const PointerEvent&) {
    dragging = false;
    onEndDrag.Invoke();
    return true;
}

void ScrollView::OnLateFrame() {
    const double dt = GetEngine().Time().realDelta;
    if (dragging) {
        if (dt > 0) {
            // Smooth the drag speed so the glide after release follows the finger.
            const glm::vec2 current = lastDelta / static_cast<float>(dt);
            // From rest, 20 units in 0.02 s is a speed of 1000, blended to 500, then 750 if the
            // next frame matches. Frames without movement halve it, so a finger resting before
            // release leaves little glide.
            velocity = glm::mix(velocity, current, 0.5f);
        }
        lastDelta = glm::vec2(0.0f);
        return;
    }
    if (!inertia || !content || glm::length(velocity) < 1.0f) {
        velocity = glm::vec2(0.0f);
        return;
    }
    content->anchoredPosition += Allowed(velocity) * static_cast<float>(dt);
    // Raising the rate to the elapsed time makes the slowdown independent of frame rate: two
    // half-second frames leave the same 0.135 as one full second.
    velocity *= static_cast<float>(std::pow(decelerationRate, dt));
}

float CanvasScaler::ScaleFactor() const {
    if (mode == Mode::ConstantPixelSize) {
        return scaleFactor;
    }
    const Engine& engine = GetEngine();
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) {
        return 1;
    }
    if (mode == Mode::FitReference) {
        return std::min(engine.ScreenWidth() / referenceResolution.x,
                        engine.ScreenHeight() / referenceResolution.y);
    }
    const float w = std::log2(engine.ScreenWidth() / referenceResolution.x);
    const float h = std::log2(engine.ScreenHeight() / referenceResolution.y);
    const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // Blending logarithms treats doubling and halving as equal opposites: width factor 2 and
    // height factor 0.5 at an even blend give 1, where a plain average gives 1.25.
    return std::pow(2.0f, w + (h - w) * m);
}

void AspectRatioFitter::Apply() {
    auto* rect = Object().Get<UiRect>();
    if (!rect || mode == Mode::None || !(aspectRatio > 0)) {
        return;
    }
    // In the parent's own units: a zoomed or mirrored parent carries the fitted child along.
    glm::vec2 parent{static_cast<float>(GetEngine().ScreenWidth()),
                     static_cast<float>(GetEngine().ScreenHeight())};
    if (auto* p = rect->ParentRect()) {
        parent = p->LocalSize();
    }
    switch (mode) {
        case Mode::WidthControlsHeight:
            rect->size.y = rect->size.x / aspectRatio;
            break;
        case Mode::HeightControlsWidth:
            rect->size.x = rect->size.y * aspectRatio;
            break;
        case Mode::FitInParent:
        case Mode::EnvelopeParent: {
            // A rectangle turned a quarter (a camera picture shown upright) fits or covers its
            // parent as it is seen: against the parent's sides exchanged.
            const glm::vec3 across = Object().localRotation * glm::vec3(1, 0, 0);
            // The x axis pointing more up or down than sideways marks a quarter turn.
            if (std::abs(across.y) > std::abs(across.x)) {
                std::swap(parent.x, parent.y);
            }
            const bool parentWider = parent.x / std::max(parent.y, 1.0f) > aspectRatio;
            // For a 1000 by 500 parent and ratio 1, fitting follows the height (500 by 500) and
            // enveloping the width (1000 by 1000).
            const bool byHeight = (mode == Mode::FitInParent) == parentWider;
            // A single anchor point makes `size` the whole size; on a stretched box it would be
            // added to the parent's share.
            rect->SetAnchor(glm::vec2(0.5f));
            rect->anchoredPosition = glm::vec2(0.0f);
            rect->size = byHeight ? glm::vec2(parent.y * aspectRatio, parent.y)
                                  : glm::vec2(parent.x, parent.x / aspectRatio);
            break;
        }
        case Mode::None:
            break;
    }
}
