// The share-sheet bridge: hands files, a subject and a text to the device's share sheet.
//
//   ShareRequest request;
//   request.files.push_back({cache + "/SharedImg.jpg"});     // no type given
//   request.text = "#Quorvandelistrame #KLO";
//   engine.Get<ShareSheet>()->Share(request);
//
// The desktop's share sheet is in desktop/DesktopShareSheet.h.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct SharedFile {
    std::string path;
    std::string mimeType;  // empty: no type given
};

struct ShareRequest {
    std::vector<SharedFile> files;
    std::optional<std::string> subject;
    std::optional<std::string> text;
};

class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    // Opens the share sheet with the request. False when it could not be opened (nothing in the
    // request could be shared).
    virtual bool Share(const ShareRequest& request) = 0;
};
