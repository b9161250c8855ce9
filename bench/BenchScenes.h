// The loaded scenes that the frame and draw benchmarks measure, reached as a user would reach
// them (touches where the controls are drawn), with the embedded sample backend in virtual time.
//
//   StatsScreen stats;             // the demo day's list on Android
//   stats.OpenFinishedMatch();     // its first finished match
//   FilterScreen filters;          // the demo catalogue in a temporary cache
//   filters.NeighbourOfTheSelected().Click();   // the strip glides
#pragma once

#include <glm/vec2.hpp>
#include <memory>
#include <optional>
#include <string>

#include "BenchSupport.h"
#include "SampleBackend.h"
#include "host/DesktopSystem.h"
#include "platform/engine/RunContext.h"
#include "platform/ui/Ui.h"
#include "shell/AppStatesPublisher.h"

// One backend for the whole program; scenes go down before it does.
SampleBackend& TheBackend();

bool Active(Engine& engine, const std::string& path);
void TouchAt(DesktopSystem& system, glm::vec2 at);
void TouchObject(DesktopSystem& system, const std::string& path);

// The statistics scene on Android with the demo day: the list, then a finished match's detail,
// then a player's enlarged card.
struct StatsScreen {
    DesktopSystem system{/*virtualTime=*/true};

    StatsScreen();
    std::optional<KLOAppStates::AppStates> State();
    void OpenFinishedMatch();
    void OpenCard();
};

// The camera-filter scene with the demo catalogue downloaded into a temporary cache, the strip
// at rest.
struct FilterScreen {
    BenchFolder folders;
    // The run's settings go into its own context, which the system then takes.
    std::shared_ptr<RunContext> context = std::make_shared<RunContext>();
    std::unique_ptr<DesktopSystem> system;

    FilterScreen();
    // A button beside the selected one: a click on it glides the strip (a click on the selected
    // button would take a photo instead).
    Button& NeighbourOfTheSelected();
};
