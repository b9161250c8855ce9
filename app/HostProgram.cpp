#include "app/HostProgram.h"

#include <CLI/CLI.hpp>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <thread>

#include "app/DesktopSystem.h"
#include "platform/engine/Log.h"
#include "platform/ui/Ui.h"

namespace {

std::atomic<bool> interrupted{false};

void OnSignal(int) {
    interrupted = true;
}

void AppendJsonString(std::string& out, std::string_view text) {
    out += '"';
    for (unsigned char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
}

void DumpObject(const SceneObject& object, std::string& out, bool& first) {
    if (!first) {
        out += ",\n";
    }
    first = false;
    out += "{\"path\": ";
    AppendJsonString(out, object.Path());
    out += ", \"active\": ";
    out += object.ActiveInHierarchy() ? "true" : "false";
    out += ", \"components\": [";
    bool firstComponent = true;
    for (auto& c : object.Components()) {
        if (c->IsDestroyed()) {
            continue;
        }
        if (!firstComponent) {
            out += ", ";
        }
        firstComponent = false;
        AppendJsonString(out, c->TypeName());
    }
    out += "]";
    if (auto* label = object.Get<TextLabel>()) {
        out += ", \"text\": ";
        AppendJsonString(out, label->text);
    }
    out += "}";
    for (auto& child : object.Children()) {
        if (!child->IsDestroyed()) {
            DumpObject(*child, out, first);
        }
    }
}

bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    return static_cast<bool>(file);
}

}  // namespace

bool ParseHostMessage(const std::string& text, HostMessage& message) {
    const auto equals = text.find('=');
    const std::string target = text.substr(0, equals);
    const auto dot = target.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == target.size()) {
        return false;
    }
    message.object = target.substr(0, dot);
    message.operation = target.substr(dot + 1);
    message.text = equals == std::string::npos ? std::string() : text.substr(equals + 1);
    return true;
}

std::string DumpScenes(const Engine& engine) {
    std::string out = "{\"time\": " + std::to_string(engine.Time().realTime) + ",\n\"scenes\": [";
    bool first = true;
    for (auto& name : engine.LoadedSceneNames()) {
        if (!first) {
            out += ", ";
        }
        first = false;
        AppendJsonString(out, name);
    }
    out += "],\n\"objects\": [\n";
    first = true;
    for (auto* root : engine.Roots()) {
        if (!root->IsDestroyed()) {
            DumpObject(*root, out, first);
        }
    }
    out += "\n]}\n";
    return out;
}

std::optional<int> ParseHostOptions(int argc, char** argv, HostOptions& options) {
    CLI::App app{"klo: runs the handball app's interactive screens as a phone's host app would."};
    std::string platform = "editor";
    std::vector<std::string> extras;
    std::vector<std::string> messages;
    app.add_option("--platform", platform, "the platform the system runs on")
        ->check(CLI::IsMember({"android", "ios", "editor"}))
        ->default_val("editor");
    app.add_option("--extra", extras,
                   "KEY=VALUE: a text extra of the Android launch intent (repeatable)");
    app.add_option("--message", messages,
                   "OBJECT.OPERATION=TEXT: an iOS host message, sent in order after the first "
                   "scene has loaded (repeatable)");
    app.add_option("--scene", options.scene, "the scene to load instead of \"Launcher\"");
    app.add_flag("--virtual-time", options.virtualTime,
                 "step a virtual clock 1/60 s per frame and never sleep");
    app.add_option("--seconds", options.seconds, "run this many seconds of the run's clock")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--frames", options.frames, "run this many frames")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--log", options.logFile, "write every log line to FILE as \"LEVEL text\"");
    app.add_option("--dump", options.dumpFile,
                   "write the loaded scenes as JSON to FILE at the end of the run");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    options.platform = platform == "android" ? RunPlatform::Android
                       : platform == "ios"   ? RunPlatform::IOS
                                             : RunPlatform::Editor;
    for (auto& extra : extras) {
        const auto equals = extra.find('=');
        if (equals == std::string::npos || equals == 0) {
            std::cerr << "--extra " << extra << ": expected KEY=VALUE\n";
            return 2;
        }
        options.extras.emplace_back(extra.substr(0, equals), extra.substr(equals + 1));
    }
    for (auto& text : messages) {
        HostMessage message;
        if (!ParseHostMessage(text, message)) {
            std::cerr << "--message " << text << ": expected OBJECT.OPERATION=TEXT\n";
            return 2;
        }
        options.messages.push_back(message);
    }
    return std::nullopt;
}

int RunHost(const HostOptions& options) {
    std::ofstream logFile;
    int sink = 0;
    if (!options.logFile.empty()) {
        logFile.open(options.logFile, std::ios::trunc);
        if (!logFile) {
            std::cerr << "cannot write the log file " << options.logFile << "\n";
            return 1;
        }
        sink = Log::AddSink([&](const LogLine& line) {
            logFile << LogLevelName(line.level) << ' ' << line.text << '\n';
            logFile.flush();
        });
    }

    DesktopSystem system(options.virtualTime);
    Engine& engine = system.engine;
    engine.SetPlatform(options.platform);
    for (auto& [key, value] : options.extras) {
        system.host.extras[key] = value;
    }
    if (!engine.Scenes().Has(options.scene)) {
        std::cerr << "no scene named \"" << options.scene << "\"\n";
        Log::RemoveSink(sink);
        return 2;
    }

    interrupted = false;
    auto previousInt = std::signal(SIGINT, OnSignal);
    auto previousTerm = std::signal(SIGTERM, OnSignal);

    system.Launch(options.scene);
    long frames = 0;
    auto nextFrame = std::chrono::steady_clock::now();
    while (!interrupted) {
        if (options.frames && frames >= *options.frames) {
            break;
        }
        if (options.seconds && engine.Time().realTime >= *options.seconds - 1e-9) {
            break;
        }
        if (frames > 0 && !options.virtualTime) {
            const int fps = engine.TargetFrameRate() > 0 ? engine.TargetFrameRate() : 60;
            nextFrame += std::chrono::microseconds(1000000 / fps);
            std::this_thread::sleep_until(nextFrame);
        }
        system.Step();
        ++frames;
        if (frames == 1) {
            for (auto& m : options.messages) {
                engine.SendMessage(m.object, m.operation, m.text);
            }
        }
        if (engine.QuitRequested() || engine.Unloaded()) {
            break;
        }
    }

    std::signal(SIGINT, previousInt);
    std::signal(SIGTERM, previousTerm);
    int code = 0;
    if (!options.dumpFile.empty() && !WriteFile(options.dumpFile, DumpScenes(engine))) {
        std::cerr << "cannot write the dump file " << options.dumpFile << "\n";
        code = 1;
    }
    Log::RemoveSink(sink);
    return code;
}
