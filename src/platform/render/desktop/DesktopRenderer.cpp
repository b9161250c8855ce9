/*
 * Turns the engine's scene and canvas into GL draws in two steps: a gather pass writes meshes,
 * quads and camera values into one content record, and a render pass replays that record into a
 * target. The record can be compared with the one last shown, so that an unchanged frame is
 * skipped. The entry points differ in where the result goes: a window, a host's framebuffer, or a
 * texture read back from an offscreen target. Pictures, label layouts and meshes are cached
 * between frames. The device is created on first use, so a window or host loader has to be named
 * before that.
 */
#include "platform/render/desktop/DesktopRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/engine/Log.h"
#include "platform/render/Backdrop.h"
#include "platform/render/ScreenCapture.h"
#include "platform/render/desktop/ScreenInWindow.h"
#include "platform/render/desktop/gl/GlHostState.h"
#include "platform/ui/CanvasWalk.h"
#include "platform/ui/Ui.h"

namespace {

glm::vec4 Vec(const Colour& c) {
    return {c.r, c.g, c.b, c.a};
}

// Pictures and labels not drawn for this many frames give their GPU copies back; they are
// looked over every so many frames, not at each (an idle frame need not visit them all).
constexpr long kForgetAfterFrames = 120;
constexpr long kForgetEveryFrames = 32;

}  // namespace

DesktopRenderer::DesktopRenderer() : text(std::make_unique<TextDraw>()) {}

// Cached labels point at glyph pages of the old text object, and labelsInOrder points into labels,
// so both are emptied before that object is replaced.
void DesktopRenderer::UseFonts(FontSource source) {
    labels.clear();
    labelsInOrder.clear();
    text = std::make_unique<TextDraw>(source);
}

DesktopRenderer::~DesktopRenderer() {
    if (pictureSource) {
        ScreenPicture::ClearSource(this);
    }
    if (device && device->Started()) {
        device->Start();  // current, so that the GL objects below can go
    }
    // On a host's context this spans the deletes below. As a local it ends with this body, before
    // the device member itself is destroyed.
    std::optional<GlHostState> kept;
    if (device && device->Started() && device->OnHostContext()) {
        kept.emplace();
    }
    nets.clear();
    solids.clear();
    labels.clear();
    labelsInOrder.clear();
    pictures.clear();
    targets.clear();
    meshes.reset();
    quads.reset();
}

// The window and the loader are read here once, when the device is made. Both passes are built on
// the device, so the three come and go together.
GlDevice& DesktopRenderer::Device() {
    if (!device) {
        GlDeviceOptions options;
        options.window = window;
        options.hostLoader = hostLoader;
        device = std::make_unique<GlDevice>(options);
        quads = std::make_unique<GlQuadPass>(*device);
        meshes = std::make_unique<GlMeshPass>(*device);
    }
    return *device;
}

// Has no effect while a device exists, because the window was already handed to it. After
// ReleaseGl the device is gone and the call counts again.
void DesktopRenderer::ShowIn(SDL_Window* theWindow) {
    if (!device) {
        window = theWindow;
    }
}

void DesktopRenderer::UseHostContext(std::function<void*(const char*)> loader) {
    if (!device) {
        hostLoader = std::move(loader);
    }
}

// Drops what was made on the GL context, so that the next draw can begin on another one. Fonts and
// the window setting stay.
void DesktopRenderer::ReleaseGl(bool contextLost) {
    hostLoader = nullptr;  // the next draw chooses its context again
    if (pictureSource) {
        ScreenPicture::ClearSource(this);
        pictureSource = false;
    }
    if (!device) {
        return;
    }
    // Declared first so that it is still alive while the GL objects and the device below are
    // destroyed.
    const GlNamesLost lost(contextLost);
    std::optional<GlHostState> kept;
    if (!contextLost && device->Started() && device->OnHostContext()) {
        kept.emplace();
    }
    // What was shown points at the GL objects that go now: the next frame is drawn whole.
    gathered = Content{};
    shown = Content{};
    redraw = true;
    nets.clear();
    solids.clear();
    labels.clear();
    labelsInOrder.clear();
    pictures.clear();
    targets.clear();
    meshes.reset();
    quads.reset();
    // Ended by hand, since as a local it would otherwise outlive the device it was taken under.
    kept.reset();
    device.reset();
}

// Hopeful until proven wrong: true before a device exists and before a start was tried, false once
// an unstarted device reports an error.
bool DesktopRenderer::Ready() const {
    return !device || device->Started() || device->Error().empty();
}

// Goes through Device(), so after a call the device pointer is set whatever the result. Missing
// fonts do not fail the start; the rest of the picture is still drawn.
bool DesktopRenderer::Start() {
    const bool started = Device().Start();
    if (started && !text->HasFonts()) {
        Log::Warning("no DejaVu font found: labels are not drawn");
    }
    return started;
}

std::string DesktopRenderer::StartError() const {
    return device ? device->Error() : std::string();
}

bool DesktopRenderer::DrawScreen(const Engine& engine) {
    // With a window the frame goes there, and the screen's picture is just marked stale to be
    // drawn when asked for.
    if (window) {
        return DrawInWindow(engine, false);
    }
    Texture& screen = ScreenPicture::Current();
    if (screen.Empty() || !Start()) {
        return false;
    }
    std::optional<GlHostState> kept;
    if (device->OnHostContext()) {
        kept.emplace();
    }
    GlTarget& target = TargetOfSize(screen.Width(), screen.Height());
    if (!Draw(engine, Camera::Main(engine), target, true)) {
        return false;
    }
    target.Read(screen);
    return true;
}

// Draws as DrawScreen does, but skips a frame equal to the one last shown. Without a window, false
// therefore means either that drawing was impossible or that nothing changed; with a window an
// unchanged frame returns true.
bool DesktopRenderer::ShowScreen(const Engine& engine) {
    if (window) {
        return DrawInWindow(engine, true);
    }
    Texture& screen = ScreenPicture::Current();
    if (screen.Empty() || !Start()) {
        return false;
    }
    GlTarget& target = TargetOfSize(screen.Width(), screen.Height());
    if (!target.Valid()) {
        return false;
    }
    Gather(engine, Camera::Main(engine), target, true);
    // Photos drawn through Draw overwrite gathered but leave shown alone, so they do not disturb
    // this comparison.
    if (!redraw && shown.Same(gathered)) {
        return false;
    }
    Render(target, target);
    target.Read(screen);
    shown.Keep(gathered);
    redraw = false;
    ++framesShown;
    return true;
}

bool DesktopRenderer::DrawInWindow(const Engine& engine, bool onlyWhenChanged) {
    if (!Start()) {
        return false;
    }
    // Straight into the window at its own size.
    GlTarget whole = GlTarget::Window(*device);
    // Places the engine's screen inside the window; the scene and canvas are drawn into that part,
    // and the rest becomes the bars.
    const ScreenInWindow fit(whole.Width(), whole.Height(), engine.ScreenWidth(),
                             engine.ScreenHeight());
    if (!whole.Valid() || fit.Empty()) {
        return true;  // a window with no room (minimised): nothing to show
    }
    GlTarget phone = whole.Part(fit.Left(), fit.Bottom(), fit.Width(), fit.Height());
    Gather(engine, Camera::Main(engine), phone, true);
    // Set after Gather, which resets these fields for the targets that have no window around them.
    gathered.outline = outlineSafeArea;
    gathered.insets = engine.SafeInsets();
    gathered.windowWidth = whole.Width();
    gathered.windowHeight = whole.Height();
    // Returning here also leaves the screen's picture unmarked, so a picture already drawn for a
    // screenshot is not drawn again for an identical frame.
    if (onlyWhenChanged && !redraw && shown.Same(gathered)) {
        return true;  // the window still shows exactly this
    }
    DrawPictureOnDemand();
    // The whole window is cleared, the bars beside the screen with it: a clear of a part only
    // costs llvmpipe a full-screen draw (the window is letterboxed by a pixel's row more often
    // than not).
    Render(phone, whole);
    if (outlineSafeArea) {
        OutlineSafeArea(engine, phone);
    }
    device->Present();
    CountFeedPicturesShown();
    shown.Keep(gathered);
    redraw = false;
    ++framesShown;
    return true;
}

// Draws four bars just inside the safe area, on top of the finished frame. Insets are in screen
// units and scaled to the target: a left inset of 40 on a 1080 wide screen shown 540 wide starts
// the bar at 20. The thickness stays 3 target pixels at each scale. These quads are not in the
// gathered canvas, which is why the outline flag and the insets are compared separately.
void DesktopRenderer::OutlineSafeArea(const Engine& engine, GlTarget& phone) {
    const ScreenInsets& in = engine.SafeInsets();
    const int screenWidth = engine.ScreenWidth(), screenHeight = engine.ScreenHeight();
    const float sx = static_cast<float>(phone.Width()) / screenWidth;
    const float sy = static_cast<float>(phone.Height()) / screenHeight;
    const glm::vec2 low{in.left * sx, in.top * sy};
    const glm::vec2 high{(screenWidth - in.right) * sx, (screenHeight - in.bottom) * sy};
    const float t = 3;
    const glm::vec4 colour{1.0f, 0.2f, 0.6f, 0.9f};
    const GlQuad edges[] = {
        {.transform = GlQuad::Rect(low, {high.x - low.x, t}), .colour = colour},
        {.transform = GlQuad::Rect({low.x, high.y - t}, {high.x - low.x, t}), .colour = colour},
        {.transform = GlQuad::Rect(low, {t, high.y - low.y}), .colour = colour},
        {.transform = GlQuad::Rect({high.x - t, low.y}, {t, high.y - low.y}), .colour = colour},
    };
    quads->DrawList(phone, edges);
}

// Asked for (a screenshot, a shared photo), the picture is drawn then, which spares every shown
// frame a second full-screen pass and a read-back.
void DesktopRenderer::DrawPictureOnDemand() {
    // The source is registered once, but the picture is marked stale at each call.
    if (!pictureSource) {
        pictureSource = true;
        // ClearSource reaches just the slot of the current run context, so a source left in
        // another one must notice by itself that the renderer is gone; the weak guard tells it.
        // The engine is looked up at the time of the call and not captured, as it may have changed
        // since.
        ScreenPicture::SetSource(this, [this, guard = std::weak_ptr<bool>(alive)](Texture& into) {
            if (const Engine* current = RunContext::Current().RunningEngine();
                current && !guard.expired()) {
                RenderCamera(*current, Camera::Main(*current), into, true);
            }
        });
    }
    ScreenPicture::MarkStale();
}

// Draws into a rectangle of a framebuffer the host owns, and refuses when the renderer is not on a
// host's context. There is no comparison with the last frame: each call draws.
bool DesktopRenderer::DrawScreenInto(const Engine& engine, unsigned framebuffer, int left,
                                     int bottom, int width, int height) {
    if (!OnHostContext() || !Start()) {
        return false;
    }
    DrawPictureOnDemand();
    // Taken after Start() and held until the return, so that it spans all the drawing done in the
    // host's framebuffer.
    const GlHostState kept;
    GlTarget host = GlTarget::Host(*device, framebuffer, left, bottom, width, height);
    return Draw(engine, Camera::Main(engine), host, true);
}

// The picture takes the size of `into`, whatever the screen's size is; the canvas is scaled to it.
// A null camera is allowed and gives the canvas alone on black. On a false return `into` is left
// as it was.
bool DesktopRenderer::RenderCamera(const Engine& engine, const Camera* camera, Texture& into,
                                   bool withCanvas) {
    if (into.Empty() || !Start()) {
        return false;
    }
    std::optional<GlHostState> kept;
    if (device->OnHostContext()) {
        kept.emplace();
    }
    GlTarget& target = TargetOfSize(into.Width(), into.Height());
    if (!Draw(engine, camera, target, withCanvas)) {
        return false;
    }
    target.Read(into);
    return true;
}

// Keeps one offscreen target per size. Asking for a fifth size empties the map first, so a
// reference from an earlier call must not be used after a later one.
GlTarget& DesktopRenderer::TargetOfSize(int width, int height) {
    const auto key = std::make_pair(width, height);
    auto it = targets.find(key);
    if (it == targets.end()) {
        // The screen's target stays; a few others (photos, previews) are kept as well.
        if (targets.size() >= 4) {
            targets.clear();
        }
        it = targets.emplace(key, GlTarget(Device(), width, height)).first;
    }
    return it->second;
}

bool DesktopRenderer::Draw(const Engine& engine, const Camera* camera, GlTarget& target,
                           bool withCanvas) {
    if (!target.Valid()) {
        return false;
    }
    Gather(engine, camera, target, withCanvas);
    Render(target, target);
    return true;
}

// Refills the shared record from scratch and draws nothing itself. It also advances the frame
// number the caches age by, so a photo counts as a frame just as a shown one does. The vectors are
// cleared, not replaced, to reuse their storage.
void DesktopRenderer::Gather(const Engine& engine, const Camera* camera, const GlTarget& target,
                             bool withCanvas) {
    ++frame;
    gathered.width = target.Width();
    gathered.height = target.Height();
    gathered.windowWidth = gathered.windowHeight = 0;
    gathered.outline = false;
    gathered.insets = {};
    // Without a camera the view keeps its old values, which is harmless because Same and Render
    // look at it just when world is set.
    gathered.world = camera != nullptr;
    gathered.behind.clear();
    gathered.draws.clear();
    gathered.canvas.clear();
    gathered.placings.clear();
    gathered.revisions.clear();
    if (camera) {
        DrawWorld(engine, *camera);
    }
    if (withCanvas) {
        DrawCanvas(engine, target);
    }
    // Comes last: whatever this pass used now carries the current frame number and survives, so
    // the texture pointers in the record stay good for Render.
    ForgetUnused();
}

// Draws go to `target` and clears to `surface`. They are the same except in a window, where the
// surface is the whole window. The order is backdrop, content, then canvas, and it decides what
// covers what.
void DesktopRenderer::Render(GlTarget& target, const GlTarget& surface) {
    surface.Clear({0, 0, 0, 1});
    if (gathered.world) {
        GlLight light;
        light.direction = {0.35f, -1.0f, 0.6f};
        light.colour = glm::vec3(0.8f);
        light.ambient = glm::vec3(0.35f);
        // What the device's camera sees first; the content then lies over it wherever it is.
        if (!gathered.behind.empty()) {
            meshes->Draw(target, gathered.view, light, gathered.behind);
            // Without this a backdrop piece nearer to the camera would hide content behind it.
            if (!gathered.draws.empty()) {
                surface.ClearDepth();
            }
        }
        if (!gathered.draws.empty()) {
            meshes->Draw(target, gathered.view, light, gathered.draws);
        }
    }
    if (!gathered.canvas.empty()) {
        quads->DrawList(target, gathered.canvas);
    }
}

namespace {

// Textures are compared by address, which misses new pixels in the same picture; the record's
// revisions catch those.
bool SameDraw(const GlMeshDraw& a, const GlMeshDraw& b) {
    return a.mesh == b.mesh && a.model == b.model && a.colour == b.colour &&
           a.texture == b.texture && a.lit == b.lit && a.transparent == b.transparent;
}

// Glyph pieces are compared by count alone to keep this cheap; the record's placings show whether
// a label was laid out anew. If a label goes from "12" to "13", both may have two pieces, but the
// new layout brings a new placing number and the frames differ.
bool SameQuad(const GlQuad& a, const GlQuad& b) {
    return a.transform == b.transform && a.texture == b.texture && a.uv == b.uv &&
           a.colour == b.colour && a.fill == b.fill && a.fillAmount == b.fillAmount &&
           a.blend == b.blend && a.pieces.size() == b.pieces.size();
}

bool SameCamera(const GlCamera& a, const GlCamera& b) {
    return a.position == b.position && a.rotation == b.rotation && a.fieldOfView == b.fieldOfView &&
           a.nearPlane == b.nearPlane && a.farPlane == b.farPlane && a.aspect == b.aspect;
}

}  // namespace

// Insets count just while the outline is drawn, and the view just while there is a world, so that
// values with no effect on the picture do not force a redraw. Floats are compared exactly: the
// smallest movement counts as a change.
bool DesktopRenderer::Content::Same(const Content& now) const {
    return width == now.width && height == now.height && windowWidth == now.windowWidth &&
           windowHeight == now.windowHeight && outline == now.outline &&
           (!outline || insets == now.insets) && world == now.world &&
           (!world || SameCamera(view, now.view)) && revisions == now.revisions &&
           placings == now.placings &&
           std::equal(behind.begin(), behind.end(), now.behind.begin(), now.behind.end(),
                      SameDraw) &&
           std::equal(draws.begin(), draws.end(), now.draws.begin(), now.draws.end(), SameDraw) &&
           std::equal(canvas.begin(), canvas.end(), now.canvas.begin(), now.canvas.end(), SameQuad);
}

// A field added to Content belongs here and in Same as well, or a change in it goes unnoticed or
// is compared with an old value.
void DesktopRenderer::Content::Keep(const Content& now) {
    width = now.width;
    height = now.height;
    windowWidth = now.windowWidth;
    windowHeight = now.windowHeight;
    outline = now.outline;
    insets = now.insets;
    world = now.world;
    view = now.view;
    behind = now.behind;
    draws = now.draws;
    canvas = now.canvas;
    placings = now.placings;
    revisions = now.revisions;
}

// An entry goes at the first multiple of 32 more than 120 frames after its last use. One last used
// at frame 10 is 118 old at frame 128 and stays; at frame 160 it is 150 old and goes.
void DesktopRenderer::ForgetUnused() {
    if (frame % kForgetEveryFrames != 0) {
        return;
    }
    std::erase_if(pictures, [&](const auto& entry) {
        return frame - entry.second.lastUsed > kForgetAfterFrames;
    });
    const auto forgotten = std::erase_if(labels, [&](const auto& entry) {
        return frame - entry.second.lastUsed > kForgetAfterFrames;
    });
    // The ordered list points into the map, so erased entries would leave dangling pointers in it.
    // It fills again on the next pass at the cost of map lookups.
    if (forgotten > 0) {
        labelsInOrder.clear();
    }
}

// Counts each new revision of a changing picture once, when it reaches the window. It relies on
// lastUsed being the current frame, so it has to run before another Gather. Glyph pages are feeds
// too, in that they have no mipmaps, but are left out.
void DesktopRenderer::CountFeedPicturesShown() {
    for (auto& [picture, cached] : pictures) {
        if (cached.feed && !cached.glyphPage && cached.lastUsed == frame &&
            cached.revision != cached.shownRevision) {
            cached.shownRevision = cached.revision;
            ++feedPicturesShown;
        }
    }
}

// Returns the GPU copy of a picture, made or refreshed when its revision moved, or null when there
// is nothing to show. The pointer leads into the cache and lasts as long as the entry.
const GlTexture* DesktopRenderer::Upload(const Texture* picture, GlTexture::Mipmaps mipmaps,
                                         bool glyphPage) {
    if (!picture || picture->Empty()) {
        return nullptr;
    }
    const std::uint64_t revision = picture->Revision();
    // Recorded even when no upload follows, since this list is how Same learns that pixels
    // changed.
    gathered.revisions.push_back(revision);
    // The key is the address. A new picture at a freed one's address has another revision, unless
    // it is a copy with the same pixels, so it does not show the old one's content.
    auto [it, added] = pictures.try_emplace(picture);
    CachedTexture& cached = it->second;
    cached.lastUsed = frame;
    cached.glyphPage = glyphPage;
    if (added) {
        cached.gl = GlTexture(Device(), *picture, mipmaps);
        cached.feed = mipmaps == GlTexture::Mipmaps::No;
        cached.revision = revision;
        ++uploads;
    } else if (cached.revision != revision) {
        // A picture that changes is a feed: one upload per new frame into the same storage,
        // without mipmaps to make again each time.
        if (cached.feed) {
            cached.gl.Update(*picture, revision);
        } else {
            // Reached at the first change of a picture that began with mipmaps. With revisions 5,
            // 6 and 7 in turn, 5 creates the texture, 6 replaces it here, and 7 updates it in
            // place.
            cached.gl = GlTexture(Device(), *picture, GlTexture::Mipmaps::No);
            cached.feed = true;
        }
        cached.revision = revision;
        ++uploads;
    }
    return cached.gl.Valid() ? &cached.gl : nullptr;
}

// Returns the label's glyphs grouped by page, laid out again just when something the layout
// depends on has changed.
const DesktopRenderer::CachedText& DesktopRenderer::LabelGlyphs(const TextLabel& label, int width,
                                                                int height,
                                                                const TextStyle& style) {
    CachedText* found = nullptr;
    bool added = false;
    // Labels tend to be asked for in the same order each frame, so the nth request tries the nth
    // slot first. The map is searched when another label stands there, and the slot is then
    // corrected for the next frame.
    const std::size_t at = labelsAsked++;
    if (at < labelsInOrder.size() && labelsInOrder[at].first == &label) {
        found = labelsInOrder[at].second;
    } else {
        auto [it, isNew] = labels.try_emplace(&label);
        found = &it->second;
        added = isNew;
        if (at < labelsInOrder.size()) {
            labelsInOrder[at] = {&label, found};
        } else {
            labelsInOrder.emplace_back(&label, found);
        }
    }
    CachedText& cached = *found;
    cached.lastUsed = frame;
    // Colour is not compared because DrawLabel applies it to the quads afterwards, so a label that
    // fades is not laid out again. A changed generation means the stored pages and positions can
    // no longer be relied on.
    const bool same = !added && cached.generation == text->Generation() && cached.width == width &&
                      cached.height == height && cached.text == label.text && cached.style == style;
    if (same) {
        return cached;
    }
    cached.text = label.text;
    cached.style = style;
    cached.width = width;
    cached.height = height;
    cached.generation = text->Generation();
    // A fresh number marks the new layout, which is what lets Same tell it from the previous one.
    cached.placing = ++placings;
    cached.pages.clear();
    placed.clear();
    text->Place(label.text, width, height, style, placed);
    const auto w = static_cast<float>(width), h = static_cast<float>(height);
    const auto side = static_cast<float>(TextDraw::kPageSize);
    for (const PlacedGlyph& g : placed) {
        auto on = std::find_if(cached.pages.begin(), cached.pages.end(),
                               [&](const CachedText::OnPage& p) { return p.page == g.page; });
        if (on == cached.pages.end()) {
            on = cached.pages.insert(cached.pages.end(), CachedText::OnPage{g.page, g.colour, {}});
        }
        const auto x = static_cast<float>(g.x), y = static_cast<float>(g.y);
        const auto gw = static_cast<float>(g.width), gh = static_cast<float>(g.height);
        const auto u = static_cast<float>(g.u), v = static_cast<float>(g.v);
        // Positions become fractions of the label's box and texture coordinates fractions of the
        // page. A glyph 10 wide at x 20 in a box 100 wide spans 0.2 to 0.3.
        on->pieces.push_back({{x / w, y / h, (x + gw) / w, (y + gh) / h},
                              {u / side, v / side, (u + gw) / side, (v + gh) / side}});
    }
    return cached;
}

// ---- 3D: meshes as the camera sees them, with depth ----

const GlMesh* DesktopRenderer::MeshFor(const RenderedSurface& surface) {
    if (surface.shape == RenderedSurface::Shape::Net) {
        // Clamped before it becomes the key, so a net of 0 by 500 shares the mesh of one of 1 by
        // 200, and no size asks for an empty or enormous mesh.
        const auto key = std::make_pair(std::clamp(surface.netColumns, 1, 200),
                                        std::clamp(surface.netRows, 1, 200));
        auto it = nets.find(key);
        if (it == nets.end()) {
            it = nets.emplace(key, GlMesh::Net(Device(), key.first, key.second)).first;
        }
        return &it->second;
    }
    return MeshForShape(surface.shape);
}

// Builds each shape once and keeps it until the GL objects are released. Surfaces that are nets
// get their own size in MeshFor; the fixed net here serves backdrop pieces.
const GlMesh* DesktopRenderer::MeshForShape(RenderedSurface::Shape shape) {
    const int kind = static_cast<int>(shape);
    auto it = solids.find(kind);
    if (it == solids.end()) {
        GlMeshData data;
        switch (shape) {
            case RenderedSurface::Shape::Quad:
                data = GlMeshData::Quad();
                break;
            case RenderedSurface::Shape::Box:
                data = GlMeshData::Box();
                break;
            case RenderedSurface::Shape::Sphere:
                data = GlMeshData::Sphere();
                break;
            case RenderedSurface::Shape::Cylinder:
                data = GlMeshData::Cylinder();
                break;
            case RenderedSurface::Shape::Plane:
                data = GlMeshData::Plane();
                break;
            case RenderedSurface::Shape::Net:
                data = GlMeshData::Net(20, 10);
                break;
        }
        it = solids.emplace(kind, GlMesh(Device(), data)).first;
    }
    return &it->second;
}

void DesktopRenderer::DrawWorld(const Engine& engine, const Camera& camera) {
    const SceneObject& eye = camera.Object();
    GlCamera& view = gathered.view;
    // Reset first, so that fields not set below, such as the aspect, do not carry over from an
    // earlier camera.
    view = {};
    view.position = eye.WorldPosition();
    view.rotation = eye.WorldRotation();
    view.fieldOfView = camera.fieldOfView;
    view.nearPlane = camera.nearPlane;
    view.farPlane = camera.farPlane;

    if (Backdrop* backdrop = engine.Get<Backdrop>()) {
        for (const BackdropPiece& piece : backdrop->Behind(camera)) {
            GlMeshDraw draw;
            draw.mesh = MeshForShape(piece.shape);
            draw.model = piece.model;
            draw.colour = piece.colour;
            draw.texture = Upload(piece.texture);
            draw.lit = piece.lit;
            gathered.behind.push_back(draw);
        }
    }
    engine.FindAll(surfaces, false);
    for (auto* surface : surfaces) {
        const SceneObject& o = surface->Object();
        // Objects with a UiRect belong to the canvas, and a surface on the camera's own object is
        // not part of its view.
        if (!surface->visible || o.Get<UiRect>() || &o == &eye) {
            continue;
        }
        const MaterialPtr material = surface->FirstMaterial();
        GlMeshDraw draw;
        draw.mesh = MeshFor(*surface);
        draw.model = o.WorldMatrix();
        draw.colour = material ? material->colour : glm::vec4(1.0f);
        draw.texture = material ? Upload(material->MainTexture().get()) : nullptr;
        // A quad is a picture (a camera frame, an overlay): its own colours, its alpha blended.
        const bool picture = surface->shape == RenderedSurface::Shape::Quad;
        draw.lit = !picture;
        // A quad without a texture is not marked transparent, even if its colour has an alpha
        // below 1.
        draw.transparent = picture && draw.texture != nullptr;
        gathered.draws.push_back(draw);
    }
}

// ---- the canvas: depth first, later objects on top ----

void DesktopRenderer::DrawCanvas(const Engine& engine, const GlTarget& target) {
    // Gathered first, so that what a later opaque panel hides is never rasterised.
    std::vector<GlQuad>& canvas = gathered.canvas;
    glyphQuads.clear();
    // Starts the ordered lookup in LabelGlyphs again at its first slot.
    labelsAsked = 0;
    const UiLayoutHeldStill still;
    // Done before the first label is placed, because from then until the uploads at the end
    // glyphQuads holds pointers to the pages.
    text->Trim();
    // The canvas is laid out for the engine's screen; a picture of another size scales it.
    const float sx = static_cast<float>(target.Width()) / engine.ScreenWidth();
    const float sy = static_cast<float>(target.Height()) / engine.ScreenHeight();
    glm::mat3 toTarget(1.0f);
    // Scales and turns y over, as the canvas counts up from the bottom and the target down from
    // the top. For a screen 1920 high and a target 960 high, y 1920 becomes -960 + 960 = 0, the
    // top row, and y 0 becomes 960.
    toTarget[0][0] = sx;
    toTarget[1][1] = -sy;
    toTarget[2][1] = static_cast<float>(target.Height());
    // The walk is repeated just when the tree's revision moved. The stored elements are plain
    // pointers to objects and rectangles, so they rely on that revision changing whenever one of
    // these goes.
    if (elementsRevision != engine.TreeRevision()) {
        elementsRevision = engine.TreeRevision();
        elements.clear();
        WalkCanvas(engine, roots, [&](const CanvasElement& element) {
            elements.push_back({&element.object, &element.rect});
        });
    }
    for (const Element& kept : elements) {
        const CanvasElement element{*kept.object, *kept.rect};
        pieces.clear();
        // Asked for at each pass, unlike the walk, so that a new colour, text or fill shows
        // without a change in the tree.
        element.Pieces(pieces);
        if (pieces.empty()) {
            continue;
        }
        const glm::mat3 place = toTarget * element.rect.ScreenMatrix();
        for (const CanvasPiece& piece : pieces) {
            if (piece.label) {
                DrawLabel(*piece.label, element.rect, place, {sx, sy}, target);
            } else {
                DrawImage(piece.texture, place, piece.area, piece.colour, piece.fill, piece.cover);
            }
        }
    }
    // Pages are uploaded after all labels are placed, because a later label may add glyphs to a
    // page an earlier one uses. Quads are found by index, since the canvas vector may have moved
    // while it grew.
    for (const auto& [index, page] : glyphQuads) {
        GlQuad& quad = canvas[index];
        quad.texture = Upload(page, GlTexture::Mipmaps::No, true);
        if (!quad.texture) {
            // Without its page the quad would show as plain colour. It is hidden and not removed,
            // which keeps the other indices and the placings in step.
            quad.colour.a = 0;
        }
    }
}

void DesktopRenderer::DrawLabel(const TextLabel& label, const UiRect& rect, const glm::mat3& place,
                                glm::vec2 toTarget, const GlTarget& target) {
    // Text stays upright and readable in the box its rectangle covers, at its scale.
    const ScreenRect r = rect.WorldRect();
    const float x = r.x * toTarget.x;
    const float w = r.width * toTarget.x;
    const float h = r.height * toTarget.y;
    const float y = static_cast<float>(target.Height()) - (r.y * toTarget.y) - h;
    // The length of the matrix's second column is the number of target pixels per unit of the
    // element's height. Taking the length, not one entry, keeps the size when the element is
    // turned.
    const float scale = glm::length(glm::vec2(place[1]));
    TextStyle style;
    style.size = label.fontSize * scale;
    style.bold = label.bold;
    style.shrinkToFit = label.shrinkToFit;
    style.minSize = label.SmallestPixels(scale);
    // The box is rounded outwards to whole pixels: x 10.4 with width 20.2 ends at 30.6, giving
    // left 10, right 31 and width 21.
    const int left = static_cast<int>(std::floor(x));
    const int top = static_cast<int>(std::floor(y));
    const int width = static_cast<int>(std::ceil(x + w)) - left;
    const int height = static_cast<int>(std::ceil(y + h)) - top;
    // The unrounded size is tested too, as rounding outwards can make a full pixel of almost
    // nothing: a width of 0.4 at x 10.2 becomes 1.
    if (width < 1 || height < 1 || !(w >= 1) || !(h >= 1)) {
        return;
    }
    const CachedText& glyphs = LabelGlyphs(label, width, height, style);
    for (const auto& on : glyphs.pages) {
        GlQuad quad;
        quad.transform = GlQuad::Rect({static_cast<float>(left), static_cast<float>(top)},
                                      {static_cast<float>(width), static_cast<float>(height)});
        // Colour glyphs (emoji) keep their own colours; only the alpha applies.
        quad.colour = on.colour ? glm::vec4{1, 1, 1, label.colour.a} : Vec(label.colour);
        quad.pieces = on.pieces;
        // Noted before the push, so the index is that of the quad about to be added. DrawCanvas
        // gives it its texture later.
        glyphQuads.emplace_back(gathered.canvas.size(), on.page);
        gathered.canvas.push_back(quad);
        gathered.placings.push_back(glyphs.placing);
    }
}

void DesktopRenderer::DrawImage(const Texture* texture, const glm::mat3& place,
                                const glm::vec4& area, const glm::vec4& colour, float fill,
                                bool cover) {
    // The negated comparisons also turn away NaN sizes, which a plain test for zero or less would
    // let through.
    if (!(area.z > 0) || !(area.w > 0) || fill <= 0 || colour.a <= 0) {
        return;
    }
    fill = std::min(fill, 1.0f);
    // The quad's unit square, top-left first with y down, to the element's own units (y up);
    // a partly filled image shows the left part of its picture, in the element's own left.
    glm::mat3 square(1.0f);
    // The fill cuts the quad and the picture alike, so nothing is squeezed: with a width of 200
    // and a fill of 0.25 the quad is 50 wide and shows the picture from 0 to 0.25.
    square[0][0] = area.z * fill;
    square[1][1] = -area.w;
    square[2][0] = area.x;
    square[2][1] = area.y + area.w;
    GlQuad quad;
    quad.transform = place * square;
    quad.colour = colour;
    if (texture && !texture->Empty()) {
        quad.texture = Upload(texture);
        // A picture that could not be uploaded is left out, whereas an image with no picture at
        // all is drawn as plain colour.
        if (!quad.texture) {
            return;
        }
        quad.uv = {0, 0, fill, 1};
        if (cover && texture->Width() > 0 && texture->Height() > 0) {
            // The middle of the picture in the place's shape: a wider one loses its sides, a
            // taller one its top and bottom.
            const float placeAspect = std::abs(area.z / area.w);
            const float pictureAspect =
                static_cast<float>(texture->Width()) / static_cast<float>(texture->Height());
            if (pictureAspect > placeAspect) {
                // A 400 by 200 picture in a square place keeps 1 / 2 = 0.5 of its width, from 0.25
                // to 0.75. With a fill of 0.5 the right edge moves to 0.25 + 0.5 * 0.5 = 0.5.
                const float keep = placeAspect / pictureAspect;
                quad.uv.x = (1 - keep) / 2;
                quad.uv.z = quad.uv.x + keep * fill;
            } else if (pictureAspect < placeAspect) {
                // The fill runs from left to right, so it plays no part in the height: a 200 by
                // 400 picture in a square place shows 0.25 to 0.75 from top to bottom.
                const float keep = pictureAspect / placeAspect;
                quad.uv.y = (1 - keep) / 2;
                quad.uv.w = quad.uv.y + keep;
            }
        }
    }
    gathered.canvas.push_back(quad);
    // Images have no layout, but the entry keeps placings in step with canvas, one for each quad.
    gathered.placings.push_back(0);
}
