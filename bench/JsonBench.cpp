// Reading a day's listing of 100 matches and a details document of 2 x 16 players into the match
// records, three ways over the same bytes:
//  - ours: KLOStatsData's CreateFromJSON (simdjson DOM underneath, then the field tables);
//  - simdjson alone: its DOM parse of the bytes and nothing else, the limit of any reader on it;
//  - nlohmann/json: parsing, then mapping the same records with the same rules (a missing key or
//    a value of another kind keeps the default), what a user would write instead;
//  - the records alone: a deep copy of the result, the allocations and copies that any reader
//    filling these records pays on top of the parse.
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <nlohmann/json.hpp>

#include "BenchData.h"
#include "BenchSupport.h"
#include "matchdata/KLOStatsData.h"

namespace {

using namespace KLOStatsData;
using nlohmann::json;

// ---- nlohmann/json, mapped by hand the way the records are read ----

void Text(const json& j, const char* key, std::string& out) {
    // A missing key gives end(), and a number, null or object fails is_string(), so in all those
    // cases out keeps the value it was built with. A score written as 27 without quotes is
    // therefore skipped, not turned into text.
    if (auto it = j.find(key); it != j.end() && it->is_string()) {
        // get_ref hands back the string inside the parsed document, so filling the record costs
        // one copy and no temporary.
        out = it->get_ref<const std::string&>();
    }
}

void Flag(const json& j, const char* key, bool& out) {
    if (auto it = j.find(key); it != j.end() && it->is_boolean()) {
        out = it->get<bool>();
    }
}

void Int32(const json& j, const char* key, std::int32_t& out) {
    // is_number_integer() accepts signed and unsigned integers but not floats, so 200 is read
    // while 200.0 leaves out unchanged.
    if (auto it = j.find(key); it != j.end() && it->is_number_integer()) {
        const auto value = it->get<std::int64_t>();
        // The value is read as 64 bits first so that the range can be tested before narrowing. 200
        // passes, while 3000000000 is above 2147483647 and leaves the default in place instead of
        // a wrapped number.
        if (std::in_range<std::int32_t>(value)) {
            out = static_cast<std::int32_t>(value);
        }
    }
}

// The overloads of Map are chosen by the record type of the second argument. Counts and
// percentages are text members here, so they go through Text and are never converted to numbers.
void Map(const json& j, PlayerStats& p) {
    Text(j, "player_name", p.player_name);
    Text(j, "player_number", p.player_number);
    Text(j, "no_of_yellow_cards", p.no_of_yellow_cards);
    Text(j, "no_of_2mins_eliminations", p.no_of_2mins_eliminations);
    Text(j, "no_of_red_cards", p.no_of_red_cards);
    Text(j, "no_of_exclusions", p.no_of_exclusions);
    Text(j, "all_shots_percentage", p.all_shots_percentage);
    Text(j, "score", p.score);
    Text(j, "total_shots", p.total_shots);
    Text(j, "player_img_hq", p.player_img_hq);
    Text(j, "position", p.position);
}

void Map(const json& j, TeamStats& t) {
    Text(j, "team_name", t.team_name);
    Text(j, "rounded_flag", t.rounded_flag);
    Text(j, "background_flag", t.background_flag);
    Text(j, "score", t.score);
    Text(j, "no_of_yellow_cards", t.no_of_yellow_cards);
    // Keys are matched letter by letter, and this one is spelled differently from the player key
    // no_of_2mins_eliminations. Bringing the two into line here would make the lookup miss and
    // leave the field at its default without any error.
    Text(j, "no_of_2mins_elimimnations", t.no_of_2mins_elimimnations);
    Text(j, "no_of_red_cards", t.no_of_red_cards);
    Text(j, "no_of_exclusions", t.no_of_exclusions);
    Text(j, "no_of_7m_total_shots", t.no_of_7m_total_shots);
    Text(j, "no_of_total_shots", t.no_of_total_shots);
    if (auto it = j.find("players_statistics"); it != j.end() && it->is_array()) {
        // The array size is an upper bound, as entries that are not objects are dropped below;
        // reserving it avoids regrowing the vector while players are added.
        t.players_statistics.reserve(it->size());
        for (const json& item : *it) {
            // A wrong entry is left out rather than stored as a null pointer, so code that walks
            // the list, such as Fingerprint and DeepCopyPlayers, can dereference each player
            // without a test.
            if (item.is_object()) {
                auto player = std::make_shared<PlayerStats>();
                Map(item, *player);
                t.players_statistics.push_back(std::move(player));
            }
        }
    }
}

void Map(const json& j, MatchStats& m) {
    Text(j, "match_id", m.match_id);
    Text(j, "match_media_album_id", m.match_media_album_id);
    Text(j, "live_streaming_url", m.live_streaming_url);
    Text(j, "number", m.number);
    Text(j, "match_date", m.match_date);
    Text(j, "local_time", m.local_time);
    Text(j, "gmt_time", m.gmt_time);
    Text(j, "match_status", m.match_status);
    Text(j, "match_status_key", m.match_status_key);
    Text(j, "round_name", m.round_name);
    Text(j, "group_name", m.group_name);
    Text(j, "match_period", m.match_period);
    Text(j, "venue_name", m.venue_name);
    Text(j, "city", m.city);
    // The only boolean of the record; a text "true" or a number 1 does not count as one and leaves
    // the default.
    Flag(j, "is_players_voting_active", m.is_players_voting_active);
    if (auto it = j.find("referees_names"); it != j.end() && it->is_array()) {
        for (const json& name : *it) {
            // Names are filtered one by one, so an array holding "A", null and "B" yields two
            // referees in their original order.
            if (name.is_string()) {
                m.referees_names.push_back(name.get<std::string>());
            }
        }
    }
    // The teams are members of the match, not pointers, so they are filled in place. A missing or
    // null team leaves a default team with empty players, which still compares and copies like any
    // other.
    if (auto it = j.find("team_a"); it != j.end() && it->is_object()) {
        Map(*it, m.team_a);
    }
    if (auto it = j.find("team_b"); it != j.end() && it->is_object()) {
        Map(*it, m.team_b);
    }
    Text(j, "team_winner", m.team_winner);
}

std::shared_ptr<MatchListingRoot> NlohmannListing(const std::string& text) {
    // With exceptions off, malformed text gives a discarded value instead of a throw. That value
    // is not an object, so the test below returns null both for broken JSON and for a valid
    // document whose root is, say, an array.
    const json j = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!j.is_object()) {
        return nullptr;
    }
    auto root = std::make_shared<MatchListingRoot>();
    Int32(j, "status", root->status);
    Text(j, "message", root->message);
    if (auto it = j.find("result"); it != j.end() && it->is_array()) {
        for (const json& dayJson : *it) {
            if (!dayJson.is_object()) {
                continue;
            }
            // The reference to the new day is used only within this pass, before the next
            // emplace_back could move the elements. The day is added before its matches are looked
            // at, so a day without a matches array still appears, with an empty list.
            Result& day = root->result.emplace_back();
            Text(dayJson, "date", day.date);
            if (auto m = dayJson.find("matches"); m != dayJson.end() && m->is_array()) {
                day.matches.reserve(m->size());
                for (const json& item : *m) {
                    if (item.is_object()) {
                        auto match = std::make_shared<MatchStats>();
                        Map(item, *match);
                        day.matches.push_back(std::move(match));
                    }
                }
            }
        }
    }
    return root;
}

std::shared_ptr<MatchStatsRoot> NlohmannDetails(const std::string& text) {
    const json j = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!j.is_object()) {
        return nullptr;
    }
    auto root = std::make_shared<MatchStatsRoot>();
    Int32(j, "status", root->status);
    if (auto it = j.find("result"); it != j.end() && it->is_object()) {
        // The match is created only when result is an object; otherwise the pointer stays null
        // while status and message are still filled. Callers have to test it, as CheckSameRecords
        // does.
        root->result = std::make_shared<MatchStats>();
        Map(*it, *root->result);
    }
    Text(j, "message", root->message);
    return root;
}

// ---- the same records from both readers, or the comparison means nothing ----

std::string Fingerprint(const MatchStats& m) {
    // Only the fields joined here and below are compared between the readers. A field that is
    // mapped but not added to this text can differ without the check noticing.
    std::string out = m.match_id + "|" + m.match_date + "|" + m.venue_name + "|" +
                      (m.is_players_voting_active ? "v" : "-") + "|";
    // Each name ends with a comma, so the referees A and B give "A,B," and a missing or reordered
    // name changes the text.
    for (const auto& r : m.referees_names) {
        out += r + ",";
    }
    // The list holds pointers so that neither team is copied. A team Alpha with score 30, 4
    // eliminations and 16 players starts as "|Alpha:30:4:16", followed by one part per player, in
    // list order.
    for (const TeamStats* t : {&m.team_a, &m.team_b}) {
        out += "|" + t->team_name + ":" + t->score + ":" + t->no_of_2mins_elimimnations + ":" +
               std::to_string(t->players_statistics.size());
        for (const auto& p : t->players_statistics) {
            out += ";" + p->player_name + "/" + p->player_number + "/" + p->player_img_hq + "/" +
                   p->position + "/" + p->all_shots_percentage;
        }
    }
    return out;
}

// Runs both readers on each document once, before anything is timed. The counts 100 and 16 are
// fixed here and have to follow the documents that main builds.
void CheckSameRecords(const std::string& listing, const std::string& details) {
    auto ours = MatchListingRoot::CreateFromJSON(listing);
    auto theirs = NlohmannListing(listing);
    // The null tests come first and the day counts before result[0] is touched, so
    // short-circuiting keeps each later term valid. The loop below dereferences both results and
    // so relies on BenchFail not returning.
    if (!ours || !theirs || ours->result.size() != 1 || theirs->result.size() != 1 ||
        ours->result[0].matches.size() != 100 || theirs->result[0].matches.size() != 100 ||
        ours->status != theirs->status || ours->message != theirs->message) {
        BenchFail("the listing readers disagree on the shape of the day");
    }
    for (std::size_t i = 0; i < 100; ++i) {
        if (Fingerprint(*ours->result[0].matches[i]) !=
            Fingerprint(*theirs->result[0].matches[i])) {
            BenchFail("the listing readers disagree on match " + std::to_string(i));
        }
    }
    auto oursDetails = MatchStatsRoot::CreateFromJSON(details);
    auto theirDetails = NlohmannDetails(details);
    // The player counts are tested on our side only. The fingerprint contains the count of each
    // team, so equal fingerprints mean the other reader has 16 and 16 as well.
    if (!oursDetails || !theirDetails || !oursDetails->result || !theirDetails->result ||
        oursDetails->result->team_a.players_statistics.size() != 16 ||
        oursDetails->result->team_b.players_statistics.size() != 16 ||
        Fingerprint(*oursDetails->result) != Fingerprint(*theirDetails->result)) {
        BenchFail("the details readers disagree");
    }
}

// ---- the benchmarks ----

void SetBytes(benchmark::State& state, const std::string& text) {
    // Has to be called after the timing loop, when iterations() is the number of passes made. With
    // 1000 passes over 65536 bytes it reports 65536000 bytes processed, and the KiB counter shows
    // 64.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["KiB"] = static_cast<double>(text.size()) / 1024.0;
}

template <class Root>
void Ours(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        // The result lives inside the loop body, so freeing the records is timed along with
        // reading them. The nlohmann and records-alone loops do the same, which keeps the figures
        // comparable.
        auto root = Root::CreateFromJSON(text);
        benchmark::DoNotOptimize(root);
    }
    SetBytes(state, text);
}

void SimdjsonDom(benchmark::State& state, const std::string& text) {
    // simdjson reads past the end of the text and needs spare bytes there. The padded copy is made
    // once, outside the loop, so its cost is not part of the parse time.
    const simdjson::padded_string padded(text);
    // One parser serves every pass, so its buffers are allocated at first and then reused. The
    // element it returns points into those buffers and is valid only until the next parse.
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element root;
        if (parser.parse(padded).get(root) != simdjson::SUCCESS) {
            // SkipWithError marks the run as failed but does not leave the loop, so the break is
            // needed.
            state.SkipWithError("simdjson refused the document");
            break;
        }
        benchmark::DoNotOptimize(root);
    }
    SetBytes(state, text);
}

// The records alone: a deep copy of what the reader produced (every match, team, player and
// text anew), which any reader that fills these records pays on top of parsing.
template <class Root>
std::shared_ptr<Root> DeepCopy(const Root& from);

// Copying the root as a whole would copy only the shared pointers and leave both lists pointing at
// the same matches. The days are therefore rebuilt and each match is allocated anew from the value
// it points to.
template <>
std::shared_ptr<MatchListingRoot> DeepCopy(const MatchListingRoot& from) {
    auto root = std::make_shared<MatchListingRoot>();
    root->status = from.status;
    root->message = from.message;
    for (const Result& day : from.result) {
        Result& copy = root->result.emplace_back();
        copy.date = day.date;
        copy.matches.reserve(day.matches.size());
        for (const auto& m : day.matches) {
            copy.matches.push_back(std::make_shared<MatchStats>(*m));
        }
    }
    return root;
}

// After a team is copied, its vector is new but still points at the source's players. Each pointer
// is replaced in place by one to a fresh copy, so the order and count stay the same.
void DeepCopyPlayers(TeamStats& team) {
    for (auto& p : team.players_statistics) {
        p = std::make_shared<PlayerStats>(*p);
    }
}

template <>
std::shared_ptr<MatchStatsRoot> DeepCopy(const MatchStatsRoot& from) {
    // This first copy takes over every plain field, but its result still points at the source's
    // match until the next line replaces it. from.result must not be null; CheckSameRecords has
    // tested that for the document used here.
    auto root = std::make_shared<MatchStatsRoot>(from);
    root->result = std::make_shared<MatchStats>(*from.result);
    DeepCopyPlayers(root->result->team_a);
    DeepCopyPlayers(root->result->team_b);
    return root;
}

template <class Root>
void RecordsAlone(benchmark::State& state, const std::string& text) {
    // The source is read once, before timing starts, so the loop measures only copying and
    // freeing. The byte count still comes from the JSON text, which puts the throughput on the
    // same scale as the readers.
    const auto source = Root::CreateFromJSON(text);
    for (auto _ : state) {
        auto root = DeepCopy(*source);
        benchmark::DoNotOptimize(root);
    }
    SetBytes(state, text);
}

// The reader is a template argument, so each instantiation calls its function directly. The parsed
// json value is local to that function, so tearing it down is timed too.
template <auto Read>
void Nlohmann(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        auto root = Read(text);
        benchmark::DoNotOptimize(root);
    }
    SetBytes(state, text);
}

}  // namespace

// The documents are static so that the lambdas below can use them without a capture and so that
// they outlive every run started by RunBenchmarks.
int main(int argc, char** argv) {
    static const std::string listing = ListingDocument(100, "http://127.0.0.1:8080/");
    static const std::string details = DetailsDocument("1005", "http://127.0.0.1:8080/");
    // Stands before the registrations so that no figure is produced from readers that disagree.
    CheckSameRecords(listing, details);

    using benchmark::RegisterBenchmark;
    // The registered name is repeated as text in the comparisons at the end of main, so renaming a
    // benchmark means changing both places.
    RegisterBenchmark("json/listing100/ours", [](benchmark::State& s) {
        Ours<MatchListingRoot>(s, listing);
    })->Unit(benchmark::kMicrosecond);
    RegisterBenchmark("json/listing100/simdjson_dom", [](benchmark::State& s) {
        SimdjsonDom(s, listing);
    })->Unit(benchmark::kMicrosecond);
    RegisterBenchmark("json/listing100/records_alone", [](benchmark::State& s) {
        RecordsAlone<MatchListingRoot>(s, listing);
    })->Unit(benchmark::kMicrosecond);
    RegisterBenchmark("json/listing100/nlohmann", [](benchmark::State& s) {
        Nlohmann<NlohmannListing>(s, listing);
    })->Unit(benchmark::kMicrosecond);
    RegisterBenchmark("json/details2x16/ours", [](benchmark::State& s) {
        Ours<MatchStatsRoot>(s, details);
    })->Unit(benchmark::kMicrosecond);
    RegisterBenchmark("json/details2x16/simdjson_dom", [](benchmark::State& s) {
        SimdjsonDom(s, details);
    })->Unit(benchmark::kMicrosecond);
    RegisterBenchmark("json/details2x16/records_alone", [](benchmark::State& s) {
        RecordsAlone<MatchStatsRoot>(s, details);
    })->Unit(benchmark::kMicrosecond);
    RegisterBenchmark("json/details2x16/nlohmann", [](benchmark::State& s) {
        Nlohmann<NlohmannDetails>(s, details);
    })->Unit(benchmark::kMicrosecond);

    // Each ratio divides the first named benchmark by the second. Ours at 150 us against a DOM
    // parse of 100 us gives 1.5, just within AtMost 1.5; nlohmann at 450 us against ours at 150 us
    // gives 3, just enough for AtLeast 3.
    return RunBenchmarks(argc, argv,
                         {{"listing of 100: ours / simdjson DOM", "json/listing100/ours",
                           "json/listing100/simdjson_dom", Target::AtMost, 1.5},
                          {"listing of 100: nlohmann / ours", "json/listing100/nlohmann",
                           "json/listing100/ours", Target::AtLeast, 3},
                          {"details 2 x 16: ours / simdjson DOM", "json/details2x16/ours",
                           "json/details2x16/simdjson_dom", Target::AtMost, 1.5},
                          {"details 2 x 16: nlohmann / ours", "json/details2x16/nlohmann",
                           "json/details2x16/ours", Target::AtLeast, 3}});
}
