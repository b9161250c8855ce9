// Anchors: fixed points that the framework keeps in place while tracking refines. Each anchor is
// a child object of the anchor manager's object (the AR origin) with an ArAnchor on it; content
// made a child of that object stays put.
//
//   ArAnchor* anchor = anchors->AddAnchor(hit.pose);    // null when the framework refuses
//   content.SetParent(&anchor->Object(), true);
//   anchors->RemoveAnchor(*anchor);                     // the object goes at the frame's end
#pragma once

#include <cstdint>
#include <vector>

#include "platform/devices/ArFramework.h"
#include "platform/engine/Engine.h"

class ArAnchor final : public Component {
public:
    std::uint64_t Id() const { return id; }
    bool Removed() const { return removed; }

private:
    friend class ArAnchors;
    std::uint64_t id = 0;
    bool removed = false;
};

class ArAnchors final : public Component {
public:
    // A new anchor at a world pose. Refused (null) while the session does not track, or when the
    // framework refuses it.
    ArAnchor* AddAnchor(const ArPose& worldPose);
    // False for an anchor that is not this manager's or is already removed.
    bool RemoveAnchor(ArAnchor& anchor);
    std::vector<ArAnchor*> Anchors() const;
    int Count() const { return static_cast<int>(Anchors().size()); }
};
