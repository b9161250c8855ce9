/*
 * Builds the text once, on the first frame, so parameters that change later do not show.
 */
#include "shell/DisplayNativeMessage.h"

#include "shell/DatatAcrossScenes.h"

void DisplayNativeMessage::OnFirstFrame() {
    if (!LogScreen) {
        return;
    }
    LogScreen->text = "CompID =" + DatatAcrossScenes::CompID +
                      "matchID =" + DatatAcrossScenes::MatchID +
                      "baseURL =" + DatatAcrossScenes::BaseURL;
}
