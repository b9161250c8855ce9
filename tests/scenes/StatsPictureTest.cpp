// What the statistics screen looks like: the list drawn by the renderer shows the flags.
#include <gtest/gtest.h>

#include <fstream>

#include "SampleBackend.h"
#include "app/DesktopSystem.h"
#include "matchdata/DataLocator.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/ScreenCapture.h"
#include "platform/ui/Ui.h"
#include "shell/AppStatesPublisher.h"

TEST(StatsPicture, TheListShowsEachEntrysFlags) {
    SampleBackend backend;
    std::string error;
    ASSERT_TRUE(backend.Start(&error)) << error;
    DesktopSystem system(true);
    system.engine.SetPlatform(RunPlatform::Android);
    system.host.extras = {
        {"SceneName", "MatchStats"}, {"CompId", "demo"}, {"BaseUrl", backend.BaseUrl()}};
    system.Launch("Launcher");
    ASSERT_TRUE(system.StepUntil(
        [&] {
            auto* publisher = system.engine.FindFirst<AppStatesPublisher>();
            return publisher && publisher->currentState == KLOAppStates::AppStates::MatchListing;
        },
        3000));
    system.renderer.DrawScreen(system.engine);
    const Texture& screen = ScreenPicture::Current();
    std::ofstream(std::string(KLO_BINARY_DIR) + "/stats-list.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(EncodePng(screen).data()),
               static_cast<std::streamsize>(EncodePng(screen).size()));

    // France (blue, white, red) is team A of the first "Running" entry.
    SceneObject* flag =
        system.engine.FindPath("Canvas/DataMenues/RunningMatches/MatchMenuItem0/FlagA");
    ASSERT_NE(flag, nullptr);
    const ScreenRect r = flag->Get<UiRect>()->WorldRect();
    int blue = 0, red = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y) {
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
            const Rgba p = screen.GetPixel(x, screen.Height() - 1 - y);
            blue += (p.b > 140 && p.r < 40) ? 1 : 0;
            red += (p.r > 200 && p.g < 100 && p.b < 90) ? 1 : 0;
        }
    }
    EXPECT_GT(blue, 500);
    EXPECT_GT(red, 500);
}
