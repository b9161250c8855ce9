// A fixture that serves a small hand-made data folder, with files and links outside it that
// must never be reachable.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "SampleBackend.h"
#include "TestSupport.h"

// SetUp builds the folder anew for each test but starts no server. Url and WithBase dereference
// backend, so a test must call Start() before using them.
class SmallDataTest : public ::testing::Test {
protected:
    static constexpr const char* kListing =
        R"({"status":200,"message":"success","result":[{"date":"2026-12-23","matches":[)"
        R"({"match_id":"7","match_status":"Running","team_a":{"rounded_flag":"{{base}}pic.png",)"
        R"("background_flag":"{{base}}pic.jpg"}}]}]})";
    static constexpr const char* kDetails = R"({"status":200,"result":{"match_id":"7"},)"
                                            R"("message":"{{base}}{{base}}"})";
    static constexpr const char* kSecret = "TOP SECRET, never served";
    static constexpr const char* kNotFound = R"({"status":404,"message":"not found","result":[]})";

    void SetUp() override {
        root.Write("data/demo/listing.json", kListing);
        root.Write("data/demo/matches/7.json", kDetails);
        root.Write("data/notes.txt", "keep {{base}} as it is");
        root.Write("data/pic.png", sbtest::ReadFile(Shipped("flags/fra_round.png")));
        root.Write("data/pic.jpg", sbtest::ReadFile(Shipped("flags/fra_bg.jpg")));
        root.Write("secret.txt", kSecret);
        root.Write("secret.json", kSecret);
        root.Write("outside/secret.txt", kSecret);
        root.Write("outside/matches/1.json", kSecret);
        root.Write("outside/listing.json", kSecret);
        namespace fs = std::filesystem;
        // A relative link target is resolved from the folder that holds the link, so this one
        // stays inside data while the three below lead out of it.
        fs::create_symlink("demo/listing.json", data / "alias.json");
        fs::create_symlink("../secret.txt", data / "link.txt");
        fs::create_symlink("../outside", data / "linkdir");
        fs::create_symlink("../outside", data / "comp");
    }

    static std::filesystem::path Shipped(const std::string& relative) {
        return std::filesystem::path(KLO_FIXTURE_DIR) / relative;
    }

    SampleBackend& Start(std::vector<std::string> faults = {},
                         std::filesystem::path accessLog = {}) {
        SampleBackend::Options options;
        options.dataDir = data;
        options.faults = std::move(faults);
        options.accessLogFile = std::move(accessLog);
        // Calling Start again replaces the earlier backend, which is destroyed here, so references
        // to it end.
        backend = std::make_unique<SampleBackend>(options);
        std::string error;
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and this
        // function returns a reference.
        EXPECT_TRUE(backend->Start(&error)) << error;
        return *backend;
    }

    // "/path?query" on the running backend.
    std::string Url(const std::string& target) const {
        // BaseUrl ends in a slash and target begins with one, so the first character is dropped.
        return backend->BaseUrl() + target.substr(1);
    }
    std::string WithBase(std::string text) const {
        // Replaces the first placeholder, 8 characters long, until none is left; kDetails takes
        // two rounds. The loop ends because the base URL contains no placeholder itself.
        for (std::size_t at; (at = text.find("{{base}}")) != std::string::npos;) {
            text.replace(at, 8, backend->BaseUrl());
        }
        return text;
    }

    // The order of these members matters: data is computed from root, and destruction runs
    // backwards, so the server is gone before its folder is deleted.
    sbtest::TempDir root;
    std::filesystem::path data = root.Path() / "data";
    std::unique_ptr<SampleBackend> backend;
};
