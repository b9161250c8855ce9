// The enlarged card's close control.
#pragma once

#include "platform/engine/Event.h"

class BigCardClose final : public Component {
public:
    Event<> CloseBigCard;

    bool OnTap(const PointerEvent&) override;
    bool OnPress(const PointerEvent&) override { return true; }
};
