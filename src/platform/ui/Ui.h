// State models of the 2D user interface: labels, images, buttons, toggles, rectangles, scroll
// views, the canvas scaler and the aspect-ratio fitter. The renderer draws them; the input
// system delivers presses, taps and drags to them.
//
//   auto& label = object.Add<TextLabel>();
//   label.text = "Loading matches";
//   auto& button = object.Add<Button>();
//   button.onClick.Add(*this, &BackToMatchList::OnClick);
#pragma once

#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Event.h"
#include "platform/render/Texture.h"

struct Colour {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Colour&, const Colour&) = default;
};

// A rectangle in screen pixels (origin bottom left).
struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0;
    bool Contains(float px, float py) const {
        return px >= x && py >= y && px <= x + width && py <= y + height;
    }
    glm::vec2 Centre() const { return {x + width / 2, y + height / 2}; }
};

// The rectangle of a user-interface element, relative to the nearest ancestor that has one
// (the screen for the outermost, through its canvas scaler). Position, rotation and scale,
// a negative scale included, compose from parent to child: a parent's mirror, turn and zoom
// carry its children with it. The object's local rotation and the x and y of its local scale
// turn and scale the rectangle about its pivot; its local position is not used. Plain objects
// between two rectangles move, turn and scale the inner one about the outer one's pivot.
//
// It hangs from an anchor box: `anchorLow` and `anchorHigh` are its bottom-left and top-right
// corners as fractions of the parent (0 to 1). Where the two meet the box is one point and
// `size` is the rectangle's whole size; where they lie apart the rectangle grows with the
// parent, `size` adding to the box's size (negative: smaller). The pivot sits at its own place
// in the box, moved by `anchoredPosition`. So a header hangs from the top, a footer from the
// bottom, a list fills what lies between, and a backdrop stretches:
//
//   header.SetAnchor({0.5f, 1});                 // its pivot on the top edge's middle
//   list.anchorLow = {0, 0};  list.anchorHigh = {1, 1};
//   list.SetEdges({0, 180}, {0, -200});          // 180 above the bottom, 200 below the top
//   header.insideSafeArea = true;                // below a notch, whatever the parent
class UiRect final : public Component {
public:
    glm::vec2 anchorLow{0.5f, 0.5f};
    glm::vec2 anchorHigh{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};  // the point of this rectangle placed in the anchor box
    glm::vec2 anchoredPosition{0.0f};
    glm::vec2 size{100.0f, 100.0f};
    // Laid out in the part of the parent that lies on the screen's safe area (Engine::SafeInsets)
    // instead of the whole parent: a header or a control stays clear of a notch, a camera hole,
    // rounded corners and the home indicator while a backdrop beside it still fills the screen.
    bool insideSafeArea = false;

    // Both corners of the anchor box at one point of the parent.
    void SetAnchor(glm::vec2 point) { anchorLow = anchorHigh = point; }
    // The anchor box is the whole parent: with `size` and `anchoredPosition` at zero the
    // rectangle fills it.
    void Stretch() {
        anchorLow = glm::vec2(0.0f);
        anchorHigh = glm::vec2(1.0f);
    }
    // Whether the anchor box spans some of the parent along x or y (the rectangle then grows
    // with the parent that way).
    bool Stretches() const { return anchorLow.x != anchorHigh.x || anchorLow.y != anchorHigh.y; }
    // Places the rectangle by its edges: `low` moves its bottom-left corner from the anchor
    // box's bottom-left one, `high` its top-right corner from the box's top-right one (in the
    // parent's units, positive right and up). The pivot keeps its place in the rectangle.
    void SetEdges(glm::vec2 low, glm::vec2 high);
    // The same offsets as they are now.
    glm::vec2 LowEdge() const;
    glm::vec2 HighEdge() const;

    // The size in the rectangle's own units, before any scale.
    glm::vec2 LocalSize() const;
    // Maps a point of the rectangle (origin its bottom-left corner, its own units) to screen
    // pixels (origin bottom left).
    glm::mat3 ScreenMatrix() const;
    // The corners on the screen: bottom left, bottom right, top right, top left of the
    // rectangle itself (a mirror swaps where they land).
    std::array<glm::vec2, 4> ScreenCorners() const;
    // The smallest upright screen rectangle that holds the drawn rectangle.
    ScreenRect WorldRect() const;
    // The centre of the drawn rectangle on the screen.
    glm::vec2 WorldPosition() const;
    // Whether a screen point lies on the drawn rectangle (turned and mirrored as it is drawn).
    bool ContainsScreenPoint(glm::vec2 point) const;
    UiRect* ParentRect() const;
    // The overall rotation of the element on the screen, in degrees counter-clockwise.
    float WorldRotationDegrees() const;

private:
    friend class UiLayoutHeldStill;
    // The frame this rectangle is laid out in: its matrix and its size in its own units (the
    // parent's safe part when insideSafeArea).
    void ParentFrame(glm::mat3& matrix, glm::vec2& parentSize) const;
    void WholeParentFrame(glm::mat3& matrix, glm::vec2& parentSize) const;
    glm::vec2 SizeIn(glm::vec2 parentSize) const {
        return size + (anchorHigh - anchorLow) * parentSize;
    }
    glm::mat3 WorkOutScreenMatrix() const;
    // The matrix and the size as worked out during the current held-still pass (see
    // UiLayoutHeldStill).
    mutable glm::mat3 heldMatrix{1.0f};
    mutable glm::vec2 heldSize{0.0f};
    mutable std::uint64_t heldPass = 0;
};

// While one lives, the layout holds still (nothing moves a rectangle: a renderer's walk over
// the canvas), so that each rectangle's screen matrix is worked out once and reused by its
// descendants instead of again from the screen down for every one of them.
class UiLayoutHeldStill {
public:
    UiLayoutHeldStill();
    ~UiLayoutHeldStill();
    UiLayoutHeldStill(const UiLayoutHeldStill&) = delete;
    UiLayoutHeldStill& operator=(const UiLayoutHeldStill&) = delete;

private:
    friend class UiRect;
    static std::uint64_t pass;  // 0: the layout may change at any time
    std::uint64_t outer;
};

class TextLabel final : public Component {
public:
    std::string text;
    Colour colour{0, 0, 0, 1};
    float fontSize = 36;
    bool bold = false;
    // Long texts get smaller, down to minFontSize, and are then cut with an ellipsis.
    bool shrinkToFit = false;
    float minFontSize = 12;

    // Shrinking stops at what can still be read on the device: this many density-independent
    // points.
    static constexpr float kSmallestReadablePoints = 6;
    // The smallest size in pixels a shrinking label is drawn at, its units being `pixelsPerUnit`
    // pixels on the screen: minFontSize, or the smallest readable size where that is more (never
    // more than fontSize).
    float SmallestPixels(float pixelsPerUnit) const;
};

class ImageElement final : public Component {
public:
    Colour colour;
    TexturePtr sprite;
    bool raycastTarget = true;
    float FillAmount() const { return fillAmount; }
    void SetFillAmount(float value);

private:
    float fillAmount = 1;
};

class RawImageElement final : public Component {
public:
    TexturePtr texture;
    Colour colour;
    bool raycastTarget = true;
};

class Button final : public Component {
public:
    Event<> onClick;
    bool interactable = true;
    // Presses the button as a tap would.
    void Click();
    bool OnTap(const PointerEvent&) override;
    bool OnPress(const PointerEvent&) override { return true; }
    bool OnRelease(const PointerEvent&) override { return true; }
};

class Toggle final : public Component {
public:
    Event<bool> onValueChanged;
    bool interactable = true;
    bool IsOn() const { return isOn; }
    // Listeners run only when the value changes.
    void SetIsOn(bool value);
    // Changes the value without telling the listeners (scene set-up).
    void SetIsOnWithoutNotify(bool value) { isOn = value; }
    bool OnTap(const PointerEvent&) override;
    bool OnPress(const PointerEvent&) override { return true; }
    bool OnRelease(const PointerEvent&) override { return true; }

private:
    bool isOn = false;
};

// A scroll view: dragging moves its content rectangle along the allowed axes; the content
// keeps gliding with its velocity after a drag and slows down.
class ScrollView final : public Component {
public:
    Ref<UiRect> content;
    bool horizontal = true;
    bool vertical = false;
    bool inertia = true;
    float decelerationRate = 0.135f;  // fraction of the velocity left after one second
    Event<> onBeginDrag;
    Event<> onEndDrag;

    glm::vec2 velocity{0.0f};
    bool Dragging() const { return dragging; }
    void StopMovement() { velocity = glm::vec2(0.0f); }

    bool OnPress(const PointerEvent&) override { return true; }
    bool OnBeginDrag(const PointerEvent& e) override;
    bool OnDrag(const PointerEvent& e) override;
    bool OnEndDrag(const PointerEvent& e) override;

protected:
    void OnLateFrame() override;

private:
    glm::vec2 Allowed(glm::vec2 delta) const;
    bool dragging = false;
    glm::vec2 lastDelta{0.0f};
};

// Scales a canvas, the outermost rectangle it sits on. With FitReference a design made for
// `referenceResolution` fits inside the screen by one factor, the smaller of width and height:
// the canvas is the reference's size one way and larger the other, which its anchored children
// take up (a taller phone gives a list more room, a tablet more width). With
// ScaleWithScreenSize the factor blends the two (`matchWidthOrHeight` 0 keeps the width, 1 the
// height); with ConstantPixelSize one unit is `scaleFactor` pixels whatever the screen.
class CanvasScaler final : public Component {
public:
    enum class Mode { ConstantPixelSize, ScaleWithScreenSize, FitReference };
    Mode mode = Mode::ScaleWithScreenSize;
    glm::vec2 referenceResolution{1080.0f, 1920.0f};
    float matchWidthOrHeight = 0.5f;
    float scaleFactor = 1;
    float ScaleFactor() const;
};

// Sizes its rectangle to keep `aspectRatio` (width / height). FitInParent and EnvelopeParent
// centre it inside or over its parent; a rectangle turned a quarter is fitted as it is seen.
class AspectRatioFitter final : public Component {
public:
    enum class Mode { None, WidthControlsHeight, HeightControlsWidth, FitInParent, EnvelopeParent };
    Mode mode = Mode::None;
    float aspectRatio = 1;
    void Apply();

protected:
    void OnFirstFrame() override { Apply(); }
    void OnLateFrame() override { Apply(); }
};
