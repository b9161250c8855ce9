// klo's --cameras: which source stands in for each of the phone's cameras.
#include "app/CameraChoice.h"

#include <gtest/gtest.h>

namespace {

// Takes option text through its two steps: ParseCameraChoice fills a CameraChoice or refuses with
// an error, and ChooseCameras turns the choice into a list of cameras plus notes for the user.
// Every call here asks for a headless run, so the expected sources do not depend on a display. A
// default CameraChoice stands for the option not being given, which differs from naming one side
// only.
TEST(CameraChoice, EachSideTakesItsSourceAndALeftOutSideHasNoCamera) {
    struct Case {
        const char* text;
        std::vector<std::pair<bool, CameraSource::Kind>> cameras;  // front-facing, source
        std::string path;                                          // of the last camera
    } cases[] = {
        {"front=test,back=test",
         {{true, CameraSource::Kind::ColourBars}, {false, CameraSource::Kind::ColourBars}},
         ""},
        {"back=/dev/video3", {{false, CameraSource::Kind::Device}}, "/dev/video3"},
        {"front=clips/me.webm", {{true, CameraSource::Kind::File}}, "clips/me.webm"},
        // A quoted source keeps its commas and escaped quotes.
        {"back=\"clips/a, b.webm\"", {{false, CameraSource::Kind::File}}, "clips/a, b.webm"},
        {"front=test,back=\"x\\\"y,z.png\"",
         {{true, CameraSource::Kind::ColourBars}, {false, CameraSource::Kind::File}},
         "x\"y,z.png"},
        // No webcam on a test machine: "auto" shows the colour bars and says so.
        {"front=auto", {{true, CameraSource::Kind::ColourBars}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CameraChoice choice;
        std::string error;
        ASSERT_TRUE(ParseCameraChoice(c.text, choice, error)) << error;
        std::vector<std::string> notes;
        const auto cameras = ChooseCameras(choice, /*headless=*/true, notes);
        // This must stop the test on a mismatch, since the loop below indexes both lists with the
        // same i and back() needs at least one camera.
        ASSERT_EQ(cameras.size(), c.cameras.size());
        for (std::size_t i = 0; i < cameras.size(); ++i) {
            EXPECT_EQ(cameras[i].device.isFrontFacing, c.cameras[i].first);
            EXPECT_EQ(cameras[i].source.kind, c.cameras[i].second);
        }
        EXPECT_EQ(cameras.back().source.path, c.path);
        // Replacing "auto" with colour bars leaves exactly one note; asking for "test" by name
        // gives the same bars and none.
        EXPECT_EQ(notes.size(), std::string(c.text) == "front=auto" ? 1u : 0u);
    }
}

TEST(CameraChoice, ABadChoiceIsRefusedWithItsReason) {
    // Among the refused texts are a side given twice, an unknown side, a quote that never closes
    // and letters following a closing quote.
    for (const char* text : {"", "front", "front=", "side=test", "front=test,front=auto", ",",
                             "front=\"a,b.webm", "front=\"a\"b,back=test", "front=\"\""}) {
        SCOPED_TRACE(text);
        CameraChoice choice;
        std::string error;
        EXPECT_FALSE(ParseCameraChoice(text, choice, error));
        EXPECT_NE(error.find("--cameras"), std::string::npos);
    }
}

TEST(CameraChoice, WithoutTheOptionHeadlessRunsHaveTwoTestCameras) {
    std::vector<std::string> notes;
    const auto cameras = ChooseCameras(CameraChoice{}, /*headless=*/true, notes);
    // Front comes first and back second, and the checks below rely on that order.
    ASSERT_EQ(cameras.size(), 2u);
    EXPECT_TRUE(cameras[0].device.isFrontFacing);
    EXPECT_FALSE(cameras[1].device.isFrontFacing);
    for (const auto& c : cameras) {
        EXPECT_EQ(c.source.kind, CameraSource::Kind::ColourBars);
    }
    EXPECT_TRUE(notes.empty()) << "headless runs use test cameras by design";
}

}  // namespace
