/* klo_host.h: the C interface through which a phone's host app (Java through JNI, Swift, C)
 * embeds the system. docs/host-integration.md tells the whole story; in short:
 *
 *   klo_config config;
 *   klo_config_init(&config);                  sizes and defaults
 *   config.platform = KLO_PLATFORM_ANDROID;
 *   config.screen_width = 1080; config.screen_height = 1920;
 *   klo_system* system = NULL;
 *   if (klo_create(&config, NULL, &system) != KLO_OK) ...;        NULL: the desktop services
 *   klo_extra extras[] = {{"SceneName", "MatchStats"}, {"CompId", "42"}};
 *   klo_launch(system, extras, 2);
 *   while (running) {                           once a frame, on the thread that created it
 *       klo_step(system);
 *       klo_read_frame(system, pixels, sizeof pixels);           RGBA, rows from the top
 *       (or klo_draw_frame(system, &target): into the host's current GL context)
 *   }
 *   klo_destroy(system);
 *
 * Every call returns a klo_result and checks what it is given: a null or unknown handle, a bad
 * argument or a call out of order is an error code, never a crash. Structs that can grow carry
 * their own size first (set by klo_config_init or by the host to sizeof the struct it was
 * compiled with): fields past that size keep their defaults, so an older host works with a
 * newer library. One system exists in a process at a time: the system's process-wide state
 * (the launch parameters, the loaded match list, the picture cache) lives as long as the process,
 * across systems, as a phone's engine keeps it across unloads. */
#ifndef KLO_HOST_H
#define KLO_HOST_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The interface's version: a host compiled against another major version is refused. */
#define KLO_HOST_API_VERSION_MAJOR 1
#define KLO_HOST_API_VERSION_MINOR 1
#define KLO_HOST_API_VERSION ((KLO_HOST_API_VERSION_MAJOR << 16) | KLO_HOST_API_VERSION_MINOR)

typedef enum klo_result {
    KLO_OK = 0,
    KLO_ERROR_INVALID_ARGUMENT = 1, /* a null pointer, a bad value, a struct too small */
    KLO_ERROR_BAD_HANDLE = 2,       /* not the system that exists now */
    KLO_ERROR_OUT_OF_ORDER = 3,     /* e.g. a step before the launch, a launch while running */
    KLO_ERROR_ALREADY_EXISTS = 4,   /* a second system in the process */
    KLO_ERROR_WRONG_THREAD = 5,     /* not the thread that created the system */
    KLO_ERROR_UNAVAILABLE = 6,      /* what it needs is missing: no GL, no such scene */
    KLO_ERROR_BUFFER_TOO_SMALL = 7, /* the frame does not fit the host's buffer */
    KLO_ERROR_INTERNAL = 8          /* the system failed; its log says why */
} klo_result;

typedef enum klo_platform {
    KLO_PLATFORM_ANDROID = 0,
    KLO_PLATFORM_IOS = 1,
    KLO_PLATFORM_EDITOR = 2
} klo_platform;

typedef enum klo_clock {
    KLO_CLOCK_REAL = 0,   /* the device's clock */
    KLO_CLOCK_VIRTUAL = 1 /* 1/60 s per step, a pending request waited for: reproducible runs */
} klo_clock;

/* The interface's version (KLO_HOST_API_VERSION of the library) and the release ("0.1.0"). */
uint32_t klo_host_api_version(void);
const char* klo_version(void);
/* "KLO_OK", "KLO_ERROR_BAD_HANDLE", ...; "KLO_ERROR_UNKNOWN" for any other number. */
const char* klo_result_name(klo_result result);

typedef struct klo_config {
    uint32_t struct_size; /* sizeof(klo_config) */
    uint32_t api_version; /* KLO_HOST_API_VERSION the host was compiled with */
    int32_t platform;     /* klo_platform */
    int32_t clock;        /* klo_clock */
    /* The screen in pixels, and the part of it that system bars and cut-outs leave (insets in
     * pixels from each edge), and the pixels per density-independent pixel. */
    int32_t screen_width;
    int32_t screen_height;
    int32_t safe_left;
    int32_t safe_top;
    int32_t safe_right;
    int32_t safe_bottom;
    float density;
    /* The app's folders (absolute paths; NULL or "": the defaults): the temporary cache, the data
     * folder (the key-value store), the pictures folder of the desktop gallery, and the folder of
     * the shipped files (share/klo of an installation; NULL: beside the program). */
    const char* cache_dir;
    const char* data_dir;
    const char* pictures_dir;
    const char* assets_dir;
    /* The backend's base URL, ending in "/" (NULL: what the scene data says). The host passes it
     * to the system as the launch does (the BaseUrl extra or the SetBaseUrl message); this one
     * is the run's setting for what has no launch parameter. */
    const char* base_url;
} klo_config;

/* Fills `config` with its size, the API version and the defaults: the editor platform, the real
 * clock, 1080 x 1920, no insets, density 1, the default folders. */
klo_result klo_config_init(klo_config* config);

/* ---- The phone's services. Each table is optional (NULL: the desktop's implementation);
 * every function pointer in a given table must be set. Callbacks are called on the system's
 * thread, during a klo_ call; they must not call back into klo_. Texts are UTF-8 and valid for
 * the call only. */

/* The cameras. The host lists its devices; the system starts and stops feeds, and the host pushes
 * each new picture with klo_push_camera_frame while a feed of that device plays. */
typedef struct klo_camera_device {
    const char* name; /* e.g. "Back Camera" */
    int32_t front_facing;
    int32_t width; /* the size it delivers (one resolution per device) */
    int32_t height;
} klo_camera_device;

typedef struct klo_camera_services {
    uint32_t struct_size; /* sizeof(klo_camera_services) */
    void* user;
    const klo_camera_device* devices;
    size_t device_count;
    /* The system wants pictures of `device` (about width x height) from now on, or no more. */
    void (*start)(void* user, const char* device, int32_t width, int32_t height);
    void (*stop)(void* user, const char* device);
    /* The runtime camera permission: 1 granted, 0 not; a request's answer comes later. */
    int32_t (*has_permission)(void* user);
    void (*request_permission)(void* user);
} klo_camera_services;

/* The gallery. A save gets the encoded picture (JPEG for names ending in .jpg or .jpeg, PNG
 * otherwise); its answer is a klo_gallery_permission, and when granted the host stores the bytes
 * and calls klo_gallery_saved. Picking calls klo_gallery_picked with the chosen file's path. */
typedef enum klo_gallery_permission {
    KLO_GALLERY_GRANTED = 0,
    KLO_GALLERY_DENIED = 1,
    KLO_GALLERY_SHOULD_ASK = 2
} klo_gallery_permission;

typedef struct klo_gallery_services {
    uint32_t struct_size; /* sizeof(klo_gallery_services) */
    void* user;
    int32_t (*save)(void* user, const char* album, const char* file_name, const uint8_t* bytes,
                    size_t size);
    int32_t (*pick)(void* user, const char* title, const char* mime_type);
    int32_t (*permission)(void* user);
    void (*open_settings)(void* user);
} klo_gallery_services;

/* The share sheet: files (paths in the app's cache folder) with a subject and a text (NULL when
 * none). Returns 1 when the sheet opened. */
typedef struct klo_share_services {
    uint32_t struct_size; /* sizeof(klo_share_services) */
    void* user;
    int32_t (*share)(void* user, const char* const* files, const char* const* mime_types,
                     size_t file_count, const char* subject, const char* text);
} klo_share_services;

/* The AR session. The host's AR framework tracks the device and finds the floor; it answers the
 * availability check, is told when the system wants a session, and pushes every tracking frame
 * (the camera's pose and the floor plane) with klo_push_ar_frame. The system's raycasts hit the
 * pushed plane. */
typedef enum klo_ar_state {
    KLO_AR_UNSUPPORTED = 0,
    KLO_AR_NEEDS_INSTALL = 1,
    KLO_AR_READY = 2
} klo_ar_state;

typedef struct klo_ar_services {
    uint32_t struct_size; /* sizeof(klo_ar_services) */
    void* user;
    int32_t (*availability)(void* user); /* klo_ar_state */
    void (*session)(void* user, int32_t enabled);
    int32_t refuses_anchors;
} klo_ar_services;

typedef struct klo_services {
    uint32_t struct_size; /* sizeof(klo_services) */
    const klo_camera_services* camera;
    const klo_gallery_services* gallery;
    const klo_share_services* share;
    const klo_ar_services* ar;
} klo_services;

/* ---- The system. */
typedef struct klo_system klo_system;

/* Creates the system (the engine with its scenes and services; nothing loaded yet). The service
 * tables are copied; what they point to (user, devices) must outlive the system. */
klo_result klo_create(const klo_config* config, const klo_services* services, klo_system** system);
/* Ends the system and sets *system to NULL. Unloads first when it is running. */
klo_result klo_destroy(klo_system** system);

/* What the system tells the host, through one callback:
 *   "scene"  text: the scene that has just loaded
 *   "unload" the system unloaded itself (the iOS hand-back): control is back with the host,
 *            which may launch again
 *   "quit"   the system asks the app to quit (Android)
 *   "log"    text: a log line, "INFO text", "WARNING text" or "ERROR text" */
typedef void (*klo_message_fn)(void* user, const char* kind, const char* text);
klo_result klo_set_message_callback(klo_system* system, klo_message_fn callback, void* user);

/* The Android launch intent's text extras. */
typedef struct klo_extra {
    const char* key;
    const char* value;
} klo_extra;

/* Launches the system with these extras (any number, NULL with 0): the first scene loads in the
 * next step. Also after an unload, to launch it again in the same process. */
klo_result klo_launch(klo_system* system, const klo_extra* extras, size_t extra_count);
/* The same with a scene of the host's choice ("MiniGame") instead of the first scene. */
klo_result klo_launch_scene(klo_system* system, const char* scene, const klo_extra* extras,
                            size_t extra_count);
/* A host message (the iOS bridge): `operation` of the object named `object`, with one text.
 * KLO_ERROR_UNAVAILABLE when no active object answered it. */
klo_result klo_send_message(klo_system* system, const char* object, const char* operation,
                            const char* text);

/* Input, taken at the start of the next step. Touches in screen pixels, origin bottom left. */
typedef enum klo_touch_phase {
    KLO_TOUCH_DOWN = 0,
    KLO_TOUCH_MOVE = 1,
    KLO_TOUCH_UP = 2
} klo_touch_phase;
klo_result klo_touch(klo_system* system, int32_t finger, int32_t phase, float x, float y);
typedef enum klo_key {
    KLO_KEY_BACK = 0, /* Android's back key */
    KLO_KEY_VOLUME_UP = 1,
    KLO_KEY_VOLUME_DOWN = 2
} klo_key;
klo_result klo_key_event(klo_system* system, int32_t key, int32_t down);

/* One frame: input, time, scenes, routines, drawing. After the system unloaded or asked to quit
 * the call returns KLO_ERROR_OUT_OF_ORDER until the next launch. */
klo_result klo_step(klo_system* system);
/* Whether the system is running (launched, not unloaded and not quitting): 1 or 0. */
klo_result klo_running(klo_system* system, int32_t* running);

/* The frame's picture: screen_width x screen_height RGBA, 8 bits a channel, rows from the top
 * (width * 4 bytes each). `size` is the buffer's size in bytes. */
klo_result klo_frame_size(klo_system* system, int32_t* width, int32_t* height);
klo_result klo_read_frame(klo_system* system, uint8_t* rgba, size_t size);

/* Drawing into the host's own GL context (OpenGL ES 3.0 or later, or a desktop GL that takes
 * ES 3.0 shaders), instead of klo's offscreen one: the screen fills the part `width` x `height`
 * pixels from (x, y) (GL window coordinates, origin bottom left) of the host's framebuffer
 * object (0: the context's default framebuffer), rows from the bottom as a display shows them,
 * stretched to the part (keep the screen's aspect for an undistorted picture). The host's GL
 * state (bindings, viewport, scissor, blending, depth, culling, pixel store, ...) is as it was
 * after the call. GL's functions come from `get_proc_address` (eglGetProcAddress on Android).
 *
 * The first of klo_draw_frame and klo_read_frame (after the create or a klo_release_gl) decides
 * which context the system draws with: after a klo_read_frame, klo_draw_frame is
 * KLO_ERROR_OUT_OF_ORDER until a klo_release_gl. With the host's context, that context must be
 * current during every klo_step (a photo is drawn inside a step), klo_read_frame (drawn in that
 * context too), klo_draw_frame, klo_release_gl and klo_destroy. KLO_ERROR_UNAVAILABLE when no
 * usable context was current (after a klo_release_gl the next draw tries again). */
typedef void* (*klo_gl_proc_fn)(void* user, const char* name);
typedef struct klo_gl_target {
    uint32_t struct_size; /* sizeof(klo_gl_target) */
    klo_gl_proc_fn get_proc_address;
    void* user; /* get_proc_address's first argument */
    uint32_t framebuffer;
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
} klo_gl_target;
klo_result klo_draw_frame(klo_system* system, const klo_gl_target* target);
/* Gives the system's GL objects (pictures, glyph pages, buffers, programs) back; the next draw
 * uploads them again. With the host's context current and `context_lost` 0 they are deleted;
 * with `context_lost` 1 they are let go without any GL call, their context having ended (an
 * Android app's EGL context lost while paused). */
klo_result klo_release_gl(klo_system* system, int32_t context_lost);

/* Pictures of a camera the system started (klo_camera_services.start): RGBA rows from the top,
 * `stride` bytes apart; `rotation` the degrees (0, 90, 180, 270) the picture must be turned
 * clockwise to appear upright (as Android's sensor orientation and iOS's video orientation
 * count), `mirrored` 1 when it is upside down. Taken at once. */
klo_result klo_push_camera_frame(klo_system* system, const char* device, const uint8_t* rgba,
                                 int32_t width, int32_t height, int32_t stride, int32_t rotation,
                                 int32_t mirrored);

/* One tracking frame of the host's AR session. Poses: position in metres, rotation a unit
 * quaternion (w, x, y, z), in the session's space (y up). The floor, once found: its centre
 * pose and its outline (x, z pairs around the centre, in the plane's own coordinates). */
typedef struct klo_ar_frame {
    uint32_t struct_size; /* sizeof(klo_ar_frame) */
    int32_t tracking;     /* 1 while the device is tracked */
    float camera_position[3];
    float camera_rotation[4];
    int32_t floor_found;
    float floor_position[3];
    float floor_rotation[4];
    const float* floor_outline; /* 2 * floor_outline_points floats */
    size_t floor_outline_points;
} klo_ar_frame;
klo_result klo_push_ar_frame(klo_system* system, const klo_ar_frame* frame);

/* The answers to the gallery's calls: where a granted save stored the picture (NULL `where`
 * with an `error` when it failed), and the picked file (NULL: cancelled). */
klo_result klo_gallery_saved(klo_system* system, const char* where, const char* error);
klo_result klo_gallery_picked(klo_system* system, const char* path);

#ifdef __cplusplus
}
#endif

#endif /* KLO_HOST_H */
