// The committed demo data is exactly what the generator makes, so changes go through it.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <set>

#include "TestSupport.h"
#include "support/TimeScale.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs the generator into a temporary folder and compares the result with the fixture folder. Both
// trees are first reduced to sets of relative file paths, which must match. Then each pair is read
// and compared, pictures as decoded pixels and other files byte for byte.
std::set<std::string> Files(const fs::path& root) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            files.insert(fs::relative(entry.path(), root).string());
        }
    }
    return files;
}

TEST(Generator, ReproducesTheCommittedDemoData) {
    sbtest::TempDir out;
    sbtest::ChildProcess generator({KLO_MAKE_DEMO_PICTURES_EXE, out.Path().string()});
    ASSERT_TRUE(generator.Started());
    // Wait gives nullopt on a timeout, so the status is checked before it is dereferenced.
    const auto status = generator.Wait(120s * TestTimeScale());
    ASSERT_TRUE(status);
    ASSERT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << generator.Stderr();

    const fs::path committed = KLO_FIXTURE_DIR;
    // A missing or extra file stops the test here, so the loop can walk one set for both folders.
    ASSERT_EQ(Files(out.Path()), Files(committed));
    for (const std::string& file : Files(committed)) {
        SCOPED_TRACE(file);
        const std::string made = sbtest::ReadFile(out.Path() / file);
        const std::string kept = sbtest::ReadFile(committed / file);
        if (file.ends_with(".png") || file.ends_with(".jpg")) {
            // Compare pixels: another zlib or JPEG build may pack the same picture differently.
            const auto a =
                file.ends_with(".png") ? sbtest::DecodePng(made) : sbtest::DecodeJpeg(made);
            const auto b =
                file.ends_with(".png") ? sbtest::DecodePng(kept) : sbtest::DecodeJpeg(kept);
            ASSERT_TRUE(a && b);
            ASSERT_EQ(a->width, b->width);
            ASSERT_EQ(a->height, b->height);
            // The largest difference allowed in one channel: 200 against 198 passes for a .jpg,
            // 197 fails, and a .png must match exactly.
            const int tolerance = file.ends_with(".jpg") ? 2 : 0;
            int worst = 0;
            for (std::size_t i = 0; i < a->rgba.size(); ++i) {
                worst = std::max(worst, std::abs(int(a->rgba[i]) - int(b->rgba[i])));
            }
            EXPECT_LE(worst, tolerance);
        } else {
            EXPECT_EQ(made, kept);
        }
    }
}

}  // namespace
