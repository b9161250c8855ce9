// The desktop host program: launches the system as a phone's host app would and runs the frame
// loop, with the run's settings from the command line.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/CameraChoice.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Installation.h"

struct HostMessage {
    std::string object;
    std::string operation;
    std::string text;
};

struct HostOptions {
    RunPlatform platform = RunPlatform::Editor;
    std::vector<std::pair<std::string, std::string>> extras;
    std::vector<HostMessage> messages;
    std::string scene = "Launcher";
    bool virtualTime = false;
    std::optional<double> seconds;
    std::optional<long> frames;
    std::string logFile;
    std::string dumpFile;
    // Scripted input (see app/Script.h). Without --frames or --seconds the run lasts until the
    // script's quit, or 1 second after its last command.
    std::string scriptFile;
    int screenWidth = 1080;
    int screenHeight = 1920;
    // What the platform reports of the screen: the safe area (pixels in from each edge) and
    // the density (pixels per density-independent point), from --device or --safe-area.
    ScreenInsets safeArea;
    float density = 1;
    // The --device preset; empty: the platform's default phone (its cameras all the same).
    std::string device;

    // The demo: no launch options given, so the system starts as an Android host would with
    // SceneName=MatchStats, CompId=demo and the embedded backend's URL.
    bool demo = false;
    bool headless = false;
    std::string screenshotsDir;
    // Another backend for the statistics and camera-filter scenes; empty: the embedded one.
    std::string baseUrl;
    // Fixture data for the embedded backend; empty: its shipped demo data.
    std::string sampleData;
    // The embedded backend's live speed; none: live at kDemoLiveSpeed for the demo, stored
    // documents otherwise.
    std::optional<double> liveSpeed;
    std::string cacheDir;
    std::string dataDir;
    std::string picturesDir;
    CameraChoice cameras;
    // Where the tour scripts are (tour-stats.script, tour-camfilter.script,
    // tour-minigame.script): the demo without a display plays them headless, one run each.
    std::string tourDir = ShippedFile("tours").string();
    // Sound: the whole mix of the run as a WAV file, and silence.
    std::string audioOut;
    bool mute = false;
    // Labels drawn with the pinned fonts (reproducible pictures) instead of the system's.
    bool pinnedFonts = false;
    // In a window, every frame drawn and presented whether or not it changed (for measuring what
    // drawing on change saves).
    bool drawEveryFrame = false;
};

// The exit code of every usage error: a bad option, script or scene name. A run that fails
// (an output that cannot be written, a script command that fails) ends with 1.
inline constexpr int kUsageError = 2;

// The bounds of the number options.
inline constexpr double kMaxRunSeconds = 1e6;
inline constexpr double kMaxRunFrames = 1e8;
inline constexpr double kMaxLiveSpeed = 1e6;

// Parses the command line. Returns an exit code to stop with (0 after --help), or none to run.
std::optional<int> ParseHostOptions(int argc, char** argv, HostOptions& options);

// "OBJECT.OPERATION=TEXT"; false if it has no "." before the "=".
bool ParseHostMessage(const std::string& text, HostMessage& message);

// "L,T,R,B": the safe area's insets in pixels from the left, top, right and bottom edges, each
// from 0 to kMaxScreenSide.
bool ParseSafeArea(const std::string& text, ScreenInsets& insets);

// "WxH" with both sides from 1 to kMaxScreenSide pixels.
bool ParseScreenSize(const std::string& text, int& width, int& height);
inline constexpr int kMaxScreenSide = 16384;

// The demo day's clock speed: a running match moves on five match minutes between two of the
// statistics screen's 30-second refreshes.
inline constexpr double kDemoLiveSpeed = 10.0;

// The loaded scenes as JSON: time, scene names, the simulated phone's pose when an AR simulation
// is installed, and every object with its path, activity, components and label text.
std::string DumpScenes(const Engine& engine);

// Runs the system; the demo without a display (none, or only SDL's offscreen or dummy driver)
// says so and plays the tour of every screen headless instead, its screenshots in
// `screenshotsDir` ("klo-tour" if none), and ends.
int RunHost(const HostOptions& options);
