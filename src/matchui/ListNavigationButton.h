// The match list's next and previous controls.
#pragma once

#include "platform/engine/Event.h"

class ListNavigationButton final : public Component {
public:
    Event<> OnClickEvent;

    bool OnTap(const PointerEvent&) override;
    bool OnPress(const PointerEvent&) override { return true; }
};
