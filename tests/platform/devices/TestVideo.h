// GStreamer in tests: its registry in a folder of the test run's own, and short video files.
#pragma once

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/devices/desktop/GstCamera.h"
#include "support/TempFolder.h"

// GStreamer reads its plug-in registry when it is initialised, so the path is set in a global
// environment, which googletest runs before the first test.
class GstRegistryInTempFolder : public ::testing::Environment {
public:
    void SetUp() override { gstcamera::SetRegistryFile((folder / "registry.bin").string()); }
    TempFolder folder;
};
// Being inline, the variable exists once however many test files include this header, so the
// environment is registered once. Googletest owns and deletes the object.
inline const auto* const kGstRegistry =
    ::testing::AddGlobalTestEnvironment(new GstRegistryInTempFolder);

// A VP8 video of `frames` frames of GStreamer's test picture `pattern` at `path`.
inline void MakeTestVideo(const std::string& path, int frames,
                          const std::string& pattern = "ball") {
    std::string whyNot;
    ASSERT_TRUE(gstcamera::Start(whyNot)) << whyNot;
    GstElement* src = gst_element_factory_make("videotestsrc", nullptr);
    GstElement* caps = gst_element_factory_make("capsfilter", nullptr);
    GstElement* encode = gst_element_factory_make("vp8enc", nullptr);
    GstElement* mux = gst_element_factory_make("webmmux", nullptr);
    GstElement* sink = gst_element_factory_make("filesink", nullptr);
    ASSERT_TRUE(src && caps && encode && mux && sink) << "GStreamer's good plug-ins are missing";
    // The pattern is an enum property, and this call converts its name from text.
    gst_util_set_object_arg(G_OBJECT(src), "pattern", pattern.c_str());
    // Ends the stream after this many frames. Without it the source would run on and the wait
    // below would time out.
    g_object_set(src, "num-buffers", frames, nullptr);
    GstCaps* size = gst_caps_from_string("video/x-raw,width=160,height=120,framerate=30/1");
    g_object_set(caps, "caps", size, nullptr);
    // The property holds its own reference, so ours is released.
    gst_caps_unref(size);
    g_object_set(sink, "location", path.c_str(), nullptr);
    GstElement* pipeline = gst_pipeline_new(nullptr);
    // The pipeline takes ownership of the elements, so releasing it later frees them too.
    gst_bin_add_many(GST_BIN(pipeline), src, caps, encode, mux, sink, nullptr);
    ASSERT_TRUE(gst_element_link_many(src, caps, encode, mux, sink, nullptr));
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    // Returns null after 20 seconds without either message.
    GstMessage* done = gst_bus_timed_pop_filtered(
        bus, 20 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    EXPECT_TRUE(done && GST_MESSAGE_TYPE(done) == GST_MESSAGE_EOS) << "the video was not written";
    if (done) {
        gst_message_unref(done);
    }
    gst_object_unref(bus);
    // Elements must be back in the null state before the last reference goes.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
}
