/*
 * Builds and runs one GStreamer pipeline per camera source and hands its pictures out as RGBA
 * textures. Open checks the path, starts GStreamer and joins source, optional decoder, conversion,
 * crop, scaling and flip to an appsink; Play must follow before TakeFrame can pull pictures from
 * it. Impl holds what both sides share: GStreamer's streaming threads count arriving frames and
 * link decoder pads through a raw pointer to it, while the caller drains the appsink and the bus.
 * Errors gather in Impl's problem list, which makes TakeFrame give up until TakeProblems empties
 * it.
 */
#include "platform/devices/desktop/GstCamera.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

namespace gstcamera {

namespace {

// The Debian package that holds each element we create, for the message when one is missing.
const char* PackageOf(const char* element) {
    for (const char* good : {"v4l2src", "imagefreeze", "videoflip", "aspectratiocrop"}) {
        if (std::strcmp(element, good) == 0) {
            return "gstreamer1.0-plugins-good";
        }
    }
    return "gstreamer1.0-plugins-base";
}

// The element comes back floating, owned by nobody until a bin takes it. A null is returned rather
// than acted on, so Open can look at all its elements at once; only the first missing one is
// named, as a reason already in `whyNot` is kept.
GstElement* Make(const char* factory, std::string& whyNot) {
    GstElement* element = gst_element_factory_make(factory, nullptr);
    if (!element && whyNot.empty()) {
        whyNot = std::string("the GStreamer element \"") + factory + "\" is missing (install " +
                 PackageOf(factory) + ")";
    }
    return element;
}

// Joins the short message with the one useful line of the debug detail. A detail such as "x.c(12):
// run:\nMissing decoder: ABC\nmore" adds "(Missing decoder: ABC; install ...)": the text before
// "Missing " and the text after that line's end are cut away. Without a line end, the rest of the
// detail is taken whole.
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
    // g_error_free must not be given null, unlike g_free below, so only this one is guarded.
    if (error) {
        g_error_free(error);
    }
    g_free(debug);
    return text;
}

}  // namespace

namespace {
// A static inside a function is built at its first use, so the path can be set even while other
// files' globals are still being constructed.
std::string& RegistryFile() {
    static std::string file;
    return file;
}
}  // namespace

void SetRegistryFile(const std::string& file) {
    RegistryFile() = file;
}

// Later calls skip the work and repeat the first outcome: the result and its reason are kept in
// statics, so a failed start is not tried again. `whyNot` is overwritten either way and ends up
// empty on success.
bool Start(std::string& whyNot) {
    static std::once_flag once;
    static bool started = false;
    static std::string failure;
    std::call_once(once, [&] {
        // GStreamer reads this variable while it initialises, so it has to be set before
        // gst_init_check. For the same reason a SetRegistryFile after the first Start changes
        // nothing. The last argument, 1, replaces a value the environment already holds.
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

namespace {

// What a file that is not a plain file is, for the reason a camera refuses it.
const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "a folder";
    }
    if (S_ISFIFO(mode)) {
        return "a pipe (FIFO)";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    if (S_ISCHR(mode)) {
        return "a device";
    }
    if (S_ISBLK(mode)) {
        return "a block device";
    }
    return "not a regular file";
}

// Takes the error number as an argument, so callers pass `errno` straight after the failed call,
// before another call can change it.
std::string ErrnoText(int error, const std::string& path) {
    switch (error) {
        case ENOENT:
            return "nothing at " + path;
        case ENOTDIR:
            return "a part of " + path + " is not a folder";
        case ELOOP:
            return path + " is a loop of symbolic links";
        case ENAMETOOLONG:
            return "the path is too long (" + std::to_string(path.size()) + " bytes)";
        case EACCES:
        case EPERM:
            return path + " cannot be read (permission denied)";
        default:
            return path + ": " + std::strerror(error);
    }
}

}  // namespace

namespace {

// A picture file rather than a video, by its first bytes: PNG, JPEG, GIF, BMP or WebP.
bool IsStillPicture(const std::string& path) {
    // Twelve bytes are enough for the longest test: WebP has its second mark at offset 8, four
    // bytes long. A file that cannot be opened counts as no picture, and the pipeline is then
    // built as for a video.
    unsigned char head[12] = {};
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const ssize_t got = ::read(fd, head, sizeof head);
    ::close(fd);
    // Compares only bytes that were really read. A 3-byte file can match JPEG's three bytes but
    // not PNG's four, and a failed read (-1) matches nothing.
    auto starts = [&](std::initializer_list<unsigned char> magic, std::size_t at = 0) {
        if (got < static_cast<ssize_t>(at + magic.size())) {
            return false;
        }
        return std::equal(magic.begin(), magic.end(), head + at);
    };
    return starts({0x89, 'P', 'N', 'G'}) || starts({0xFF, 0xD8, 0xFF}) ||
           starts({'G', 'I', 'F', '8'}) || starts({'B', 'M'}) ||
           (starts({'R', 'I', 'F', 'F'}) && starts({'W', 'E', 'B', 'P'}, 8));
}

}  // namespace

// These four methods exchange width and height; the two diagonals do so as well because they
// mirror the picture across a diagonal. Open relies on this to choose the size before the flip, so
// a method missing here would give caps that the flip cannot satisfy.
bool FrameLayout::QuarterTurn() const {
    return flip == "clockwise" || flip == "counterclockwise" || flip == "upper-left-diagonal" ||
           flip == "upper-right-diagonal";
}

// Sources without a path pass at once. For the others the cheap tests on the text come first, then
// a look at what the path names, and only then an open, so a pipe or a folder is refused before it
// is touched.
bool CheckSourcePath(const CameraSource& source, std::string& whyNot) {
    const bool file = source.kind == CameraSource::Kind::File;
    if (!file && source.kind != CameraSource::Kind::Device) {
        return true;
    }
    const std::string& path = source.path;
    if (path.empty()) {
        whyNot = "no path given";
        return false;
    }
    // The system calls below take a C string, which ends at the first NUL: "a\0b" would be checked
    // as "a", a different file from the one the string holds.
    if (path.find('\0') != std::string::npos) {
        whyNot = "the path holds a NUL byte";
        return false;
    }
    struct stat info {};
    // stat follows symbolic links, so a link to a video passes as the video itself, and a link
    // that leads nowhere is reported as nothing at the path.
    if (::stat(path.c_str(), &info) != 0) {
        whyNot = ErrnoText(errno, path);
        return false;
    }
    const bool fits = file ? S_ISREG(info.st_mode) : S_ISCHR(info.st_mode);
    if (!fits) {
        whyNot = path + " is " + KindOf(info.st_mode) + ", not " +
                 (file ? "a video file or picture" : "a camera device");
        return false;
    }
    // Opened once without blocking, to learn that it can be read; what is opened is checked
    // again, in case the path changed since the look above.
    const int fd = ::open(path.c_str(), (file ? O_RDONLY : O_RDWR) | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        whyNot = ErrnoText(errno, path);
        return false;
    }
    struct stat opened {};
    const bool same =
        ::fstat(fd, &opened) == 0 && (file ? S_ISREG(opened.st_mode) : S_ISCHR(opened.st_mode));
    ::close(fd);
    if (!same) {
        whyNot = path + " changed while it was opened";
        return false;
    }
    return true;
}

// Takes a snapshot: the monitor is started, asked once and stopped again. An empty list can mean
// that there is no webcam, that GStreamer did not start or that the monitor did not; the reason is
// not passed on.
std::vector<Webcam> ListWebcams() {
    std::vector<Webcam> out;
    std::string whyNot;
    if (!Start(whyNot)) {
        return out;
    }
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    GstCaps* raw = gst_caps_new_empty_simple("video/x-raw");
    // Only video sources that can deliver raw pictures match this filter.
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
            // The first key present wins. The string belongs to `props`, so it is copied into the
            // webcam before the structure is freed.
            for (const char* key : {"device.path", "api.v4l2.path"}) {
                if (const gchar* path = gst_structure_get_string(props, key); path) {
                    cam.path = path;
                    break;
                }
            }
            // Only "back" turns the camera away from the user; other values, such as "external",
            // leave it front-facing. There is no break, so when both keys are present the second
            // one decides.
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
                // The same size usually appears once per pixel format: 640 x 480 in two formats is
                // two structures but one entry here. A width or height given as a range or a list
                // is not a plain int, so that structure is skipped. The order of first appearance
                // is kept.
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
    // The list and a reference to each device in it belong to the caller, so both are released
    // here.
    g_list_free_full(devices, gst_object_unref);
    gst_device_monitor_stop(monitor);
    gst_object_unref(monitor);
    return out;
}

// Owns one reference to the pipeline and one to its bus. The element pointers are borrowed: the
// pipeline's bin owns the elements and keeps them alive until the destructor lets it go.
struct Pipeline::Impl {
    std::string name;
    CameraSource source;
    bool live = false;
    GstElement* pipeline = nullptr;
    GstElement* convert = nullptr;
    GstElement* decoded = nullptr;  // where a decoder's picture goes
    GstElement* sink = nullptr;
    GstBus* bus = nullptr;

    std::vector<std::string> problems;
    double lastAgeMs = -1;
    std::atomic<std::uint64_t> arrived{0};  // counted on GStreamer's streaming thread
    // A file played again from its start, and whether a picture came since.
    bool restarted = false;
    bool pictureSinceRestart = false;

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
        // Clock time less base time is the running time. With the clock at 5.000 s, a base of
        // 2.000 s and a stamp of 2.960 s, the age is 3.000 - 2.960 s, or 40 ms. Both values are
        // unsigned nanoseconds, so they become doubles before the subtraction: a stamp ahead of
        // the clock would otherwise wrap to a huge number.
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
        // The last row may lack its padding, so only `row` bytes are asked of it. For 100 x 50
        // pixels with a stride of 416, the buffer needs 416 * 49 + 400 = 20784 bytes. Anything
        // smaller is refused rather than read past its end.
        if (w > 0 && h > 0 && stride >= row && map.size >= stride * (h - 1) + row) {
            if (into.Width() != w || into.Height() != h) {
                into.Resize(w, h);
            }
            std::uint8_t* out = into.Pixels().data();
            // Rows without padding go in one copy; otherwise each row is copied alone, leaving the
            // padding out, since the texture's rows are packed.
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

    // Going to NULL stops the streaming threads, and it must come first: OnArrived and OnPadAdded
    // hold a raw pointer to this object and could otherwise run while it is being destroyed.
    ~Impl() {
        if (pipeline) {
            gst_element_set_state(pipeline, GST_STATE_NULL);
            gst_object_unref(pipeline);
        }
        if (bus) {
            gst_object_unref(bus);
        }
    }

    // Runs on a streaming thread for each buffer that reaches the appsink. Relaxed order is
    // enough, as the count guards no other data. Returning OK lets the buffer pass on.
    static GstPadProbeReturn OnArrived(GstPad*, GstPadProbeInfo*, gpointer data) {
        static_cast<Impl*>(data)->arrived.fetch_add(1, std::memory_order_relaxed);
        return GST_PAD_PROBE_OK;
    }

    // A decoder's pads appear once it knows the stream: link the first video pad.
    static void OnPadAdded(GstElement*, GstPad* pad, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        GstPad* target = gst_element_get_static_pad(self->decoded, "sink");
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

// Defined here, where Impl is complete: the unique_ptr cannot delete a type that the header only
// declares.
Pipeline::~Pipeline() = default;

std::unique_ptr<Pipeline> Pipeline::Open(const std::string& name, const CameraSource& source,
                                         int width, int height, bool live, std::string& whyNot,
                                         const FrameLayout& layout) {
    whyNot.clear();
    // The path is checked first, so a bad one is reported without starting GStreamer.
    if (!CheckSourcePath(source, whyNot) || !Start(whyNot)) {
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->name = name;
    impl->source = source;
    // Devices are live whatever the clock: they run at their own pace.
    impl->live = live || source.kind == CameraSource::Kind::Device;
    // A new pipeline is floating; sinking it gives Impl a real reference. From here on each early
    // return frees the pipeline through Impl's destructor.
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
            // Without the freeze a picture would end after one frame and be played again from its
            // start each time.
            if (IsStillPicture(source.path)) {
                // A picture is one frame: shown again and again, as a camera would.
                head.push_back(Make("imagefreeze", whyNot));
            }
            break;
        }
        case CameraSource::Kind::Pattern:
            whyNot = "the drawn test pattern needs no GStreamer";
            return nullptr;
    }
    // The source's picture upright, covering the upright size, then laid into the frame.
    const bool quarter = layout.QuarterTurn();
    // The sizes before the flip. For a 1080 x 1920 frame and "clockwise" the upright picture is
    // 1920 x 1080, which the turn brings back to 1080 x 1920; with "none" both are the same.
    const int uprightWidth = quarter ? height : width;
    const int uprightHeight = quarter ? width : height;
    impl->convert = Make("videoconvert", whyNot);
    std::vector<GstElement*> tail{impl->convert};
    // The colour bars are drawn at the size asked for; anything else keeps its shape and is cut
    // to the upright picture's.
    if (source.kind != CameraSource::Kind::ColourBars) {
        // Cuts to the upright shape before scaling, so nothing is squeezed. A 1920 x 1080 source
        // for a 1080 x 1920 picture keeps its full height and about 1080 * 9 / 16 = 607.5 columns,
        // which is then scaled up to fill the picture.
        GstElement* crop = Make("aspectratiocrop", whyNot);
        if (crop) {
            GValue ratio = G_VALUE_INIT;
            g_value_init(&ratio, GST_TYPE_FRACTION);
            gst_value_set_fraction(&ratio, uprightWidth, uprightHeight);
            g_object_set_property(G_OBJECT(crop), "aspect-ratio", &ratio);
            g_value_unset(&ratio);
        }
        tail.push_back(crop);
    }
    GstElement* scale = Make("videoscale", whyNot);
    if (scale) {
        // A rounding difference left by the cut is stretched away, not bordered.
        g_object_set(scale, "add-borders", FALSE, nullptr);
    }
    GstElement* upright = Make("capsfilter", whyNot);
    tail.push_back(scale);
    tail.push_back(upright);
    GstElement* flip = nullptr;
    GstElement* filter = nullptr;
    // A second caps filter is added with the flip, because the first one fixes the size before the
    // turn and this one the size after it.
    if (layout.flip != "none") {
        flip = Make("videoflip", whyNot);
        if (flip) {
            gst_util_set_object_arg(G_OBJECT(flip), "method", layout.flip.c_str());
        }
        filter = Make("capsfilter", whyNot);
        tail.push_back(flip);
        tail.push_back(filter);
    }
    impl->sink = Make("appsink", whyNot);
    tail.push_back(impl->sink);
    std::vector<GstElement*> all = head;
    all.insert(all.end(), tail.begin(), tail.end());
    // No bin owns the elements yet, so each one that was made is freed here: sinking turns its
    // floating reference into a real one, and the unref then drops it. Make has already put the
    // reason into `whyNot`.
    if (std::find(all.begin(), all.end(), nullptr) != all.end()) {
        for (GstElement* e : all) {
            if (e) {
                gst_object_unref(gst_object_ref_sink(e));
            }
        }
        return nullptr;
    }
    // The bin takes over the floating references. This has to come before the linking below, since
    // elements can only be linked inside the same bin.
    for (GstElement* e : all) {
        gst_bin_add(GST_BIN(impl->pipeline), e);
    }

    // The caller owns the returned caps and releases them once they are set, as the property keeps
    // its own reference. Square pixels are demanded so that the scaler corrects sources whose
    // pixels are not.
    auto rgba = [&](int w, int h) {
        GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "RGBA", "width",
                                            G_TYPE_INT, w, "height", G_TYPE_INT, h,
                                            "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr);
        // The bars have no rate of their own, so it is fixed here: at 30 frames a second and 4
        // pixels a frame they move 120 pixels a second.
        if (source.kind == CameraSource::Kind::ColourBars) {
            gst_caps_set_simple(caps, "framerate", GST_TYPE_FRACTION, 30, 1, nullptr);
        }
        return caps;
    };
    GstCaps* uprightCaps = rgba(uprightWidth, uprightHeight);
    g_object_set(upright, "caps", uprightCaps, nullptr);
    gst_caps_unref(uprightCaps);
    if (filter) {
        GstCaps* frameCaps = rgba(width, height);
        g_object_set(filter, "caps", frameCaps, nullptr);
        gst_caps_unref(frameCaps);
    }
    // Live: keep only the newest picture. Otherwise every frame waits to be taken; a file in real
    // time also keeps its own pace.
    const bool fileInRealTime = live && source.kind == CameraSource::Kind::File;
    // When not live, a full queue of two holds the streaming thread back until a picture is taken,
    // so none is lost. A file in real time also blocks instead of dropping, but with `sync` on,
    // its pictures come out at the time of their stamps.
    g_object_set(impl->sink, "max-buffers", impl->live ? 1u : 2u, "drop",
                 (impl->live && !fileInRealTime) ? TRUE : FALSE, "sync",
                 fileInRealTime ? TRUE : FALSE, "emit-signals", FALSE, nullptr);

    bool linked = true;
    for (std::size_t i = 0; i + 1 < tail.size(); ++i) {
        linked = linked && gst_element_link(tail[i], tail[i + 1]);
    }
    // Only the fixed part of a file's chain can be linked now. The decoder has no output pad until
    // it has read some of the file, so OnPadAdded makes that last link, into the freeze for a
    // still picture or else into the converter.
    if (source.kind == CameraSource::Kind::File) {
        linked = linked && gst_element_link(head[0], head[1]);
        if (head.size() > 2) {
            linked = linked && gst_element_link(head[2], impl->convert);
            impl->decoded = head[2];
        } else {
            impl->decoded = impl->convert;
        }
        g_signal_connect(head[1], "pad-added", G_CALLBACK(&Impl::OnPadAdded), impl.get());
    } else {
        linked = linked && gst_element_link(head[0], impl->convert);
    }
    if (!linked) {
        whyNot = "the camera's GStreamer elements could not be linked";
        return nullptr;
    }
    // The probe keeps the raw Impl pointer. It stays valid when the unique_ptr moves into the
    // Pipeline below, as only the pointer moves and not the object.
    if (GstPad* pad = gst_element_get_static_pad(impl->sink, "sink")) {
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, &Impl::OnArrived, impl.get(), nullptr);
        gst_object_unref(pad);
    }
    impl->bus = gst_element_get_bus(impl->pipeline);
    return std::unique_ptr<Pipeline>(new Pipeline(std::move(impl)));
}

// True means that the start was accepted, not that pictures flow: the change may still be under
// way, and a later failure shows up in TakeFrame and TakeProblems.
bool Pipeline::Play(std::string& whyNot) {
    if (gst_element_set_state(impl->pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE) {
        return true;
    }
    // The reasons are read before the state goes to NULL, because a pipeline flushes its bus on
    // the way there. The first error is reported, as those after it tend to follow from it.
    auto problems = TakeProblems();
    whyNot = problems.empty() ? "the camera could not start" : problems.front();
    gst_element_set_state(impl->pipeline, GST_STATE_NULL);
    return false;
}

// Play afterwards starts the source anew, a file from its beginning. The count of arrived frames
// carries on.
void Pipeline::Pause() {
    // Stopped, not paused: a device is released for other programs.
    gst_element_set_state(impl->pipeline, GST_STATE_NULL);
}

// Each round tries the appsink first, so pictures already queued are still delivered after an
// error. Only when there is none are the problems, a file's end and the deadline looked at, in
// that order.
bool Pipeline::TakeFrame(Texture& into, int waitMs) {
    auto* sink = GST_APP_SINK(impl->sink);
    // The monotonic clock counts microseconds, hence the 1000. The deadline is tested after each
    // slice, so a wait can run over by up to one: with 50 ms asked for and no picture, slices end
    // at about 20, 40 and 60 ms, and the third gives up.
    const gint64 deadline = g_get_monotonic_time() + static_cast<gint64>(waitMs) * 1000;
    for (;;) {
        // Waiting in short slices lets an error or a file's end cut the wait short.
        const GstClockTime slice = impl->live ? 0 : 20 * GST_MSECOND;
        if (GstSample* sample = gst_app_sink_try_pull_sample(sink, slice)) {
            const bool ok = impl->Copy(sample, into);
            impl->lastAgeMs = impl->Age(sample);
            impl->pictureSinceRestart = true;
            gst_sample_unref(sample);
            return ok;
        }
        impl->CollectProblems();
        if (!impl->problems.empty()) {
            return false;
        }
        if (impl->source.kind == CameraSource::Kind::File && gst_app_sink_is_eos(sink)) {
            // Played again and ended without a picture: the file holds no video any more, and
            // starting it again would only end again.
            if (impl->restarted && !impl->pictureSinceRestart) {
                impl->problems.push_back("the video file has no picture any more");
                return false;
            }
            // A file stands in for a camera that never ends: play it again.
            if (!gst_element_seek_simple(
                    impl->pipeline, GST_FORMAT_TIME,
                    static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT), 0)) {
                impl->problems.push_back("the video file cannot be played again from its start");
                return false;
            }
            impl->restarted = true;
            impl->pictureSinceRestart = false;
        }
        if (impl->live || g_get_monotonic_time() >= deadline) {
            return false;
        }
    }
}

std::uint64_t Pipeline::FramesArrived() const {
    return impl->arrived.load(std::memory_order_relaxed);
}

double Pipeline::LastFrameAgeMs() const {
    return impl->lastAgeMs;
}

// Swapping in an empty list reports each problem once, and also lets TakeFrame wait for pictures
// again.
std::vector<std::string> Pipeline::TakeProblems() {
    impl->CollectProblems();
    return std::exchange(impl->problems, {});
}

}  // namespace gstcamera
