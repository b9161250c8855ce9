/*
 * Builds benchmark input from the demo fixtures by reading a sample document, changing its ids and
 * picture base, and either returning the text or writing it into a folder tree. The listing and
 * the details files take their match ids from the same generator, so each listed match has a
 * details file of its own. Fixtures that are missing or lack the expected shape end the program
 * through BenchFail, so no benchmark runs on them.
 */
#include "BenchData.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "BenchSupport.h"

namespace {

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so replacing "{{base}}" with itself still ends
    // and leaves the text unchanged. `from` must not be empty.
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) {
        BenchFail("cannot write " + path.string());
    }
}

}  // namespace

std::string ReadFixture(const std::filesystem::path& relative) {
    const std::filesystem::path path = std::filesystem::path(KLO_FIXTURE_DIR) / relative;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        BenchFail("missing fixture " + path.string());
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> ListingIds(int count) {
    std::vector<std::string> ids;
    for (int i = 0; i < count; ++i) {
        ids.push_back(std::to_string(2001 + i));
    }
    return ids;
}

std::string ListingDocument(int count, const std::string& base) {
    nlohmann::json demo = nlohmann::json::parse(ReadFixture("demo/listing.json"));
    const nlohmann::json& source = demo["result"][0]["matches"];
    // A missing "matches" key reads as null here and fails the array test; an empty array would
    // make the modulo below divide by zero.
    if (!source.is_array() || source.empty()) {
        BenchFail("the demo listing has no matches");
    }
    nlohmann::json matches = nlohmann::json::array();
    const std::vector<std::string> ids = ListingIds(count);
    for (int i = 0; i < count; ++i) {
        // Copies the demo match, wrapping round: with 3 demo matches, i = 4 takes source[1] and
        // gets the id "2005".
        nlohmann::json match = source[static_cast<std::size_t>(i) % source.size()];
        match["match_id"] = ids[static_cast<std::size_t>(i)];
        matches.push_back(std::move(match));
    }
    // This overwrites the array that `source` refers to, so `source` must not be read past this
    // point.
    demo["result"][0]["matches"] = std::move(matches);
    std::string text = demo.dump(2);
    // Working on the dumped text reaches the placeholder in every string, however deeply nested.
    ReplaceAll(text, "{{base}}", base);
    return text;
}

std::string DetailsDocument(const std::string& id, const std::string& base) {
    nlohmann::json details = nlohmann::json::parse(ReadFixture("demo/matches/1005.json"));
    details["result"]["match_id"] = id;
    for (const char* team : {"team_a", "team_b"}) {
        // The benchmarks count on this size, so a changed fixture stops the run instead of
        // shifting the figures.
        if (details["result"][team]["players_statistics"].size() != 16) {
            BenchFail("the demo match 1005 no longer has 16 players a side");
        }
    }
    std::string text = details.dump(2);
    ReplaceAll(text, "{{base}}", base);
    return text;
}

void WriteCompetition(const std::filesystem::path& dir, const std::string& comp, int count) {
    WriteFile(dir / comp / "listing.json", ListingDocument(count, "{{base}}"));
    for (const std::string& id : ListingIds(count)) {
        WriteFile(dir / comp / "matches" / (id + ".json"), DetailsDocument(id, "{{base}}"));
    }
}

namespace {

const char* const kKeys[] = {"trophy", "t_shirts", "super_star"};
const char* const kEmblems[] = {"trophy_gold", "shirt_blue", "star_gold"};

// A file that cannot be opened gives an empty string, which WriteCatalogue checks for.
std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

void WriteCatalogue(const std::filesystem::path& dir, int filters) {
    for (int c = 0; c < 3; ++c) {
        const std::filesystem::path demo = std::filesystem::path(KLO_FIXTURE_DIR) / "filters";
        const std::string icon = ReadBytes(demo / "icons" / (std::string(kEmblems[c]) + ".png"));
        const std::string overlay =
            ReadBytes(demo / "overlays" / (std::string(kEmblems[c]) + ".png"));
        if (icon.empty() || overlay.empty()) {
            BenchFail("the demo pictures are missing");
        }
        std::string list;
        // Deals the filters out in turn: with 7, the first category gets 0, 3 and 6, the second 1
        // and 4, the third 2 and 5.
        for (int i = c; i < filters; i += 3) {
            const std::string id = std::string(kKeys[c]) + std::to_string(i);
            WriteBytes(dir / "filters/icons" / (id + ".png"), icon);
            WriteBytes(dir / "filters/overlays" / (id + ".png"), overlay);
            list += std::string(list.empty() ? "" : ",") + R"({"icon":"{{base}}filters/icons/)" +
                    id + R"(.png","overlay_image":"{{base}}filters/overlays/)" + id +
                    R"(.png","icon_id":")" + id + R"(_icon","overlay_image_id":")" + id +
                    R"(_overlay"})";
        }
        // The category's key is both the file name and the name of the array in "result"; a
        // category without filters still gets a file, with an empty array.
        WriteBytes(dir / "filters" / (std::string(kKeys[c]) + ".json"),
                   R"({"status":200,"message":"success","result":{")" + std::string(kKeys[c]) +
                       R"(":[)" + list + "]}}");
    }
}
