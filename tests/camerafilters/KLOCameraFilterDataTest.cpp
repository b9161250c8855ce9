/*
 * These tests feed literal JSON to CreatFromJson and check the record it returns. Two levels of
 * failure are kept apart: text that is not one complete JSON object gives a null record, while a
 * usable object with a missing or mistyped list gives a record whose list pointer is null. Inside
 * a list, entries that are not objects are dropped and fields of the wrong type stay empty.
 */
#include "camerafilters/KLOCameraFilterData.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace KLOCameraFilterData;

// Unknown members such as "title" and "banner" are ignored, whatever level they stand on.
TEST(CameraFilterRoot, ReadsACategoryDocument) {
    const auto root = CameraFilterRoot::CreatFromJson(R"({
        "status": 200,
        "message": "Filters",
        "result": {
            "t_shirts": [
                {"icon": "https://cdn.example/i/10.png",
                 "overlay_image": "https://cdn.example/o/11.png",
                 "icon_id": "10", "overlay_image_id": "11", "title": "ignored"},
                {"icon": "https://cdn.example/i/12.png",
                 "overlay_image": "https://cdn.example/o/13.png",
                 "icon_id": "12", "overlay_image_id": "13"}
            ],
            "banner": "ignored"
        }
    })");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->status, 200);
    EXPECT_EQ(root->message, "Filters");
    EXPECT_EQ(root->result.trophy, nullptr);
    EXPECT_EQ(root->result.super_star, nullptr);
    ASSERT_NE(root->result.t_shirts, nullptr);
    const FilterList& list = *root->result.t_shirts;
    ASSERT_EQ(list.size(), 2u);

    const Filter& first = *list[0];
    EXPECT_EQ(first.icon, "https://cdn.example/i/10.png");
    EXPECT_EQ(first.overlay_image, "https://cdn.example/o/11.png");
    EXPECT_EQ(first.icon_id, "10");
    EXPECT_EQ(first.overlay_image_id, "11");
    // The document carries only URLs and ids; the pictures stay null after parsing.
    EXPECT_EQ(first.FilterIcon, nullptr);
    EXPECT_EQ(first.FilterImage, nullptr);
    EXPECT_EQ(list[1]->icon_id, "12");
    EXPECT_EQ(list[1]->overlay_image_id, "13");
}

TEST(CameraFilterRoot, ReadsEveryCategoryPresent) {
    const auto root = CameraFilterRoot::CreatFromJson(R"({"result": {
        "trophy": [{"icon_id": "1"}],
        "t_shirts": [],
        "super_star": [{"icon_id": "3"}, {"icon_id": "4"}]
    }})");
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->result.trophy, nullptr);
    ASSERT_NE(root->result.t_shirts, nullptr);
    ASSERT_NE(root->result.super_star, nullptr);
    EXPECT_EQ(root->result.trophy->size(), 1u);
    EXPECT_TRUE(root->result.t_shirts->empty()) << "an empty list is a list";
    EXPECT_EQ(root->result.super_star->at(1)->icon_id, "4");
}

// The cases go from the outside in: no "result", a null one, an array in its place, and an object
// whose three lists each have a wrong type.
TEST(CameraFilterRoot, MissingOrMistypedListsAreAbsent) {
    for (const char* json : {R"({"status": 500, "message": "error"})", R"({"result": null})",
                             R"({"result": [{"trophy": []}]})",
                             R"({"result": {"trophy": null, "t_shirts": {"icon": "x"},
                                            "super_star": "none"}})"}) {
        SCOPED_TRACE(json);
        const auto root = CameraFilterRoot::CreatFromJson(json);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->result.trophy, nullptr);
        EXPECT_EQ(root->result.t_shirts, nullptr);
        EXPECT_EQ(root->result.super_star, nullptr);
    }
}

// The cache paths and pictures are run-time state, so a document must not be able to set them,
// even with matching member names.
TEST(CameraFilterRoot, RunTimeFieldsAndBadEntriesAreNotRead) {
    const auto root = CameraFilterRoot::CreatFromJson(R"({"result": {"trophy": [
        {"icon_id": "1", "CachedIconPath": "/etc/passwd", "CachedImagePath": "../x",
         "FilterIcon": "x"},
        null, 5, "filter", [],
        {"icon_id": 2, "overlay_image_id": "2"}
    ]}})");
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->result.trophy, nullptr);
    const FilterList& list = *root->result.trophy;
    // Of six entries the four that are not objects are skipped without leaving gaps, so list[1] is
    // the sixth entry.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->icon_id, "1");
    EXPECT_EQ(list[0]->CachedIconPath, "");
    EXPECT_EQ(list[0]->CachedImagePath, "");
    EXPECT_EQ(list[0]->FilterIcon, nullptr);
    EXPECT_EQ(list[1]->icon_id, "") << "a number is not an id text";
    EXPECT_EQ(list[1]->overlay_image_id, "2");
}

TEST(CameraFilterRoot, InvalidTextGivesNoRecord) {
    // "[]" is valid JSON but not an object, and the last case has extra text after a complete
    // document; both are refused like the empty, HTML and cut-off texts.
    for (const char* json : {"", "<html>502 Bad Gateway</html>", R"({"result": {"trophy": [)", "[]",
                             R"({"result": {"trophy": [{"icon": "a"}]}} extra)"}) {
        SCOPED_TRACE(json);
        EXPECT_EQ(CameraFilterRoot::CreatFromJson(json), nullptr);
    }
}

}  // namespace
