// Goes back from the match detail to the list by publishing MatchListing.
#pragma once

#include "shell/AppStateSetter.h"

class BackToMatchList final : public Component {
public:
    bool IneditorTest = false;
    Ref<AppStateSetter> stateSetter;

    void GoBack();
    bool OnTap(const PointerEvent&) override;

protected:
    void OnCreate() override;
};
