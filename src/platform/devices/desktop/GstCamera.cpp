#include "platform/devices/desktop/GstCamera.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

namespace gstcamera {

namespace {

// The Debian package that holds each element we create, for the message when one is missing.
const char* PackageOf(const char* element) {
    if (std::strcmp(element, "v4l2src") == 0) {
        return "gstreamer1.0-plugins-good";
    }
    return "gstreamer1.0-plugins-base";
}

GstElement* Make(const char* factory, std::string& whyNot) {
    GstElement* element = gst_element_factory_make(factory, nullptr);
    if (!element && whyNot.empty()) {
        whyNot = std::string("the GStreamer element \"") + factory + "\" is missing (install " +
                 PackageOf(factory) + ")";
    }
    return element;
}

std::string ErrorText(GstMessage* message) {
    GError* error = nullptr;
    gchar* debug = nullptr;
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        gst_message_parse_error(message, &error, &debug);
    } else {
        gst_message_parse_warning(message, &error, &debug);
    }
    std::string text = error ? error->message : "unknown GStreamer error";
    // For a missing plug-in only the detail names what is missing ("Missing decoder: ...").
    if (debug) {
        std::string detail = debug;
        if (auto missing = detail.find("Missing "); missing != std::string::npos) {
            detail = detail.substr(missing);
            // Debian's decoders beyond the base and good plug-ins (H.264 among them) are in
            // gstreamer1.0-libav.
            text += " (" + detail.substr(0, detail.find('\n')) +
                    "; install gstreamer1.0-libav for more decoders)";
        }
    }
    if (error) {
        g_error_free(error);
    }
    g_free(debug);
    return text;
}

}  // namespace

namespace {
std::string& RegistryFile() {
    static std::string file;
    return file;
}
}  // namespace

void SetRegistryFile(const std::string& file) {
    RegistryFile() = file;
}

bool Start(std::string& whyNot) {
    static std::once_flag once;
    static bool started = false;
    static std::string failure;
    std::call_once(once, [&] {
        if (!RegistryFile().empty()) {
            setenv("GST_REGISTRY", RegistryFile().c_str(), 1);
        }
        GError* error = nullptr;
        started = gst_init_check(nullptr, nullptr, &error);
        if (!started) {
            failure = error ? error->message : "GStreamer could not start";
        }
        if (error) {
            g_error_free(error);
        }
    });
    whyNot = failure;
    return started;
}

std::vector<Webcam> ListWebcams() {
    std::vector<Webcam> out;
    std::string whyNot;
    if (!Start(whyNot)) {
        return out;
    }
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    GstCaps* raw = gst_caps_new_empty_simple("video/x-raw");
    gst_device_monitor_add_filter(monitor, "Video/Source", raw);
    gst_caps_unref(raw);
    if (!gst_device_monitor_start(monitor)) {
        gst_object_unref(monitor);
        return out;
    }
    GList* devices = gst_device_monitor_get_devices(monitor);
    for (GList* item = devices; item; item = item->next) {
        GstDevice* device = GST_DEVICE(item->data);
        Webcam cam;
        gchar* name = gst_device_get_display_name(device);
        cam.device.name = name ? name : "Webcam";
        g_free(name);
        // A webcam faces its user unless the system says where it sits.
        cam.device.isFrontFacing = true;
        if (GstStructure* props = gst_device_get_properties(device)) {
            for (const char* key : {"device.path", "api.v4l2.path"}) {
                if (const gchar* path = gst_structure_get_string(props, key); path) {
                    cam.path = path;
                    break;
                }
            }
            for (const char* key : {"api.libcamera.location", "camera.location"}) {
                if (const gchar* where = gst_structure_get_string(props, key); where) {
                    cam.device.isFrontFacing = std::strcmp(where, "back") != 0;
                }
            }
            gst_structure_free(props);
        }
        if (GstCaps* caps = gst_device_get_caps(device)) {
            for (guint i = 0; i < gst_caps_get_size(caps); ++i) {
                const GstStructure* s = gst_caps_get_structure(caps, i);
                int w = 0;
                int h = 0;
                if (gst_structure_get_int(s, "width", &w) &&
                    gst_structure_get_int(s, "height", &h)) {
                    CameraResolution r{w, h};
                    auto& list = cam.device.availableResolutions;
                    if (std::find(list.begin(), list.end(), r) == list.end()) {
                        list.push_back(r);
                    }
                }
            }
            gst_caps_unref(caps);
        }
        out.push_back(std::move(cam));
    }
    g_list_free_full(devices, gst_object_unref);
    gst_device_monitor_stop(monitor);
    gst_object_unref(monitor);
    return out;
}

struct Pipeline::Impl {
    std::string name;
    CameraSource source;
    bool live = false;
    GstElement* pipeline = nullptr;
    GstElement* convert = nullptr;
    GstElement* sink = nullptr;
    GstBus* bus = nullptr;

    std::vector<std::string> problems;
    double lastAgeMs = -1;

    // The pipeline's running time now less the frame's time stamp.
    double Age(GstSample* sample) const {
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        GstClock* clock = gst_element_get_clock(pipeline);
        if (!buffer || !clock || !GST_BUFFER_PTS_IS_VALID(buffer)) {
            if (clock) {
                gst_object_unref(clock);
            }
            return -1;
        }
        const GstClockTime running =
            gst_clock_get_time(clock) - gst_element_get_base_time(pipeline);
        gst_object_unref(clock);
        return (static_cast<double>(running) - static_cast<double>(GST_BUFFER_PTS(buffer))) / 1e6;
    }

    // The bus's errors, and the end of a stream that should not end; a file's end is handled
    // where its frames are taken.
    void CollectProblems() {
        if (!bus) {
            return;
        }
        while (GstMessage* message = gst_bus_pop_filtered(
                   bus, static_cast<GstMessageType>(GST_MESSAGE_ERROR | GST_MESSAGE_EOS))) {
            if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
                problems.push_back(ErrorText(message));
            } else if (source.kind != CameraSource::Kind::File) {
                problems.push_back("the camera's stream ended");
            }
            gst_message_unref(message);
        }
    }

    // One picture into `into`, resized to it.
    static bool Copy(GstSample* sample, Texture& into) {
        GstVideoInfo info;
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        GstCaps* caps = gst_sample_get_caps(sample);
        GstMapInfo map;
        if (!buffer || !caps || !gst_video_info_from_caps(&info, caps) ||
            !gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            return false;
        }
        bool ok = false;
        const int w = GST_VIDEO_INFO_WIDTH(&info);
        const int h = GST_VIDEO_INFO_HEIGHT(&info);
        const auto stride = static_cast<std::size_t>(GST_VIDEO_INFO_PLANE_STRIDE(&info, 0));
        const std::size_t row = static_cast<std::size_t>(w) * 4;
        if (w > 0 && h > 0 && stride >= row && map.size >= stride * (h - 1) + row) {
            if (into.Width() != w || into.Height() != h) {
                into.Resize(w, h);
            }
            std::uint8_t* out = into.Pixels().data();
            if (stride == row) {
                std::memcpy(out, map.data, row * h);
            } else {
                for (int y = 0; y < h; ++y) {
                    std::memcpy(out + row * y, map.data + stride * y, row);
                }
            }
            ok = true;
        }
        gst_buffer_unmap(buffer, &map);
        return ok;
    }

    ~Impl() {
        if (pipeline) {
            gst_element_set_state(pipeline, GST_STATE_NULL);
            gst_object_unref(pipeline);
        }
        if (bus) {
            gst_object_unref(bus);
        }
    }

    // A decoder's pads appear once it knows the stream: link the first video pad.
    static void OnPadAdded(GstElement*, GstPad* pad, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        GstPad* target = gst_element_get_static_pad(self->convert, "sink");
        if (!gst_pad_is_linked(target)) {
            GstCaps* caps = gst_pad_get_current_caps(pad);
            if (!caps) {
                caps = gst_pad_query_caps(pad, nullptr);
            }
            const GstStructure* s = caps ? gst_caps_get_structure(caps, 0) : nullptr;
            if (s && g_str_has_prefix(gst_structure_get_name(s), "video/")) {
                gst_pad_link(pad, target);
            }
            if (caps) {
                gst_caps_unref(caps);
            }
        }
        gst_object_unref(target);
    }
};

Pipeline::Pipeline(std::unique_ptr<Impl> i) : impl(std::move(i)) {}

Pipeline::~Pipeline() = default;

std::unique_ptr<Pipeline> Pipeline::Open(const std::string& name, const CameraSource& source,
                                         int width, int height, bool live, std::string& whyNot) {
    whyNot.clear();
    if (!Start(whyNot)) {
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->name = name;
    impl->source = source;
    // Devices are live whatever the clock: they run at their own pace.
    impl->live = live || source.kind == CameraSource::Kind::Device;
    impl->pipeline = gst_pipeline_new(name.c_str());
    gst_object_ref_sink(impl->pipeline);

    // Elements are made one by one and paths are set as properties, never parsed from a text,
    // so no path can change the pipeline.
    std::vector<GstElement*> head;
    switch (source.kind) {
        case CameraSource::Kind::ColourBars: {
            GstElement* src = Make("videotestsrc", whyNot);
            if (src) {
                g_object_set(src, "is-live", impl->live ? TRUE : FALSE, "horizontal-speed", 4,
                             nullptr);
                gst_util_set_object_arg(G_OBJECT(src), "pattern", "smpte");
            }
            head.push_back(src);
            break;
        }
        case CameraSource::Kind::Device: {
            GstElement* src = Make("v4l2src", whyNot);
            if (src) {
                g_object_set(src, "device", source.path.c_str(), nullptr);
            }
            head.push_back(src);
            break;
        }
        case CameraSource::Kind::File: {
            GstElement* src = Make("filesrc", whyNot);
            if (src) {
                g_object_set(src, "location", source.path.c_str(), nullptr);
            }
            head.push_back(src);
            head.push_back(Make("decodebin", whyNot));
            break;
        }
        case CameraSource::Kind::Pattern:
            whyNot = "the drawn test pattern needs no GStreamer";
            return nullptr;
    }
    impl->convert = Make("videoconvert", whyNot);
    GstElement* scale = Make("videoscale", whyNot);
    GstElement* filter = Make("capsfilter", whyNot);
    impl->sink = Make("appsink", whyNot);
    std::vector<GstElement*> tail{impl->convert, scale, filter, impl->sink};
    std::vector<GstElement*> all = head;
    all.insert(all.end(), tail.begin(), tail.end());
    if (std::find(all.begin(), all.end(), nullptr) != all.end()) {
        for (GstElement* e : all) {
            if (e) {
                gst_object_unref(gst_object_ref_sink(e));
            }
        }
        return nullptr;
    }
    for (GstElement* e : all) {
        gst_bin_add(GST_BIN(impl->pipeline), e);
    }

    GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "RGBA", "width",
                                        G_TYPE_INT, width, "height", G_TYPE_INT, height, nullptr);
    if (source.kind == CameraSource::Kind::ColourBars) {
        gst_caps_set_simple(caps, "framerate", GST_TYPE_FRACTION, 30, 1, nullptr);
    }
    g_object_set(filter, "caps", caps, nullptr);
    gst_caps_unref(caps);
    // Live: keep only the newest picture. Otherwise every frame waits to be taken; a file in real
    // time also keeps its own pace.
    const bool fileInRealTime = live && source.kind == CameraSource::Kind::File;
    g_object_set(impl->sink, "max-buffers", impl->live ? 1u : 2u, "drop",
                 (impl->live && !fileInRealTime) ? TRUE : FALSE, "sync",
                 fileInRealTime ? TRUE : FALSE, "emit-signals", FALSE, nullptr);

    bool linked = gst_element_link_many(impl->convert, scale, filter, impl->sink, nullptr);
    if (source.kind == CameraSource::Kind::File) {
        linked = linked && gst_element_link(head[0], head[1]);
        g_signal_connect(head[1], "pad-added", G_CALLBACK(&Impl::OnPadAdded), impl.get());
    } else {
        linked = linked && gst_element_link(head[0], impl->convert);
    }
    if (!linked) {
        whyNot = "the camera's GStreamer elements could not be linked";
        return nullptr;
    }
    impl->bus = gst_element_get_bus(impl->pipeline);
    return std::unique_ptr<Pipeline>(new Pipeline(std::move(impl)));
}

bool Pipeline::Play(std::string& whyNot) {
    if (gst_element_set_state(impl->pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE) {
        return true;
    }
    auto problems = TakeProblems();
    whyNot = problems.empty() ? "the camera could not start" : problems.front();
    gst_element_set_state(impl->pipeline, GST_STATE_NULL);
    return false;
}

void Pipeline::Pause() {
    // Stopped, not paused: a device is released for other programs.
    gst_element_set_state(impl->pipeline, GST_STATE_NULL);
}

bool Pipeline::TakeFrame(Texture& into, int waitMs) {
    auto* sink = GST_APP_SINK(impl->sink);
    const gint64 deadline = g_get_monotonic_time() + static_cast<gint64>(waitMs) * 1000;
    for (;;) {
        // Waiting in short slices lets an error or a file's end cut the wait short.
        const GstClockTime slice = impl->live ? 0 : 20 * GST_MSECOND;
        if (GstSample* sample = gst_app_sink_try_pull_sample(sink, slice)) {
            const bool ok = impl->Copy(sample, into);
            impl->lastAgeMs = impl->Age(sample);
            gst_sample_unref(sample);
            return ok;
        }
        if (impl->source.kind == CameraSource::Kind::File && gst_app_sink_is_eos(sink)) {
            // A file stands in for a camera that never ends: play it again.
            if (!gst_element_seek_simple(
                    impl->pipeline, GST_FORMAT_TIME,
                    static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT), 0)) {
                impl->problems.push_back("the video file cannot be played again from its start");
                return false;
            }
            if (impl->live) {
                return false;
            }
            continue;
        }
        impl->CollectProblems();
        if (impl->live || !impl->problems.empty() || g_get_monotonic_time() >= deadline) {
            return false;
        }
    }
}

double Pipeline::LastFrameAgeMs() const {
    return impl->lastAgeMs;
}

std::vector<std::string> Pipeline::TakeProblems() {
    impl->CollectProblems();
    return std::exchange(impl->problems, {});
}

}  // namespace gstcamera
