/* A host written in C drives a whole statistics run through klo_host.h against the sample
 * backend, checks that every call is checked (bad handles, calls out of order, a second system,
 * another thread), and compares the frame it reads with the desktop host program's picture of
 * the same run.
 * Usage: host_c_test SAMPLE_BACKEND KLO WORK
 *   SAMPLE_BACKEND, KLO: the built klo-sample-backend and klo; WORK: a folder of its own. */
#include <errno.h>
#include <png.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/klo_host.h"

/* The C run and the klo command line both take their size, safe area and number of frames from
   here. The two pictures are compared byte for byte, so a value changed in one place alone would
   make them differ. */
enum { kWidth = 540, kHeight = 960, kFrames = 300, kSafeTop = 70, kSafeBottom = 50 };

/* A failed check is counted here and the run goes on, so one run can report several failures. main
   turns a count above zero into exit status 1. Code after a check must still cope with the case
   the check refused. */
static int failures = 0;

/* The do/while makes the macro a single statement that can stand under an if without braces. The
   arguments after the condition are a printf format and its values, evaluated when the check
   fails. */
#define CHECK(condition, ...)                                 \
    do {                                                      \
        if (!(condition)) {                                   \
            fprintf(stderr, "FAILED at line %d: ", __LINE__); \
            fprintf(stderr, __VA_ARGS__);                     \
            fputc('\n', stderr);                              \
            ++failures;                                       \
        }                                                     \
    } while (0)

/* The call is stored first because it usually has side effects: naming it again in the message
   would step or create a second time. #call prints the source text of the call, so the message
   shows which one it was. */
#define EXPECT_RESULT(call, expected)                                                      \
    do {                                                                                   \
        const klo_result got_ = (call);                                                    \
        CHECK(got_ == (expected), "%s gave %s, expected %s", #call, klo_result_name(got_), \
              klo_result_name(expected));                                                  \
    } while (0)

/* What the system told the host. */
typedef struct Told {
    int scenes;
    /* Counted apart from the other scenes, because the run requires exactly one announcement of
       StatsScene. */
    int stats_scene;
    int logs;
    /* Must be exactly 1 after the back key: 0 means the host was not told, 2 that it was told
       twice. */
    int quits;
    int unloads;
} Told;

/* user is the Told given at registration. It lives on StatisticsRun's stack, so the system has to
   be destroyed before that function returns. Kinds not listed here are ignored. */
static void OnMessage(void* user, const char* kind, const char* text) {
    Told* told = (Told*)user;
    if (strcmp(kind, "scene") == 0) {
        ++told->scenes;
        if (strcmp(text, "StatsScene") == 0) {
            ++told->stats_scene;
        }
        printf("scene: %s\n", text);
    } else if (strcmp(kind, "log") == 0) {
        ++told->logs;
    } else if (strcmp(kind, "quit") == 0) {
        ++told->quits;
    } else if (strcmp(kind, "unload") == 0) {
        ++told->unloads;
    }
}

/* The sample backend as a child process; its first line names its address. */
static pid_t StartBackend(const char* program, char* url, size_t url_size) {
    /* The child writes its standard output into out[1] and the parent reads it from out[0]. */
    int out[2];
    if (pipe(out) != 0) {
        return -1;
    }
    const pid_t child = fork();
    if (child == 0) {
        /* Once standard output is the pipe, both original descriptors are closed, so the write end
           in the child is held by standard output alone and closes when the child ends. */
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execl(program, program, "--port", "0", (char*)NULL);
        /* Reached when execl fails. _exit skips the exit handlers and the stdio buffers copied
           from the parent, which exit would run and flush a second time. The parent then reads end
           of file instead of an address. */
        _exit(127);
    }
    /* The parent has to give up its own copy of the write end. Otherwise fgets would wait forever
       on a child that ended without printing a line, because the pipe would still have a writer. */
    close(out[1]);
    FILE* said = fdopen(out[0], "r");
    /* Zeroed so that the error message below prints an empty string when nothing could be read. */
    char line[512] = {0};
    const char* prefix = "listening on ";
    /* fgets blocks until the child has printed its line, so a returned address also means that the
       child got as far as announcing it. The tests run left to right, so line is compared after it
       was read. */
    if (!said || !fgets(line, sizeof line, said) || strncmp(line, prefix, strlen(prefix)) != 0) {
        fprintf(stderr, "the sample backend said \"%s\"\n", line);
        if (said) {
            fclose(said);
        }
        kill(child, SIGTERM);
        waitpid(child, NULL, 0);
        return -1;
    }
    /* fdopen took over out[0], so this closes the descriptor as well. */
    fclose(said);
    /* strcspn gives the index of the first line end, or of the terminating zero when there is
       none, so a line without a newline is left as it is. */
    line[strcspn(line, "\r\n")] = 0;
    /* Skips the 13 characters of the prefix; what follows is the address. The caller has to stop
       the child and wait for it. */
    snprintf(url, url_size, "%s", line + strlen(prefix));
    return child;
}

/* Uses libpng's simplified interface, which requires the zeroed struct and the version. The row
   stride 0 means tightly packed rows, so rgba must hold width * height * 4 bytes. Returns nonzero
   on success. */
static int WritePng(const char* path, const unsigned char* rgba, int width, int height) {
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = (png_uint_32)width;
    image.height = (png_uint_32)height;
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path, 0, rgba, 0, NULL);
}

/* Whatever the file's own format, the pixels come out as 8-bit RGBA, the layout klo_read_frame is
   compared in. Returns NULL on failure and leaves width and height untouched; otherwise the caller
   frees the buffer. */
static unsigned char* ReadPng(const char* path, int* width, int* height) {
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) {
        return NULL;
    }
    /* Set after the header was read and before the size is computed, because PNG_IMAGE_SIZE
       depends on the format: 540 x 960 in RGBA gives 2,073,600 bytes. */
    image.format = PNG_FORMAT_RGBA;
    unsigned char* pixels = malloc(PNG_IMAGE_SIZE(image));
    /* When malloc fails the image is still open, so png_image_free has to release libpng's state;
       free accepts the NULL. */
    if (!pixels || !png_image_finish_read(&image, NULL, pixels, 0, NULL)) {
        free(pixels);
        png_image_free(&image);
        return NULL;
    }
    *width = (int)image.width;
    *height = (int)image.height;
    return pixels;
}

/* The returned struct points into the static folders, so the paths outlive this call, but the next
   call overwrites them for earlier configurations too. The two runs therefore use their
   configurations one after the other. */
static klo_config Config(const char* work, const char* run, int platform) {
    static char folders[3][1024];
    klo_config config;
    /* Has to come before the assignments. It also supplies the fields not set here, such as the
       struct size, the API version and the density, which klo_create checks. */
    klo_config_init(&config);
    config.platform = platform;
    config.clock = KLO_CLOCK_VIRTUAL;
    config.screen_width = kWidth;
    config.screen_height = kHeight;
    snprintf(folders[0], sizeof folders[0], "%s/%s/cache/cache", work, run);
    snprintf(folders[1], sizeof folders[1], "%s/%s/data", work, run);
    snprintf(folders[2], sizeof folders[2], "%s/%s/pictures", work, run);
    config.cache_dir = folders[0];
    config.data_dir = folders[1];
    config.pictures_dir = folders[2];
    return config;
}

/* Finds no GL function at all. It suffices because the draws given this target are expected to be
   refused before anything is drawn. */
static void* NoGlFunction(void* user, const char* name) {
    (void)user;
    (void)name;
    return NULL;
}

/* The result is static so that the pointer stays valid after the thread has ended. The caller
   reads it after pthread_join, and the CHECK is made there, so failures is changed by the main
   thread alone. */
static void* StepFromAnotherThread(void* handle) {
    static klo_result result;
    result = klo_step((klo_system*)handle);
    return &result;
}

/* The checks that need no backend: bad configurations, handles and orders. */
static void CallsAreChecked(const char* work) {
    klo_system* sys = NULL;
    klo_config config = Config(work, "checks", KLO_PLATFORM_ANDROID);
    EXPECT_RESULT(klo_create(NULL, NULL, &sys), KLO_ERROR_INVALID_ARGUMENT);
    EXPECT_RESULT(klo_create(&config, NULL, NULL), KLO_ERROR_INVALID_ARGUMENT);
    /* Each bad copy differs from config in one field, and config itself is accepted further down,
       so a refusal can be put down to that field. */
    klo_config bad = config;
    bad.struct_size = 8;
    EXPECT_RESULT(klo_create(&bad, NULL, &sys), KLO_ERROR_INVALID_ARGUMENT);
    bad = config;
    /* The major version sits above the low 16 bits: for a major version of 1 this gives 2 << 16,
       or 0x20000. */
    bad.api_version = (KLO_HOST_API_VERSION_MAJOR + 1) << 16;
    EXPECT_RESULT(klo_create(&bad, NULL, &sys), KLO_ERROR_INVALID_ARGUMENT);
    bad = config;
    bad.screen_width = 0;
    EXPECT_RESULT(klo_create(&bad, NULL, &sys), KLO_ERROR_INVALID_ARGUMENT);
    bad = config;
    /* A safe area of 960 rows at the top of a 960-row screen leaves nothing to lay out in. */
    bad.safe_top = kHeight;
    EXPECT_RESULT(klo_create(&bad, NULL, &sys), KLO_ERROR_INVALID_ARGUMENT);
    bad = config;
    bad.density = 0;
    EXPECT_RESULT(klo_create(&bad, NULL, &sys), KLO_ERROR_INVALID_ARGUMENT);
    klo_share_services share;
    memset(&share, 0, sizeof share);
    share.struct_size = sizeof share; /* its function left out */
    klo_services services;
    memset(&services, 0, sizeof services);
    services.struct_size = sizeof services;
    services.share = &share;
    EXPECT_RESULT(klo_create(&config, &services, &sys), KLO_ERROR_INVALID_ARGUMENT);
    /* After the refused creates the handle must still be the NULL it started as, or a host could
       take it for a system. */
    CHECK(sys == NULL, "a refused create gave a handle");

    EXPECT_RESULT(klo_step(NULL), KLO_ERROR_BAD_HANDLE);
    /* Points at readable memory that no create returned. A handle must be recognised as one that
       was given out, not merely be different from NULL. */
    klo_system* made_up = (klo_system*)&config;
    EXPECT_RESULT(klo_step(made_up), KLO_ERROR_BAD_HANDLE);

    EXPECT_RESULT(klo_create(&config, NULL, &sys), KLO_OK);
    klo_system* second = NULL;
    EXPECT_RESULT(klo_create(&config, NULL, &second), KLO_ERROR_ALREADY_EXISTS);
    CHECK(second == NULL, "a second system was made");
    /* Before the launch. */
    unsigned char pixel[4];
    /* Complete apart from its functions, so the first draw with it is refused for the missing
       launch and not for its contents. */
    klo_gl_target target;
    memset(&target, 0, sizeof target);
    target.struct_size = sizeof target;
    target.get_proc_address = NoGlFunction;
    target.width = kWidth;
    target.height = kHeight;
    EXPECT_RESULT(klo_step(sys), KLO_ERROR_OUT_OF_ORDER);
    EXPECT_RESULT(klo_send_message(sys, "SceneNavigator", "SetCompId", "demo"),
                  KLO_ERROR_OUT_OF_ORDER);
    EXPECT_RESULT(klo_touch(sys, 0, KLO_TOUCH_DOWN, 10, 10), KLO_ERROR_OUT_OF_ORDER);
    /* The size is judged even before the launch: 4 bytes are far below the 540 * 960 * 4 a frame
       needs. */
    EXPECT_RESULT(klo_read_frame(sys, pixel, sizeof pixel), KLO_ERROR_BUFFER_TOO_SMALL);
    /* The refused launches up to here must not use up the launch, since the plain one below still
       has to succeed. */
    EXPECT_RESULT(klo_launch_scene(sys, "NoSuchScene", NULL, 0), KLO_ERROR_UNAVAILABLE);
    klo_extra broken = {NULL, "x"};
    EXPECT_RESULT(klo_launch(sys, &broken, 1), KLO_ERROR_INVALID_ARGUMENT);
    /* A NULL array is refused with a count of 3, but accepted with a count of 0 below. */
    EXPECT_RESULT(klo_launch(sys, NULL, 3), KLO_ERROR_INVALID_ARGUMENT);
    /* The iOS way: launched without extras, the host's messages reach the navigator. */
    EXPECT_RESULT(klo_draw_frame(sys, &target), KLO_ERROR_OUT_OF_ORDER); /* not launched */
    EXPECT_RESULT(klo_launch(sys, NULL, 0), KLO_OK);
    EXPECT_RESULT(klo_launch(sys, NULL, 0), KLO_ERROR_OUT_OF_ORDER);
    EXPECT_RESULT(klo_step(sys), KLO_OK);
    EXPECT_RESULT(klo_send_message(sys, "SceneNavigator", "SetCompId", "demo"), KLO_OK);
    /* A missing target object is reported as unavailable, while a missing method name is an
       invalid argument, so the host can tell the two apart. */
    EXPECT_RESULT(klo_send_message(sys, "NoSuchObject", "SetCompId", "demo"),
                  KLO_ERROR_UNAVAILABLE);
    EXPECT_RESULT(klo_send_message(sys, "SceneNavigator", NULL, "demo"),
                  KLO_ERROR_INVALID_ARGUMENT);
    EXPECT_RESULT(klo_touch(sys, -1, KLO_TOUCH_DOWN, 10, 10), KLO_ERROR_INVALID_ARGUMENT);
    EXPECT_RESULT(klo_touch(sys, 0, 7, 10, 10), KLO_ERROR_INVALID_ARGUMENT);
    EXPECT_RESULT(klo_key_event(sys, 99, 1), KLO_ERROR_INVALID_ARGUMENT);
    EXPECT_RESULT(klo_push_camera_frame(sys, "Back Camera", pixel, 1, 1, 4, 0, 0),
                  KLO_ERROR_OUT_OF_ORDER); /* the desktop's cameras serve this one */
    EXPECT_RESULT(klo_gallery_picked(sys, "/tmp/x.png"), KLO_ERROR_OUT_OF_ORDER);
    /* The host's GL context: checked before anything is drawn. */
    EXPECT_RESULT(klo_draw_frame(sys, NULL), KLO_ERROR_INVALID_ARGUMENT);
    EXPECT_RESULT(klo_draw_frame(made_up, &target), KLO_ERROR_BAD_HANDLE);
    EXPECT_RESULT(klo_release_gl(made_up, 0), KLO_ERROR_BAD_HANDLE);
    klo_gl_target bad_target = target;
    bad_target.height = -5;
    EXPECT_RESULT(klo_draw_frame(sys, &bad_target), KLO_ERROR_INVALID_ARGUMENT);
    /* Only the creating thread drives it. */
    pthread_t other;
    void* answer = NULL;
    /* The check is left out when no thread can be started. The join has to come before the result
       is read. */
    if (pthread_create(&other, NULL, StepFromAnotherThread, sys) == 0) {
        pthread_join(other, &answer);
        CHECK(answer && *(klo_result*)answer == KLO_ERROR_WRONG_THREAD,
              "a step from another thread was not refused");
    }
    /* Kept because klo_destroy sets sys to NULL, and the calls below need the stale value. */
    klo_system* old = sys;
    EXPECT_RESULT(klo_destroy(&sys), KLO_OK);
    CHECK(sys == NULL, "destroy left the handle");
    EXPECT_RESULT(klo_destroy(&sys), KLO_ERROR_BAD_HANDLE);
    EXPECT_RESULT(klo_step(old), KLO_ERROR_BAD_HANDLE);
    /* One at a time: after the destroy a new one can be made, and the old handle stays dead. */
    EXPECT_RESULT(klo_create(&config, NULL, &sys), KLO_OK);
    /* If the address were handed out again, the stale handle would suddenly drive the new system,
       and the next check could not refuse it. */
    CHECK(sys != old, "a handle was given out again");
    EXPECT_RESULT(klo_step(old), KLO_ERROR_BAD_HANDLE);
    /* Just one system may exist at a time, so this one has to go before StatisticsRun creates its
       own. */
    EXPECT_RESULT(klo_destroy(&sys), KLO_OK);
}

/* The statistics screen of the demo competition, frame for frame as the desktop host program
 * runs it on a phone with a camera hole and a home bar (the safe area) at an iPhone's density;
 * then the back key asks the app to quit. */
static void StatisticsRun(const char* work, const char* klo, const char* url) {
    klo_config config = Config(work, "c", KLO_PLATFORM_ANDROID);
    config.base_url = url;
    config.safe_top = kSafeTop;
    config.safe_bottom = kSafeBottom;
    config.density = 3.0f; /* as klo's --device iphone-notch */
    klo_system* sys = NULL;
    EXPECT_RESULT(klo_create(&config, NULL, &sys), KLO_OK);
    if (!sys) {
        return;
    }
    Told told;
    /* Zeroed and registered before the launch, so that the announcement of the first scene is
       counted. */
    memset(&told, 0, sizeof told);
    EXPECT_RESULT(klo_set_message_callback(sys, OnMessage, &told), KLO_OK);
    /* The same three extras go to klo on its command line below; they have to stay equal for the
       pictures to match. */
    const klo_extra extras[] = {{"SceneName", "MatchStats"}, {"CompId", "demo"}, {"BaseUrl", url}};
    EXPECT_RESULT(klo_launch(sys, extras, 3), KLO_OK);
    int stepped = 0;
    for (int i = 0; i < kFrames; ++i) {
        /* Adds 1 for a step that went through, so a broken run gives one message with the total
           instead of up to 300. */
        stepped += klo_step(sys) == KLO_OK;
    }
    CHECK(stepped == kFrames, "%d of %d steps went through", stepped, kFrames);
    CHECK(told.stats_scene == 1, "the statistics scene was announced %d times", told.stats_scene);
    CHECK(told.logs > 0, "no log line reached the host");

    int32_t width = 0;
    int32_t height = 0;
    EXPECT_RESULT(klo_frame_size(sys, &width, &height), KLO_OK);
    CHECK(width == kWidth && height == kHeight, "the frame is %d x %d", width, height);
    /* Widened to size_t before multiplying. 540 * 960 * 4 gives 2,073,600 bytes. */
    const size_t size = (size_t)kWidth * kHeight * 4;
    unsigned char* frame = malloc(size);
    /* One byte short must be refused, and the exact size accepted. */
    EXPECT_RESULT(klo_read_frame(sys, frame, size - 1), KLO_ERROR_BUFFER_TOO_SMALL);
    EXPECT_RESULT(klo_read_frame(sys, frame, size), KLO_OK);
    char path[2048];
    snprintf(path, sizeof path, "%s/c-frame.png", work);
    CHECK(WritePng(path, frame, kWidth, kHeight), "cannot write %s", path);

    /* The sys back key in the list quits the app on Android. */
    EXPECT_RESULT(klo_key_event(sys, KLO_KEY_BACK, 1), KLO_OK);
    /* Gives the quit up to three steps to take effect and stops at the first step that is refused.
       The frame was read before, so the quit cannot change the compared picture. */
    for (int i = 0; i < 3 && klo_step(sys) == KLO_OK; ++i) {
    }
    /* Starts at 1 so that a call that fails without writing it is not mistaken for a quit. */
    int32_t running = 1;
    EXPECT_RESULT(klo_running(sys, &running), KLO_OK);
    CHECK(running == 0 && told.quits == 1, "the back key did not quit (running %d, quits %d)",
          running, told.quits);
    EXPECT_RESULT(klo_step(sys), KLO_ERROR_OUT_OF_ORDER);
    EXPECT_RESULT(klo_launch(sys, extras, 3), KLO_ERROR_OUT_OF_ORDER);
    EXPECT_RESULT(klo_destroy(&sys), KLO_OK);

    /* The desktop host program's picture of the same run. */
    char command[8192];
    /* Repeats the C run's settings: the safe area becomes 0,70,0,50. The folders under klo-run are
       klo's own, so it does not start from files the C run left behind. */
    snprintf(command, sizeof command,
             "'%s' --platform android --extra SceneName=MatchStats --extra CompId=demo "
             "--extra BaseUrl=%s --base-url %s --headless --virtual-time --frames %d "
             "--fonts pinned --device iphone-notch --screen %dx%d --safe-area 0,%d,0,%d "
             "--screenshots '%s/klo' --cache-dir '%s/klo-run/cache' "
             "--data-dir '%s/klo-run/data' --pictures-dir '%s/klo-run/pictures' "
             "> '%s/klo.out' 2>&1",
             klo, url, url, kFrames, kWidth, kHeight, kSafeTop, kSafeBottom, work, work, work, work,
             work);
    /* Zero means that the shell ran and klo ended with 0. Other values are wait statuses, so an
       exit code of 1 typically prints as 256. */
    const int status = system(command);
    CHECK(status == 0, "klo failed (%d): see %s/klo.out", status, work);
    snprintf(path, sizeof path, "%s/klo/end.png", work);
    int w = 0;
    int h = 0;
    unsigned char* expected = ReadPng(path, &w, &h);
    CHECK(expected && w == kWidth && h == kHeight, "no %d x %d picture in %s", kWidth, kHeight,
          path);
    /* CHECK does not stop the test, so the condition is repeated: the loop indexes both buffers up
       to size, and a smaller picture would be read past its end. */
    if (expected && w == kWidth && h == kHeight) {
        /* llvmpipe may round a few values differently from one build to the next: a small
         * tolerance, and a check that there is something on the screen at all. */
        double total = 0;
        size_t off = 0;
        size_t lit = 0;
        /* Takes 4 bytes per pixel and compares red, green and blue, leaving alpha out. For
           100,50,50 against 140,50,50, total grows by 40 and worst is 40, so the pixel counts as
           off. */
        for (size_t i = 0; i < size; i += 4) {
            int worst = 0;
            for (int c = 0; c < 3; ++c) {
                const int d = abs((int)frame[i + c] - (int)expected[i + c]);
                total += d;
                worst = d > worst ? d : worst;
            }
            off += worst > 32;
            /* A pixel is lit when its channels add up to more than 60: 20,20,20 is not, 21,20,20
               is. */
            lit += frame[i] + frame[i + 1] + frame[i + 2] > 60;
        }
        /* Averaged over channel values, 518,400 * 3 = 1,555,200 of them, while the share below is
           taken over pixels. */
        const double mean = total / ((double)size / 4 * 3);
        const double off_share = (double)off / ((double)size / 4);
        printf("frame against the host program's: mean difference %.3f, %.4f%% of pixels off\n",
               mean, off_share * 100);
        /* The mean catches a slight change over the whole picture, the share a strong change in a
           small part. The limit of 0.005 allows fewer than 2,592 pixels off. */
        CHECK(mean < 1.0 && off_share < 0.005, "the frames differ (mean %.3f, %.4f%% off)", mean,
              off_share * 100);
        /* Two black pictures would agree perfectly, so more than a tenth of the pixels, 51,840,
           must be lit. */
        CHECK(lit > size / 4 / 10, "the frame is nearly black");
    }
    free(expected);
    free(frame);
}

/* Exit status 2 stands for wrong usage, 1 for failed checks and 0 for success. */
int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: host_c_test SAMPLE_BACKEND KLO WORK\n");
        return 2;
    }
    const char* work = argv[3];
    /* The result is not looked at, since the folder may already exist. It has to be there before
       the frame and klo's output are written into it. */
    mkdir(work, 0755);
    CHECK(klo_host_api_version() >> 16 == KLO_HOST_API_VERSION_MAJOR, "the API version %u",
          klo_host_api_version());
    CHECK(strlen(klo_version()) >= 5, "the release \"%s\"", klo_version());
    /* A value outside the known results must still give a printable name, because EXPECT_RESULT
       prints whatever comes back. */
    CHECK(strcmp(klo_result_name((klo_result)99), "KLO_ERROR_UNKNOWN") == 0, "an unknown result");

    CallsAreChecked(work);

    char url[512];
    const pid_t backend = StartBackend(argv[1], url, sizeof url);
    CHECK(backend > 0, "the sample backend did not start");
    /* StartBackend gives -1 on failure, and kill with -1 would address every process this one may
       signal, so the clean-up stays inside this test. */
    if (backend > 0) {
        printf("sample backend on %s\n", url);
        StatisticsRun(work, argv[2], url);
        kill(backend, SIGTERM);
        waitpid(backend, NULL, 0);
    }
    if (failures > 0) {
        fprintf(stderr, "%d check(s) failed\n", failures);
        return 1;
    }
    printf("the C host drove the system through klo_host.h\n");
    return 0;
}
