// Ends the splash: tells its listeners, then hides the splash object.
#pragma once

#include "platform/engine/Event.h"

class SplashScreenController final : public Component {
public:
    Event<> OnSplashScreenEnded;

    void EndSplashScreen();
};
