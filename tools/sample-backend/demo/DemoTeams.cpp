/*
 * Holds the teams and paints their flags and player photos. A flag is a list of layers, each a
 * shape test and a colour; small helpers build the tests and combine the layers, and Paint fills
 * them onto a canvas from first to last. Shapes take u and v as fractions of the flag's width and
 * height, plus the aspect ratio, so one definition serves both the square round flag and the wide
 * background. WritePhotos works in fixed pixels instead and takes only the team's code and its
 * jersey and trim colours.
 */
#include "demo/DemoTeams.h"

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <utility>

namespace demo {

namespace {

// Covers the whole flag, as the ground colour under the later layers.
FlagShape All() {
    return [](double, double, double) { return true; };
}
FlagShape Box(double u0, double v0, double u1, double v1) {
    // The far edges are left out, so two boxes that share an edge never both claim a sample.
    return [=](double u, double v, double) { return u >= u0 && u < u1 && v >= v0 && v < v1; };
}
FlagShape Disc(double radius) {  // centred, radius in flag heights
    return [=](double u, double v, double a) {
        // Multiplying by the aspect ratio turns the distance across into flag heights and keeps
        // the disc round: on a flag twice as wide as high, 0.1 of the width counts as 0.2.
        const double du = (u - 0.5) * a, dv = v - 0.5;
        return du * du + dv * dv <= radius * radius;
    };
}
// The points are fractions of each side, so unlike Disc the polygon stretches with the flag. The
// test keeps its own copy of them, because the layer outlives this call.
FlagShape Poly(std::vector<std::pair<double, double>> points) {
    return [points = std::move(points)](double u, double v, double) {
        return InPolygon(points, u, v);
    };
}
// The Nordic cross, its upright at `at` across; half thickness in flag heights.
FlagShape NordicCross(double halfThickness, double at = 0.375) {
    return [=](double u, double v, double a) {
        // Only the upright needs the ratio. At 512 x 256 a half thickness of 0.07 is 17.92 pixels
        // for both arms: 0.07 of the height, and 0.035 of the width.
        return std::abs(v - 0.5) <= halfThickness || std::abs(u - at) * a <= halfThickness;
    };
}
// Both measures are halves and in flag heights. Switzerland's 0.1 and 0.3125 give, on a flag 256
// high, arms 51.2 pixels thick and 160 long.
FlagShape CentredCross(double halfThickness, double halfLength) {
    return [=](double u, double v, double a) {
        const double du = std::abs(u - 0.5) * a, dv = std::abs(v - 0.5);
        return (du <= halfThickness && dv <= halfLength) ||
               (dv <= halfThickness && du <= halfLength);
    };
}

// Weights are relative and need not add up to 1, but their sum must be above 0. Portugal's 2 and 3
// give a green band from 0 to 0.4 and a red one from 0.4 to 1.
std::vector<Layer> Stripes(bool horizontal, std::vector<std::pair<Rgb, double>> bands) {
    double total = 0;
    for (const auto& b : bands) {
        total += b.second;
    }
    std::vector<Layer> layers;
    double at = 0;
    for (const auto& [colour, weight] : bands) {
        // The end of a band and the start of the next come from the same sum, so they are equal
        // and no line of background shows between them.
        const double from = at / total, to = (at + weight) / total;
        at += weight;
        layers.push_back({horizontal ? Box(0, from, 1, to) : Box(from, 0, to, 1), colour});
    }
    return layers;
}
// Equal bands from top to bottom; uneven ones, such as Spain's double yellow, call Stripes
// directly.
std::vector<Layer> H(std::vector<Rgb> colours) {
    std::vector<std::pair<Rgb, double>> bands;
    for (Rgb c : colours) {
        bands.push_back({c, 1.0});
    }
    return Stripes(true, bands);
}
// The same from left to right, the first colour at the left edge.
std::vector<Layer> V(std::vector<Rgb> colours) {
    std::vector<std::pair<Rgb, double>> bands;
    for (Rgb c : colours) {
        bands.push_back({c, 1.0});
    }
    return Stripes(false, bands);
}
std::vector<Layer> With(std::vector<Layer> base, std::vector<Layer> more) {
    // The additions go to the end because Paint works from first to last: put in front, they would
    // vanish under the ground colour.
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

// Scales pixel positions to fractions for the shapes. The ratio is 1 on the round flag's canvas
// and 2 on the background's, so the Nordic upright lies at pixel 48 of 128 and 192 of 512.
void Paint(Canvas& canvas, const std::vector<Layer>& layers) {
    const double w = canvas.Width(), h = canvas.Height();
    for (const Layer& layer : layers) {
        canvas.Fill([&](double x, double y) { return layer.shape(x / w, y / h, w / h); },
                    layer.colour);
    }
}

// WriteFlags has the centre and radius of its circle as plain numbers that fit this size, so a
// change here needs one there too.
constexpr int kRoundSize = 128;
constexpr int kBackgroundWidth = 512, kBackgroundHeight = 256;
// The photo's shapes are also fixed pixel numbers made for this size; they do not scale with it.
constexpr int kPhotoWidth = 128, kPhotoHeight = 160;
constexpr Rgb kPhotoBackground[2] = {{232, 232, 232}, {190, 205, 225}};
// WritePhotos picks with remainders of 5 and 4, the lengths of this list and the next. Adding an
// entry has no effect until the remainder is raised as well.
constexpr Rgb kSkin[5] = {
    {241, 194, 160}, {224, 172, 105}, {198, 134, 66}, {141, 85, 36}, {255, 219, 172}};
constexpr Rgb kHair[4] = {{40, 30, 20}, {90, 60, 30}, {200, 160, 90}, {20, 20, 20}};

}  // namespace

// A team's place in this list decides its shirt numbers in the match documents, so inserting or
// moving a team changes those of the teams behind it. Add new ones at the end to keep the rest as
// they are.
std::vector<Team> Teams() {
    // The colours have names because most are used twice, in the flag's written description and in
    // its layers, and so the two cannot drift apart.
    const Rgb fraBlue{0, 85, 164}, fraRed{239, 65, 53};
    const Rgb gerRed{221, 0, 0}, gerGold{255, 206, 0};
    const Rgb denRed{200, 16, 46};
    const Rgb sweBlue{0, 106, 167}, sweYellow{254, 204, 0};
    const Rgb norRed{186, 12, 47}, norBlue{0, 32, 91};
    const Rgb espRed{170, 21, 27}, espYellow{241, 191, 0};
    const Rgb croRed{255, 0, 0}, croBlue{23, 23, 150};
    const Rgb islBlue{2, 82, 156}, islRed{220, 30, 53};
    const Rgb hunRed{206, 41, 57}, hunGreen{71, 112, 80};
    const Rgb porGreen{0, 102, 0}, porRed{255, 0, 0};
    const Rgb braGreen{0, 156, 59}, braYellow{255, 223, 0}, braBlue{0, 39, 118};
    const Rgb argBlue{116, 172, 223}, argSun{246, 180, 14};
    const Rgb egyRed{206, 17, 38};
    const Rgb farBlue{0, 101, 189}, farRed{237, 41, 57};
    // The orange is not in the flag; it appears only among the team's own colours. Italy's blue
    // below is used the same way.
    const Rgb nedRed{174, 28, 40}, nedBlue{33, 70, 139}, nedOrange{255, 102, 0};
    const Rgb srbRed{198, 54, 60}, srbBlue{12, 64, 118};
    const Rgb sloBlue{0, 93, 164}, sloRed{237, 28, 36};
    const Rgb autRed{200, 16, 46};
    const Rgb qatMaroon{138, 21, 56};
    const Rgb ksaGreen{0, 108, 53};
    const Rgb tunRed{231, 0, 19};
    const Rgb jpnRed{188, 0, 45};
    const Rgb suiRed{255, 0, 0};
    const Rgb mkdRed{206, 32, 39}, mkdYellow{248, 233, 49};
    const Rgb itaGreen{0, 146, 70}, itaRed{206, 43, 55}, itaBlue{0, 102, 204};
    const Rgb belYellow{253, 218, 36}, belRed{239, 51, 64};

    // The serrated edge of Qatar's white band: nine points.
    const FlagShape qatWhite = [](double u, double v, double) {
        // Nine teeth fit in the height, and phase is the position within one, from 0 up to 1.
        const double phase = std::fmod(v * 9.0, 1.0);
        // Rises to 1 in the middle of the tooth and falls back to 0: phase 0.25 gives 0.5, phase
        // 0.75 again 0.5. The white edge thus moves between 0.25 and 0.32 of the width.
        const double tooth = phase < 0.5 ? phase * 2.0 : (1.0 - phase) * 2.0;
        return u < 0.25 + 0.07 * tooth;
    };
    // North Macedonia's sun: eight rays widening towards the edges.
    std::vector<Layer> mkdRays;
    // Each ray is a triangle with its tip at the flag's centre and its base on the border. The
    // four diagonal ones have their base on the top or bottom side, starting at the corner.
    for (const auto& ray : std::vector<std::vector<std::pair<double, double>>>{
             {{0.5, 0.5}, {0.44, 0.0}, {0.56, 0.0}},
             {{0.5, 0.5}, {0.44, 1.0}, {0.56, 1.0}},
             {{0.5, 0.5}, {0.0, 0.4}, {0.0, 0.6}},
             {{0.5, 0.5}, {1.0, 0.4}, {1.0, 0.6}},
             {{0.5, 0.5}, {0.0, 0.0}, {0.1, 0.0}},
             {{0.5, 0.5}, {1.0, 0.0}, {0.9, 0.0}},
             {{0.5, 0.5}, {0.0, 1.0}, {0.1, 1.0}},
             {{0.5, 0.5}, {1.0, 1.0}, {0.9, 1.0}},
         }) {
        mkdRays.push_back({Poly(ray), mkdYellow});
    }
    // Comes after the rays and hides the point where their tips meet.
    mkdRays.push_back({Disc(0.14), mkdYellow});

    // Each team needs six first and six last names, because MakeTeam takes both with a remainder
    // of 6; fewer would read past the end. The code names the flag and photo files and is what
    // Find looks for, so it must be unique.
    return {
        {"fra",
         "France",
         "vertical blue " + Text(fraBlue) + " / white / red " + Text(fraRed),
         V({fraBlue, kWhite, fraRed}),
         fraBlue,
         fraRed,
         {"Lucas", "Hugo", "Théo", "Nathan", "Baptiste", "Julien"},
         {"Martin", "Bernard", "Dubois", "Lefèvre", "Moreau", "Girard"}},
        {"ger",
         "Germany",
         "horizontal black / red " + Text(gerRed) + " / gold " + Text(gerGold),
         H({kBlack, gerRed, gerGold}),
         kBlack,
         gerGold,
         {"Jonas", "Lukas", "Felix", "Tobias", "Niklas", "Florian"},
         {"Müller", "Schmidt", "Schneider", "Fischer", "Weber", "Becker"}},
        {"den",
         "Denmark",
         "red " + Text(denRed) + " with a white Nordic cross",
         With({{All(), denRed}}, {{NordicCross(0.07), kWhite}}),
         denRed,
         kWhite,
         {"Mads", "Mikkel", "Rasmus", "Magnus", "Emil", "Jesper"},
         {"Jensen", "Nielsen", "Hansen", "Pedersen", "Sørensen", "Larsen"}},
        {"swe",
         "Sweden",
         "blue " + Text(sweBlue) + " with a yellow " + Text(sweYellow) + " Nordic cross",
         With({{All(), sweBlue}}, {{NordicCross(0.1), sweYellow}}),
         sweYellow,
         sweBlue,
         {"Oscar", "Viktor", "Albin", "Erik", "Jonathan", "Hampus"},
         {"Andersson", "Johansson", "Karlsson", "Nilsson", "Lindberg", "Ekström"}},
        {"nor",
         "Norway",
         "red " + Text(norRed) + " with a white-edged blue " + Text(norBlue) + " Nordic cross",
         With({{All(), norRed}}, {{NordicCross(0.125), kWhite}, {NordicCross(0.0625), norBlue}}),
         norRed,
         norBlue,
         {"Sander", "Eirik", "Sondre", "Håkon", "Kristian", "Harald"},
         {"Olsen", "Berg", "Haugen", "Johansen", "Dahl", "Solberg"}},
        {"esp",
         "Spain",
         "horizontal red " + Text(espRed) + " / yellow " + Text(espYellow) + " (double) / red",
         Stripes(true, {{espRed, 1}, {espYellow, 2}, {espRed, 1}}),
         espRed,
         espYellow,
         {"Álvaro", "Daniel", "Jorge", "Adrián", "Sergio", "Pablo"},
         {"García", "Fernández", "López", "Martínez", "Sánchez", "Romero"}},
        {"cro",
         "Croatia",
         "horizontal red " + Text(croRed) + " / white / blue " + Text(croBlue),
         H({croRed, kWhite, croBlue}),
         croRed,
         kWhite,
         {"Luka", "Ivan", "Marko", "Domagoj", "Igor", "Filip"},
         {"Horvat", "Kovačević", "Babić", "Marić", "Jurić", "Novak"}},
        {"isl",
         "Iceland",
         "blue " + Text(islBlue) + " with a white-edged red " + Text(islRed) + " Nordic cross",
         With({{All(), islBlue}}, {{NordicCross(0.11), kWhite}, {NordicCross(0.055), islRed}}),
         islBlue,
         islRed,
         {"Ólafur", "Gísli", "Aron", "Bjarki", "Elvar", "Sigurður"},
         {"Jónsson", "Gunnarsson", "Guðmundsson", "Sigurðsson", "Pálsson", "Stefánsson"}},
        {"hun",
         "Hungary",
         "horizontal red " + Text(hunRed) + " / white / green " + Text(hunGreen),
         H({hunRed, kWhite, hunGreen}),
         hunRed,
         hunGreen,
         {"Bence", "Máté", "Dániel", "Zoltán", "Gergő", "Péter"},
         {"Nagy", "Kovács", "Tóth", "Szabó", "Horváth", "Varga"}},
        {"por",
         "Portugal",
         "vertical green " + Text(porGreen) + " (2/5) / red " + Text(porRed),
         Stripes(false, {{porGreen, 2}, {porRed, 3}}),
         porRed,
         porGreen,
         {"João", "Diogo", "Rui", "Tiago", "Miguel", "André"},
         {"Silva", "Santos", "Ferreira", "Costa", "Pereira", "Rodrigues"}},
        {"bra",
         "Brazil",
         "green " + Text(braGreen) + ", yellow " + Text(braYellow) + " rhombus, blue " +
             Text(braBlue) + " disc",
         {{All(), braGreen},
          {Poly({{0.085, 0.5}, {0.5, 0.09}, {0.915, 0.5}, {0.5, 0.91}}), braYellow},
          {Disc(0.25), braBlue}},
         braYellow,
         braGreen,
         {"Thiago", "Rafael", "Gustavo", "Felipe", "Leonardo", "Bruno"},
         {"Souza", "Oliveira", "Lima", "Carvalho", "Almeida", "Ribeiro"}},
        {"arg",
         "Argentina",
         "horizontal light blue " + Text(argBlue) + " / white / light blue, gold " + Text(argSun) +
             " sun disc",
         With(H({argBlue, kWhite, argBlue}), {{Disc(0.1), argSun}}),
         argBlue,
         kWhite,
         {"Matías", "Federico", "Santiago", "Nicolás", "Ignacio", "Tomás"},
         {"González", "Rodríguez", "Fernández", "Pérez", "Gómez", "Díaz"}},
        {"egy",
         "Egypt",
         "horizontal red " + Text(egyRed) + " / white / black",
         H({egyRed, kWhite, kBlack}),
         egyRed,
         kBlack,
         {"Ahmed", "Mohamed", "Omar", "Youssef", "Karim", "Mostafa"},
         {"Hassan", "Ibrahim", "Mahmoud", "Sayed", "Abdelrahman", "Fathy"}},
        {"far",
         "Faroe Islands",
         "white with a blue-edged " + Text(farBlue) + " red " + Text(farRed) + " Nordic cross",
         With({{All(), kWhite}}, {{NordicCross(0.11), farBlue}, {NordicCross(0.055), farRed}}),
         farBlue,
         farRed,
         {"Elias", "Hákun", "Rói", "Pauli", "Óli", "Jóannes"},
         {"Joensen", "Hansen", "Poulsen", "Olsen", "Jacobsen", "Mortensen"}},
        {"ned",
         "Netherlands",
         "horizontal red " + Text(nedRed) + " / white / blue " + Text(nedBlue),
         H({nedRed, kWhite, nedBlue}),
         nedOrange,
         nedBlue,
         {"Daan", "Bram", "Luuk", "Jesse", "Sven", "Ruben"},
         {"de Jong", "Jansen", "de Vries", "van Dijk", "Bakker", "Visser"}},
        {"srb",
         "Serbia",
         "horizontal red " + Text(srbRed) + " / blue " + Text(srbBlue) + " / white",
         H({srbRed, srbBlue, kWhite}),
         srbRed,
         srbBlue,
         {"Nikola", "Stefan", "Miloš", "Uroš", "Nemanja", "Petar"},
         {"Jovanović", "Petrović", "Nikolić", "Marković", "Đorđević", "Stojanović"}},
        {"slo",
         "Slovenia",
         "horizontal white / blue " + Text(sloBlue) + " / red " + Text(sloRed),
         H({kWhite, sloBlue, sloRed}),
         sloBlue,
         sloRed,
         {"Žiga", "Jure", "Blaž", "Matej", "Rok", "Aleš"},
         {"Novak", "Horvat", "Krajnc", "Zupančič", "Potočnik", "Kovač"}},
        {"aut",
         "Austria",
         "horizontal red " + Text(autRed) + " / white / red",
         H({autRed, kWhite, autRed}),
         autRed,
         kWhite,
         {"Lukas", "Maximilian", "Sebastian", "Fabian", "Dominik", "Raphael"},
         {"Gruber", "Huber", "Bauer", "Wagner", "Pichler", "Steiner"}},
        {"qat",
         "Qatar",
         "maroon " + Text(qatMaroon) + " with a serrated white band at the hoist",
         {{All(), qatMaroon}, {qatWhite, kWhite}},
         qatMaroon,
         kWhite,
         {"Abdulla", "Hamad", "Khalid", "Yousef", "Ali", "Rashid"},
         {"Al-Kuwari", "Al-Marri", "Al-Sulaiti", "Al-Naimi", "Al-Hajri", "Al-Mohannadi"}},
        {"ksa",
         "Saudi Arabia",
         "green " + Text(ksaGreen) + " with a white bar below the centre",
         {{All(), ksaGreen}, {Box(0.25, 0.7, 0.75, 0.76), kWhite}},
         ksaGreen,
         kWhite,
         {"Faisal", "Sultan", "Turki", "Nawaf", "Saad", "Majed"},
         {"Al-Otaibi", "Al-Harbi", "Al-Qahtani", "Al-Ghamdi", "Al-Zahrani", "Al-Shehri"}},
        {"tun",
         "Tunisia",
         "red " + Text(tunRed) + " with a white disc",
         {{All(), tunRed}, {Disc(0.25), kWhite}},
         tunRed,
         kWhite,
         {"Amine", "Yassine", "Oussama", "Mehdi", "Skander", "Wael"},
         {"Ben Ali", "Trabelsi", "Jaziri", "Gharbi", "Mejri", "Chaabane"}},
        {"jpn",
         "Japan",
         "white with a red " + Text(jpnRed) + " disc",
         {{All(), kWhite}, {Disc(0.3), jpnRed}},
         jpnRed,
         kWhite,
         {"Haruto", "Ren", "Yuto", "Sota", "Kaito", "Riku"},
         {"Sato", "Suzuki", "Takahashi", "Tanaka", "Watanabe", "Ito"}},
        {"sui",
         "Switzerland",
         "red " + Text(suiRed) + " with a white cross in the middle",
         {{All(), suiRed}, {CentredCross(0.1, 0.3125), kWhite}},
         suiRed,
         kWhite,
         {"Noah", "Luca", "Nico", "Jan", "Lars", "Andrin"},
         {"Meier", "Keller", "Frei", "Baumann", "Brunner", "Zürcher"}},
        {"mkd",
         "North Macedonia",
         "red " + Text(mkdRed) + " with a yellow " + Text(mkdYellow) + " eight-rayed sun",
         With({{All(), mkdRed}}, mkdRays),
         mkdRed,
         mkdYellow,
         {"Aleksandar", "Darko", "Goran", "Kiril", "Vlatko", "Dejan"},
         {"Stojanovski", "Petrovski", "Nikolovski", "Kostov", "Ristovski", "Trajkovski"}},
        {"ita",
         "Italy",
         "vertical green " + Text(itaGreen) + " / white / red " + Text(itaRed),
         V({itaGreen, kWhite, itaRed}),
         itaBlue,
         kWhite,
         {"Marco", "Andrea", "Luca", "Davide", "Matteo", "Simone"},
         {"Rossi", "Russo", "Ferrari", "Esposito", "Bianchi", "Romano"}},
        {"bel",
         "Belgium",
         "vertical black / yellow " + Text(belYellow) + " / red " + Text(belRed),
         V({kBlack, belYellow, belRed}),
         belRed,
         kBlack,
         {"Arthur", "Louis", "Jules", "Wout", "Thomas", "Milan"},
         {"Peeters", "Janssens", "Maes", "Jacobs", "Claes", "Wouters"}},
    };
}

// Returns a reference into the caller's vector, valid as long as the vector is neither changed nor
// destroyed. An unknown code is treated as a mistake in the plans and ends the program, so callers
// need no check.
const Team& Find(const std::vector<Team>& teams, const std::string& code) {
    for (const Team& t : teams) {
        if (t.code == code) {
            return t;
        }
    }
    std::cerr << "no team " << code << '\n';
    std::exit(1);
}

// A flag cut to a circle with a transparent outside, and a full flag for card backgrounds.
Rgb WriteFlags(const fs::path& out, const Team& team) {
    Canvas round(kRoundSize, kRoundSize, kWhite, 1.0f);
    Paint(round, team.flag);
    // The colour at the middle of the painted flag, handed back to the caller: white for France,
    // whose middle band lies there, and the disc's red for Japan.
    const Rgb centre = round.At(kRoundSize / 2, kRoundSize / 2);
    // A radius of 62 around (64, 64) leaves two clear pixels at each side, so the smoothed edge is
    // not cut off by the picture's border. Mask changes only the alpha, so the flag must be
    // painted first.
    round.Mask([](double x, double y) {
        const double dx = x - 64.0, dy = y - 64.0;
        return dx * dx + dy * dy <= 62.0 * 62.0;
    });
    WritePng(out / "flags" / (team.code + "_round.png"), round, true);
    // Painted afresh instead of enlarged from the round flag, so that the shapes are computed for
    // the wide format. It stays opaque and uncut, as JPEG has no alpha.
    Canvas background(kBackgroundWidth, kBackgroundHeight, kWhite, 1.0f);
    Paint(background, team.flag);
    WriteJpeg(out / "flags" / (team.code + "_bg.jpg"), background);
    return centre;
}

// Two head-and-shoulders pictures per team in the team's jersey: _1 as PNG, _2 as JPEG.
void WritePhotos(const fs::path& out, const Team& team, int teamIndex) {
    // The parts are painted from back to front: neck, shoulders, stripe, head, hair. Each one
    // hides the ends of those before it, so the order of the fills matters.
    for (int n = 0; n < 2; ++n) {
        Canvas photo(kPhotoWidth, kPhotoHeight, kPhotoBackground[n], 1.0f);
        // Both picks move on by one between the two photos, so a team's pictures differ in skin
        // and hair. Team 3 gets skins 1 and 2 and hair 3 and 0.
        const Rgb skin = kSkin[(teamIndex * 2 + n) % 5];
        const Rgb hair = kHair[(teamIndex + n) % 4];
        // The neck runs from 86 to 112, longer than what is seen: the head reaches down to 96 and
        // the shoulders start at 106, so no gap opens between them.
        photo.Fill([](double x, double y) { return x >= 54 && x < 74 && y >= 86 && y < 112; },
                   skin);
        photo.Fill(
            [](double x, double y) {
                // The ellipse is centred at y = 178, below the picture's lower edge at 160, so
                // only its upper part shows, as shoulders.
                const double dx = (x - 64) / 60, dy = (y - 178) / 72;
                return dx * dx + dy * dy <= 1;
            },
            team.jersey);
        photo.Fill(
            [](double x, double y) {
                // The same ellipse as the jersey, cut to ten rows, so the stripe ends exactly at
                // the shoulders' outline. Change both ellipses together.
                const double dx = (x - 64) / 60, dy = (y - 178) / 72;
                return dx * dx + dy * dy <= 1 && y >= 128 && y < 138;
            },
            team.trim);
        photo.Fill(
            [](double x, double y) {
                // The head covers 38 to 90 across and 32 to 96 down.
                const double dx = (x - 64) / 26, dy = (y - 64) / 32;
                return dx * dx + dy * dy <= 1;
            },
            skin);
        photo.Fill(
            [](double x, double y) {
                // Two pixels wider than the head on each side and four higher. The cut at y = 52
                // leaves the face below it free.
                const double dx = (x - 64) / 28, dy = (y - 50) / 22;
                return dx * dx + dy * dy <= 1 && y < 52;
            },
            hair);
        // The match documents refer to these names with the same numbering and endings, so the
        // first photo must stay a PNG and the second a JPEG.
        const std::string base = "photos/" + team.code + "_" + std::to_string(n + 1);
        if (n == 0) {
            WritePng(out / (base + ".png"), photo, false);
        } else {
            WriteJpeg(out / (base + ".jpg"), photo);
        }
    }
}

}  // namespace demo
