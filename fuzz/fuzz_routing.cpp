// The sample backend's routing on any request path: the file it picks is always a regular
// file inside the data folder, whatever the dots, slashes, links or bytes, and the match routes
// name the documents they promise.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzSupport.h"
#include "SampleBackendFiles.h"

namespace fs = std::filesystem;

namespace {

// A small data folder with files beside it and links that lead out, made once per run.
struct Fixture {
    fs::path top, root;
    std::optional<DataFolder> folder;

    Fixture() {
        top = fs::temp_directory_path() / ("klo-fuzz-routing-" + std::to_string(getpid()));
        fs::remove_all(top);
        root = top / "data";
        for (const char* file :
             {"data/demo/listing.json", "data/demo/matches/7.json", "data/pic.png", "data/a b.txt",
              "secret.txt", "outside/listing.json", "outside/matches/1.json"}) {
            fs::create_directories((top / file).parent_path());
            std::ofstream(top / file) << "x";
        }
        fs::create_symlink("../secret.txt", root / "link.txt");
        fs::create_symlink("../outside", root / "comp");
        fs::create_symlink("demo/listing.json", root / "alias.json");
        folder = DataFolder::Open(root);
        root = fs::canonical(root);
    }
    ~Fixture() {
        std::error_code ignored;
        fs::remove_all(top, ignored);
    }
};

bool Inside(const fs::path& root, const fs::path& file) {
    const std::string r = root.string() + "/";
    return file.string().compare(0, r.size(), r) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Fixture fixture;
    KLO_FUZZ_CHECK(fixture.folder.has_value());
    const std::string_view path = AsText(data, size);

    if (const auto route = MatchRouteOf(path)) {
        KLO_FUZZ_CHECK(!route->competition.empty());
        KLO_FUZZ_CHECK(route->competition.find('/') == std::string::npos);
        KLO_FUZZ_CHECK(route->matchId.find('/') == std::string::npos);
    }
    const auto relative = RouteToFile(path);
    if (!relative) {
        return 0;
    }
    KLO_FUZZ_CHECK(relative->empty() || relative->front() != '/' ||
                   !fixture.folder->Resolve(*relative));
    const auto file = fixture.folder->Resolve(*relative);
    if (!file) {
        return 0;
    }
    // What is served is a regular file under the folder, links resolved.
    std::error_code ec;
    const fs::path real = fs::canonical(*file, ec);
    KLO_FUZZ_CHECK(!ec);
    KLO_FUZZ_CHECK(Inside(fixture.root, real));
    KLO_FUZZ_CHECK(fs::is_regular_file(real, ec));
    KLO_FUZZ_CHECK(real.filename() != "secret.txt");
    KLO_FUZZ_CHECK(real.string().find("/outside/") == std::string::npos);
    return 0;
}
