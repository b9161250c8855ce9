// Shared fixture of the camera-filter component tests: an engine in virtual time with a scripted
// HTTP transport, a key-value store, a gallery and a cache folder of its own, and builders for
// the scene parts the catalogue and the strips work with (the same kinds of objects the real
// scene has).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/input/Input.h"

#include "camerafilters/CFBackendSimulator.h"
#include "camerafilters/CFProgressPanel.h"
#include "camerafilters/FilterPanelHandelr.h"
#include "camerafilters/FilterSnapButton.h"
#include "camerafilters/ScrollSanp.h"
#include "capture/Cptureimage.h"
#include "platform/data/Files.h"
#include "platform/data/KeyValueStore.h"
#include "platform/devices/Gallery.h"
#include "platform/devices/desktop/DesktopGallery.h"
#include "platform/engine/Log.h"
#include "platform/net/HttpClient.h"
#include "platform/net/MemoryTransport.h"
#include "platform/render/ImageCodec.h"
#include "shell/ErrorMessagePanel.h"
#include "support/SceneHarness.h"
#include "support/TempFolder.h"

namespace filtertest {

using KLOCameraFilterData::Filter;
using KLOCameraFilterData::FilterList;
using KLOCameraFilterData::FilterListPtr;
using KLOCameraFilterData::FilterPtr;

inline const std::string kBase = "http://backend.test/";

// A picture of its own for each name, so that a mix-up shows.
inline TexturePtr PictureFor(const std::string& name, int width = 6, int height = 4) {
    std::uint8_t hash = 17;
    for (char c : name) {
        hash = static_cast<std::uint8_t>(hash * 31 + static_cast<std::uint8_t>(c));
    }
    auto picture = std::make_shared<Texture>(width, height, Rgba{hash, 90, 200, 255});
    picture->SetPixel(0, 0, Rgba{1, 2, hash, 255});
    return picture;
}

inline std::string Png(const std::string& name) {
    const auto bytes = EncodePng(*PictureFor(name));
    return std::string(bytes.begin(), bytes.end());
}

// A filter record as the backend describes it, with its images already there.
inline FilterPtr ReadyFilter(const std::string& name) {
    auto filter = std::make_shared<Filter>();
    filter->icon = kBase + "icons/" + name + ".png";
    filter->overlay_image = kBase + "overlays/" + name + ".png";
    filter->icon_id = name + "_icon";
    filter->overlay_image_id = name + "_overlay";
    filter->FilterIcon = PictureFor(name + "_icon");
    filter->FilterImage = PictureFor(name + "_overlay");
    return filter;
}

inline FilterListPtr ReadyList(const std::vector<std::string>& names) {
    auto list = std::make_shared<FilterList>();
    for (auto& name : names) {
        list->push_back(ReadyFilter(name));
    }
    return list;
}

struct JsonFilter {
    std::string icon;
    std::string overlay;
    std::string iconId;
    std::string overlayId;
};

inline JsonFilter Described(const std::string& name) {
    return {kBase + "icons/" + name + ".png", kBase + "overlays/" + name + ".png", name + "_icon",
            name + "_overlay"};
}

// JSON string content: quotes, backslashes and control characters escaped.
inline std::string Escaped(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

inline std::string Document(const std::string& key, const std::vector<JsonFilter>& filters) {
    std::string list;
    for (auto& f : filters) {
        if (!list.empty()) {
            list += ",";
        }
        list += R"({"icon":")" + Escaped(f.icon) + R"(","overlay_image":")" + Escaped(f.overlay) +
                R"(","icon_id":")" + Escaped(f.iconId) + R"(","overlay_image_id":")" +
                Escaped(f.overlayId) + R"("})";
    }
    return R"({"status":200,"message":"success","result":{")" + key + R"(":[)" + list + "]}}";
}

inline const char* const kKeys[] = {"trophy", "t_shirts", "super_star"};

class FilterSceneTest : public ::testing::Test, public SceneHarness {
protected:
    void SetUp() override {
        AppFolders::SetTemporaryCacheFolder((temp / "cache").string());
        AppFolders::SetDataFolder((temp / "data").string());  // the kept catalogue lies there
        http.UseClock(&engine.GetClock());
        engine.Provide<HttpClient>(&http);
        engine.Provide<KeyValueStore>(&store);
        engine.Provide<Gallery>(&gallery);
        pollHook = engine.AddFrameStartHook([this] { http.Poll(); });
        engine.SetScreenSize(1080, 1920);
    }
    void TearDown() override { pollHook.Reset(); }

    // Builds and loads a scene (again, when called again: a new scene load in the same run).
    void LoadNext(SceneBuilderFunction build) {
        Load("FilterScene" + std::to_string(++loads), std::move(build));
    }

    // The error panel with its message object, hidden by the panel before its first frame.
    SceneObject& AddErrorPanel(SceneBuilder& scene) {
        SceneObject& message = scene.Object("MessagePanel");
        scene.Object("ErrorMessagePanel").Add<ErrorMessagePanel>().MessagePanel = message;
        return message;
    }

    // A canvas holding a strip: the centre marker and the content panel at the strip's centre,
    // the button template (150 x 150, icon 100 x 100) inactive beside them.
    ScrollSanp& AddStrip(SceneObject& canvas, const std::string& name, std::int32_t id) {
        SceneObject& object = canvas.Child(name);
        auto& rect = object.Add<UiRect>();
        rect.size = {1080, 300};
        auto& strip = object.Add<ScrollSanp>();
        auto& view = object.Add<ScrollView>();
        view.inertia = false;
        SceneObject& content = object.Child("ContentPanel");
        auto& contentRect = content.Add<UiRect>();
        contentRect.size = {230, 150};
        view.content = contentRect;
        SceneObject& centre = object.Child("Center2Compare");
        centre.Add<UiRect>().size = {8, 180};
        SceneObject& button = object.Child("ScrollerIconTemplate");
        button.Add<UiRect>().size = {150, 150};
        button.Add<ImageElement>();
        button.Add<Button>();
        auto& snap = button.Add<FilterSnapButton>();
        SceneObject& icon = button.Child("FilterIcon");
        icon.Add<UiRect>().size = {100, 100};
        auto& iconImage = icon.Add<RawImageElement>();
        iconImage.SetEnabled(false);
        snap.FilterIcon = iconImage;
        SceneObject& hint = button.Child("loadingFedbackAnim");
        hint.Add<UiRect>();
        snap.loadingFedbackAnim = hint;
        button.SetActive(false);
        strip.ContentPanel = contentRect;
        strip.Center2Compare = *centre.Get<UiRect>();
        strip.ScrollRectPanel = view;
        strip.CategoryID = id;
        strip.ScrollerIconTemplate = button;
        strip.ScrollButtonsParent = content;
        view.onBeginDrag.Add(strip, &ScrollSanp::StartDrag);
        view.onEndDrag.Add(strip, &ScrollSanp::EndDrag);
        return strip;
    }

    SceneObject& AddCanvas(SceneBuilder& scene) {
        SceneObject& canvas = scene.Object("Canvas");
        auto& rect = canvas.Add<UiRect>();
        rect.Stretch();
        rect.size = {0, 0};
        return canvas;
    }

    // The overlay display, with its loading hint.
    FilterPanelHandelr& AddOverlay(SceneObject& canvas) {
        SceneObject& overlay = canvas.Child("FilterOverlay");
        overlay.Add<UiRect>();
        auto& handler = overlay.Add<FilterPanelHandelr>();
        SceneObject& hint = overlay.Child("loadingFeedback");
        hint.Add<UiRect>();
        handler.loadingFeedback = hint;
        return handler;
    }

    SceneObject* Find(const std::string& path) const { return engine.FindPath(path); }
    bool Active(const std::string& path) const {
        SceneObject* o = Find(path);
        return o && o->ActiveInHierarchy();
    }

    TempFolder temp;
    Input input{engine};
    std::shared_ptr<MemoryTransport> transport = std::make_shared<MemoryTransport>();
    HttpClient http{transport};
    KeyValueStore store{temp / "data" / "klo-store.db"};
    DesktopGallery gallery;
    Registration pollHook;
    int loads = 0;
};

}  // namespace filtertest
