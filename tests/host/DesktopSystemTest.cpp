// The system's end: its scenes end while the services their components use are still there.
#include "host/DesktopSystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/data/Files.h"
#include "platform/engine/Log.h"
#include "platform/net/MemoryTransport.h"
#include "support/TempFolder.h"

namespace {

constexpr const char* kUrl = "http://backend.test/1/slow";

// What a component saw as its scene ended.
struct Ending {
    bool requestUnderWay = false;
    bool keySaved = false;
};

// Keeps a key and a request through the run, as the statistics and camera screens do; as it
// ends it saves a key and drops the request.
class EndsWithTheRun final : public Component {
public:
    Ending* ending = nullptr;

protected:
    void OnFirstFrame() override {
        GetEngine().Get<KeyValueStore>()->SetInt("started", 1);
        request = GetEngine().Get<HttpClient>()->Get(kUrl);
    }
    void OnDestroy() override {
        ending->requestUnderWay = request && !request->IsDone();
        request.reset();
        ending->keySaved = GetEngine().Get<KeyValueStore>()->SetInt("ended", 1);
    }

private:
    std::shared_ptr<HttpRequest> request;
};

// A run in its own folders.
std::shared_ptr<RunContext> RunIn(const TempFolder& folder) {
    auto context = std::make_shared<RunContext>();
    RunContext::Use use(*context);
    AppFolders::SetDataFolder((folder / "data").string());
    AppFolders::SetTemporaryCacheFolder((folder / "cache" / "cache").string());
    AppFolders::SetPicturesFolder((folder / "pictures").string());
    return context;
}

TEST(DesktopSystem, TheLastScenesComponentsEndWhileTheServicesAreThere) {
    TempFolder folder;
    auto context = RunIn(folder);
    auto transport = std::make_shared<MemoryTransport>();
    transport->Hold(kUrl);  // a backend that has not answered when the run ends
    Ending ending;
    std::vector<std::string> warnings;
    {
        Registration sink;  // hears the system's end
        DesktopSystem system(true, transport, {}, context);
        sink = Log::AddSink([&](const LogLine& line) {
            if (line.level == LogLevel::Warning) {
                warnings.push_back(line.text);
            }
        });
        system.engine.Scenes().Register("Ends", [&](SceneBuilder& scene) {
            scene.Object("Component").Add<EndsWithTheRun>().ending = &ending;
        });
        system.Launch("Ends");
        system.StepFrames(3);
        ASSERT_EQ(transport->InFlightCount(), 1u);
    }
    // The request was the component's to drop: the client did not end it first as shut down.
    EXPECT_TRUE(ending.requestUnderWay);
    EXPECT_EQ(transport->CancelledUrls(), std::vector<std::string>{kUrl});
    EXPECT_EQ(warnings, std::vector<std::string>{});
    // The key saved at the end is there in the next run with the same data folder.
    EXPECT_TRUE(ending.keySaved);
    DesktopSystem next(true, std::make_shared<MemoryTransport>(), {}, RunIn(folder));
    EXPECT_TRUE(next.keyValueStore.HasKey("started"));
    EXPECT_TRUE(next.keyValueStore.HasKey("ended"));
}

}  // namespace
