#include "platform/ui/Ui.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

UiRect* UiRect::ParentRect() const {
    for (auto* p = Object().Parent(); p; p = p->Parent()) {
        if (auto* r = p->Get<UiRect>()) {
            return r;
        }
    }
    return nullptr;
}

ScreenRect UiRect::WorldRect() const {
    const Engine& engine = GetEngine();
    ScreenRect parent{0, 0, static_cast<float>(engine.ScreenWidth()),
                      static_cast<float>(engine.ScreenHeight())};
    if (auto* p = ParentRect()) {
        parent = p->WorldRect();
    }
    glm::vec2 s = size;
    if (stretch) {
        s += glm::vec2(parent.width, parent.height);
    }
    const glm::vec3 scale = Object().localScale;
    s *= glm::vec2(std::abs(scale.x), std::abs(scale.y));
    const glm::vec2 anchorPoint{parent.x + anchor.x * parent.width,
                                parent.y + anchor.y * parent.height};
    const glm::vec2 origin = anchorPoint + anchoredPosition - pivot * s;
    return ScreenRect{origin.x, origin.y, s.x, s.y};
}

float UiRect::WorldRotationDegrees() const {
    const glm::vec3 euler = glm::eulerAngles(Object().WorldRotation());
    return glm::degrees(euler.z);
}

void ImageElement::SetFillAmount(float value) {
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
    velocity *= static_cast<float>(std::pow(decelerationRate, dt));
}

void ScrollView::RemapReferences(const CloneMap& map) {
    map.Remap(content);
    onBeginDrag.RemapOwners(map);
    onEndDrag.RemapOwners(map);
}

float CanvasScaler::ScaleFactor() const {
    const Engine& engine = GetEngine();
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) {
        return 1;
    }
    const float w = std::log2(engine.ScreenWidth() / referenceResolution.x);
    const float h = std::log2(engine.ScreenHeight() / referenceResolution.y);
    const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    return std::pow(2.0f, w + (h - w) * m);
}

void AspectRatioFitter::Apply() {
    auto* rect = Object().Get<UiRect>();
    if (!rect || mode == Mode::None || !(aspectRatio > 0)) {
        return;
    }
    ScreenRect parent{0, 0, static_cast<float>(GetEngine().ScreenWidth()),
                      static_cast<float>(GetEngine().ScreenHeight())};
    if (auto* p = rect->ParentRect()) {
        parent = p->WorldRect();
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
            const bool parentWider = parent.width / std::max(parent.height, 1.0f) > aspectRatio;
            const bool byHeight = (mode == Mode::FitInParent) == parentWider;
            rect->stretch = false;
            rect->anchor = glm::vec2(0.5f);
            rect->anchoredPosition = glm::vec2(0.0f);
            rect->size = byHeight ? glm::vec2(parent.height * aspectRatio, parent.height)
                                  : glm::vec2(parent.width, parent.width / aspectRatio);
            break;
        }
        case Mode::None:
            break;
    }
}
