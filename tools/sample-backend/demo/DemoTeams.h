// The demo's teams, their flags and their players' photos: each team's flag painted from
// layers of simple shapes (a round one and a card background), and two head-and-shoulders photos
// in its jersey.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "demo/DemoCanvas.h"

namespace demo {

// A shape in flag units: u across, v down, both 0..1; `aspect` = width / height, for shapes
// that must stay round or evenly thick on any canvas.
using FlagShape = std::function<bool(double u, double v, double aspect)>;

struct Layer {
    FlagShape shape;
    Rgb colour;
};

struct Team {
    std::string code;  // file names: flags/<code>_round.png, photos/<code>_1.png, ...
    std::string name;
    std::string flagText;  // how the flag looks, for the README
    std::vector<Layer> flag;
    Rgb jersey, trim;
    std::array<std::string, 6> first, last;
};

// Every team of the demo data, in the order of the README's table.
std::vector<Team> Teams();
// The team with that code; the program stops when there is none.
const Team& Find(const std::vector<Team>& teams, const std::string& code);

// Writes flags/<code>_round.png (cut to a circle) and flags/<code>_bg.jpg (the whole flag);
// returns the colour at the flag's centre, for the README.
Rgb WriteFlags(const fs::path& out, const Team& team);
// Writes photos/<code>_1.png and photos/<code>_2.jpg.
void WritePhotos(const fs::path& out, const Team& team, int teamIndex);

}  // namespace demo
