// The states of a mini-game. Only Started and Ended are ever entered.
#pragma once

#include <cstdint>

struct GameStates {
    enum class MiniGameStates : std::int32_t { Started = 0, Running = 1, Paused = 2, Ended = 3 };
};
