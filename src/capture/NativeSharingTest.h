// Sharing without the review: its button shares a screenshot of the whole screen (a PNG in the
// temporary cache folder) with a subject and a text, and the operation "ShareImage", reachable
// by name like a host message, shares a given file with the app's hashtags.
#pragma once

#include <cstddef>
#include <string>

#include "platform/ui/Ui.h"

class NativeSharingTest final : public Component {
public:
    static constexpr const char* kScreenshotName = "shared img.png";
    static constexpr const char* kSubject = "Subject goes here";
    static constexpr const char* kText = "Hello world!";
    static constexpr const char* kHashtags = "#Quorvandelistrame #KLO";
    // Longer path texts from the host are not taken.
    static constexpr std::size_t kMaxPathLength = 4096;

    NativeSharingTest();

    Ref<Button> ShareButton;  // the button on this object, taken before the first frame

    void OnShareAction();
    // The file at `imagepath` with the hashtag text and no subject.
    void ShareImage(const std::string& imagepath);

protected:
    void OnFirstFrame() override;

private:
    Routine TakeSSAndShare();
};
