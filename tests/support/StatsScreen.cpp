/*
 * Runs the statistics screen frame by frame: it launches the system, steps until a wanted state is
 * published, then reads objects, sends touches, draws, or counts the backend's requests. The run
 * context and the backend are set up before the system, whose engine joins that context. Waits for
 * a state count frames, 60 to a second, while the access-log wait uses real time. Most lookups
 * give null or a placeholder text for a missing object, but At throws. The access-log methods need
 * the sample backend, which a scripted run does not have.
 */
#include "support/StatsScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "matchdata/DataLocator.h"
#include "platform/data/Dates.h"
#include "platform/render/Material.h"
#include "platform/render/ScreenCapture.h"
#include "shell/AppStatesPublisher.h"
#include "shell/LoadingScreenManager.h"
#include "support/FreshRunContext.h"

using KLOAppStates::AppStates;

namespace {

// A context in use before the system is built, so that its engine joins it.
std::unique_ptr<FreshRunContext> OwnContext(const StatsSetup& setup) {
    if (setup.culture.empty() && setup.timeZone.empty()) {
        return nullptr;
    }
    // Created before the setters run, as it makes its context the current one, which the culture
    // and time zone are then set in.
    auto context = std::make_unique<FreshRunContext>();
    if (!setup.culture.empty()) {
        SetCurrentCulture(setup.culture);
    }
    if (!setup.timeZone.empty()) {
        SetTimeZone(setup.timeZone);
    }
    return context;
}

// Depth first: a child's whole subtree is searched before its next sibling, so a deep match under
// the first child wins over a direct second child. The root's own name is not compared.
SceneObject* FindNamed(SceneObject& root, const std::string& name) {
    for (auto& child : root.Children()) {
        if (child->Name() == name) {
            return child.get();
        }
        if (SceneObject* found = FindNamed(*child, name)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace

StatsSetup StatsSetup::Scripted(RunPlatform platform) {
    StatsSetup setup;
    setup.platform = platform;
    setup.scripted = true;
    return setup;
}

StatsSetup StatsSetup::Serving(SampleBackendOptions backend) {
    StatsSetup setup;
    setup.backend = std::move(backend);
    return setup;
}

// Members are initialised in the order of their declaration, so the context exists before the
// system is built.
StatsScreen::StatsScreen(StatsSetup setup)
    : ownContext(OwnContext(setup)),
      transport(setup.scripted ? std::make_shared<MemoryTransport>() : nullptr),
      backend(setup.scripted ? nullptr : std::make_unique<SampleBackend>(setup.backend)),
      started(setup.scripted || backend->Start(&error)),
      system(true, transport, setup.http) {
    system.engine.SetPlatform(setup.platform);
    // These are static and outlive a screen, so a list or selection left by an earlier test would
    // otherwise show up in this one.
    DataLocator::matchesList.reset();
    DataLocator::SelectedMatch.reset();
    // The manager is looked up at each frame start because it exists only while its scene is
    // loaded. The Has check subscribes once per manager; without it each update would be recorded
    // several times.
    progressHook = system.engine.AddFrameStartHook([this] {
        auto* manager = system.engine.FindFirst<LoadingScreenManager>();
        if (manager && !manager->ProgressUpdated.Has(*manager, "test")) {
            manager->ProgressUpdated.Add(*manager, "test",
                                         [this](std::int32_t p, const std::string& text) {
                                             progress.push_back(text + ":" + std::to_string(p));
                                         });
        }
    });
}

// Defined here, where FreshRunContext is complete, as its unique_ptr needs that to delete it.
StatsScreen::~StatsScreen() = default;

void StatsScreen::Launch(std::map<std::string, std::string> extras) {
    // Replaces any SceneName the caller passed. A scripted run without a BaseUrl is launched
    // without one.
    extras["SceneName"] = "MatchStats";
    if (!extras.count("BaseUrl") && backend) {
        extras["BaseUrl"] = backend->BaseUrl();
    }
    system.host.extras = std::move(extras);
    system.Launch("Launcher");
}

void StatsScreen::LaunchOnIos(const std::string& comp, const std::string& baseUrl) {
    system.Launch("Launcher");
    // The messages are addressed to an object by name, so the launcher scene gets a frame to load
    // before they are sent.
    system.Step();
    Engine& e = system.engine;
    e.SendMessage("SceneNavigator", "SetBaseUrl",
                  baseUrl.empty() && backend ? backend->BaseUrl() : baseUrl);
    e.SendMessage("SceneNavigator", "SetCompId", comp);
    e.SendMessage("SceneNavigator", "SetMatchId", "");
    // Sent last, when the parameters are in place. The method is looked up by this text, so its
    // spelling must stay as the receiver has it.
    e.SendMessage("SceneNavigator", "LuanchSceneWithName", "MatchStats");
}

std::optional<AppStates> StatsScreen::State() {
    if (engine().CurrentSceneName() != "StatsScene") {
        return std::nullopt;
    }
    auto* publisher = engine().FindFirst<AppStatesPublisher>();
    if (!publisher) {
        return std::nullopt;
    }
    return publisher->currentState;
}

bool StatsScreen::WaitFor(AppStates state, double seconds) {
    // The default of 120 seconds gives 7200 frames; a fraction of a frame is cut off.
    const long frames = static_cast<long>(seconds * 60);
    return system.StepUntil([&] { return State() == state; }, frames);
}

bool StatsScreen::WaitForShown(AppStates state) {
    const bool reached = WaitFor(state);
    // These frames run even when the state was not reached.
    system.StepFrames(2);
    return reached;
}

bool StatsScreen::WaitForScene() {
    return system.StepUntil([&] { return State().has_value(); }, 60);
}

void StatsScreen::Settle() {
    // The first check is needed because an empty state also differs from LoadingScreen and would
    // end the wait at once. The limit is 3000 frames, 50 virtual seconds, and reaching it is not
    // reported.
    system.StepUntil([this] { return State() && State() != AppStates::LoadingScreen; }, 3000);
    system.StepFrames(60);
}

SceneObject* StatsScreen::Object(const std::string& path) {
    return engine().FindPath(path);
}

SceneObject& StatsScreen::At(const std::string& path) {
    SceneObject* o = Object(path);
    if (!o) {
        throw std::runtime_error("no object at " + path);
    }
    return *o;
}

SceneObject* StatsScreen::Named(const std::string& under, const std::string& name) {
    SceneObject* root = Object(under);
    return root ? FindNamed(*root, name) : nullptr;
}

bool StatsScreen::Active(const std::string& path) {
    SceneObject* o = Object(path);
    return o && o->ActiveInHierarchy();
}

std::string StatsScreen::Text(const std::string& path) {
    SceneObject* o = Object(path);
    auto* label = o ? o->Get<TextLabel>() : nullptr;
    // A placeholder instead of an empty string, so a missing label cannot pass for an empty one.
    return label ? label->text : "<no label at " + path + ">";
}

std::string StatsScreen::TextNamed(const std::string& under, const std::string& name) {
    SceneObject* o = Named(under, name);
    auto* label = o ? o->Get<TextLabel>() : nullptr;
    return label ? label->text : "<no label " + name + ">";
}

TexturePtr StatsScreen::Picture(SceneObject* object, std::size_t material) {
    auto* surface = object ? object->Get<RenderedSurface>() : nullptr;
    if (!surface || material >= surface->materials.size()) {
        return nullptr;
    }
    return surface->materials[material]->MainTexture();
}

TexturePtr StatsScreen::Picture(const std::string& path, std::size_t material) {
    return Picture(Object(path), material);
}

ScreenRect StatsScreen::Rect(const std::string& path) {
    // The object must exist and have a UiRect; At throws only for a missing object.
    return At(path).Get<UiRect>()->WorldRect();
}

KLOStatsData::MatchStatsPtr StatsScreen::Match(const std::string& id) {
    auto list = DataLocator::GetMatchListData();
    if (!list) {
        return nullptr;
    }
    for (const auto& m : *list) {
        // Null entries in the list are skipped.
        if (m && m->match_id == id) {
            return m;
        }
    }
    return nullptr;
}

void StatsScreen::Tap(const std::string& path) {
    SceneObject* o = Object(path);
    if (!o) {
        ADD_FAILURE() << "no object at " << path;
        return;
    }
    system.input.Tap(*o);
    system.StepFrames(2);
}

void StatsScreen::Touch(const std::string& path) {
    SceneObject* o = Object(path);
    if (!o) {
        ADD_FAILURE() << "no object at " << path;
        return;
    }
    const glm::vec2 c = o->Get<UiRect>()->WorldRect().Centre();
    system.input.TouchDown(0, c.x, c.y);
    system.Step();
    // Released a frame after the press, so the two are handled in separate frames.
    system.input.TouchUp(0, c.x, c.y);
    system.StepFrames(2);
}

const Texture& StatsScreen::Draw() {
    system.renderer.DrawScreen(system.engine);
    return ScreenPicture::Current();
}

std::vector<std::string> StatsScreen::AccessLog(std::size_t count) {
    // The outcome of the wait is not checked, so after five real seconds the result may hold fewer
    // lines than asked for.
    backend->WaitForAccessLog(count, std::chrono::seconds(5));
    return backend->AccessLog();
}

std::size_t StatsScreen::Count(const std::string& line) {
    auto log = backend->AccessLog();
    return static_cast<std::size_t>(std::count(log.begin(), log.end(), line));
}

std::size_t StatsScreen::CountStarting(const std::string& prefix) {
    auto log = backend->AccessLog();
    return static_cast<std::size_t>(
        std::count_if(log.begin(), log.end(), [&](auto& l) { return l.rfind(prefix, 0) == 0; }));
}

std::size_t StatsScreen::Requests(const std::string& part) {
    std::size_t n = 0;
    for (const std::string& line : backend->AccessLog()) {
        // Counts lines, so a line containing the part twice adds one.
        n += line.find(part) != std::string::npos ? 1 : 0;
    }
    return n;
}
