// The desktop's renderer, on OpenGL ES 3.0: the 3D surfaces a camera sees with depth, one light
// and see-through surfaces blended far to near, then the canvas on top. Headless it draws on
// Mesa's llvmpipe offscreen into a framebuffer read back with one pixel read; given a window
// (ShowIn) the same code draws each screen straight into the window with the display's GL, and
// the screen picture is drawn into a framebuffer only when someone asks for it. Pictures are
// uploaded once and again only when they change, and labels are drawn from glyph pages that
// change only when a glyph is new, so an idle screen uploads nothing.
// The GL context starts on the first draw.
//
//   DesktopRenderer renderer;                             // engine.Provide<Renderer>(&renderer)
//   renderer.DrawScreen(engine);                          // into ScreenPicture::Current()
//   renderer.RenderCamera(engine, camera, target->Colour());   // on demand, e.g. for a photo
#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "platform/render/desktop/TextDraw.h"
#include "platform/render/desktop/gl/GlDevice.h"
#include "platform/render/desktop/gl/GlMesh.h"
#include "platform/render/desktop/gl/GlMeshPass.h"
#include "platform/render/desktop/gl/GlQuadPass.h"
#include "platform/render/desktop/gl/GlTarget.h"
#include "platform/render/desktop/gl/GlTexture.h"
#include "platform/ui/CanvasWalk.h"

struct SDL_Window;
class TextLabel;

class DesktopRenderer final : public Renderer {
public:
    DesktopRenderer();
    ~DesktopRenderer() override;
    DesktopRenderer(const DesktopRenderer&) = delete;
    DesktopRenderer& operator=(const DesktopRenderer&) = delete;

    // True until a GL start has failed: the context starts only when something is drawn.
    bool Ready() const override;
    // False when there was nothing to draw with (no GL).
    bool DrawScreen(const Engine& engine) override;
    // The frame loop's drawing: as DrawScreen, but only when the screen would show something
    // that the last picture shown this way did not (a text, colour or alpha, a picture or its
    // pixels, a place, the 3D view, the window's size), or after Redraw(). An unchanged
    // screen costs the walk over its elements and nothing else. True when it drew.
    bool ShowScreen(const Engine& engine);
    // The next ShowScreen draws whatever it finds: the window lost its contents (exposed).
    void Redraw() { redraw = true; }
    // Screens drawn and shown by ShowScreen (in a window: presented).
    long Shown() const { return framesShown; }
    // New pictures of feeds (pictures that change every frame, a camera's) that the window
    // presented: a camera frame taken but replaced before a frame was shown is not among them.
    long FeedPicturesShown() const { return feedPicturesShown; }
    bool RenderCamera(const Engine& engine, const Camera* camera, Texture& into,
                      bool withCanvas = true) override;

    // Draws with `window`'s GL from now on (made with GlDevice::SetWindowAttributes and
    // SDL_WINDOW_OPENGL), every screen straight into it, fitted with its aspect kept between
    // black bars. Before the first draw only.
    void ShowIn(SDL_Window* window);
    // Draws with the GL context the host has current whenever this renderer draws (inside a
    // step, a picture read, DrawScreenInto and the renderer's end), its functions from
    // `loader`, instead of a context of its own; the host's GL state is given back after each
    // draw. Before the first draw only.
    void UseHostContext(std::function<void*(const char*)> loader);
    bool OnHostContext() const { return static_cast<bool>(hostLoader); }
    // With the host's context: the screen into the part `width` x `height` pixels from (left,
    // bottom) of the host's framebuffer (0: the context's default one), rows from the bottom
    // as a display shows them, the screen stretched to the part. False without GL.
    bool DrawScreenInto(const Engine& engine, unsigned framebuffer, int left, int bottom, int width,
                        int height);
    // Gives every GL object back (`contextLost`: lets them go without a GL call, their context
    // having ended) and forgets the host's context: the next draw starts GL again, in a
    // context of its own unless UseHostContext is called again.
    void ReleaseGl(bool contextLost);
    // The fonts labels are drawn with: the pinned ones unless told (tests' pictures stay the
    // same wherever they run). Before the first draw.
    void UseFonts(FontSource source);
    // In the window only: a thin outline around the screen's safe area over every frame, so
    // that a user sees what a notch or a home indicator would cover.
    void OutlineSafeArea(bool on) { outlineSafeArea = on; }
    // Starts GL now; false with the reason in StartError() when none can be had.
    bool Start();
    std::string StartError() const;
    // Pictures uploaded to the GPU so far (new ones and changed ones, glyph pages among them).
    long Uploads() const { return uploads; }

private:
    bool outlineSafeArea = false;
    struct CachedTexture {
        GlTexture gl;
        std::uint64_t revision = 0;
        std::uint64_t shownRevision = 0;  // the last presented in the window
        long lastUsed = 0;
        bool feed = false;
        bool glyphPage = false;
    };
    // A label's glyphs as placed in its box, by atlas page, until its text, style or box
    // changes or the atlas starts again.
    struct CachedText {
        struct OnPage {
            const Texture* page = nullptr;
            bool colour = false;          // a colour page, not tinted by the label's colour
            std::vector<GlPiece> pieces;  // in the box's unit square
        };
        std::string text;
        TextStyle style;
        int width = 0;
        int height = 0;
        std::uint64_t generation = 0;
        // Which placing of glyphs `pages` holds: a new one each time they are placed, by this
        // renderer's count, so that an unchanged label is known without its pieces compared.
        std::uint64_t placing = 0;
        std::vector<OnPage> pages;
        long lastUsed = 0;
    };

    // What a drawing consists of, gathered before anything is drawn: the 3D view and its
    // meshes, the canvas's quads, and the revision of every picture they use.
    struct Content {
        int width = 0;  // of the target
        int height = 0;
        int windowWidth = 0;  // with the bars beside the target, in a window
        int windowHeight = 0;
        bool outline = false;
        ScreenInsets insets;
        bool world = false;
        GlCamera view;
        std::vector<GlMeshDraw> behind;  // the device camera's picture, before the depth is cleared
        std::vector<GlMeshDraw> draws;
        std::vector<GlQuad> canvas;
        // By canvas quad: the placing of the label glyphs it draws (CachedText::placing), 0 for
        // a picture. The same placing is the same pieces: the kept quads' own pieces, which
        // point into labels' caches, are never read.
        std::vector<std::uint64_t> placings;
        std::vector<std::uint64_t> revisions;
        // Whether `now` (just gathered) would draw the same as this, pixel for pixel.
        bool Same(const Content& now) const;
        void Keep(const Content& now);
    };

    GlDevice& Device();
    bool Draw(const Engine& engine, const Camera* camera, GlTarget& target, bool withCanvas);
    // Fills `gathered` with what drawing the screen into `target` would draw.
    void Gather(const Engine& engine, const Camera* camera, const GlTarget& target,
                bool withCanvas);
    // Draws what was gathered into `target`, clearing `surface`, the framebuffer that holds it
    // (the target itself unless it is a part of the window).
    void Render(GlTarget& target, const GlTarget& surface);
    GlTarget& TargetOfSize(int width, int height);
    // A glyph page changes as glyphs are added: it is uploaded without mipmaps, in place.
    const GlTexture* Upload(const Texture* picture,
                            GlTexture::Mipmaps mipmaps = GlTexture::Mipmaps::Yes,
                            bool glyphPage = false);
    // After a window's frame is presented: counts the feeds' pictures it showed anew.
    void CountFeedPicturesShown();
    const CachedText& LabelGlyphs(const TextLabel& label, int width, int height,
                                  const TextStyle& style);
    const GlMesh* MeshFor(const RenderedSurface& surface);
    const GlMesh* MeshForShape(RenderedSurface::Shape shape);  // one of the solids
    void DrawWorld(const Engine& engine, const Camera& camera);
    void DrawCanvas(const Engine& engine, const GlTarget& target);
    // Adds a label's glyphs to the canvas's quads: upright in the screen box its rectangle
    // covers, `toTarget` scaling the screen's pixels to the target's.
    void DrawLabel(const TextLabel& label, const UiRect& rect, const glm::mat3& place,
                   glm::vec2 toTarget, const GlTarget& target);
    // Adds the picture to the canvas's quads. `place` maps the element's own units (origin its
    // bottom-left corner) to the target's pixels (origin top left); `area` is the part of the
    // element the picture covers; with `cover` the picture keeps its shape, cropped to fill it.
    void DrawImage(const Texture* texture, const glm::mat3& place, const glm::vec4& area,
                   const glm::vec4& colour, float fill, bool cover = false);
    bool DrawInWindow(const Engine& engine, bool onlyWhenChanged);
    void OutlineSafeArea(const Engine& engine, GlTarget& phone);
    // The screen picture is drawn only when someone asks for it (frames go straight to the
    // display).
    void DrawPictureOnDemand();
    void ForgetUnused();

    SDL_Window* window = nullptr;
    std::function<void*(const char*)> hostLoader;
    std::unique_ptr<GlDevice> device;
    std::unique_ptr<GlQuadPass> quads;
    std::unique_ptr<GlMeshPass> meshes;
    std::map<std::pair<int, int>, GlTarget> targets;
    std::unordered_map<const Texture*, CachedTexture> pictures;
    std::unordered_map<const TextLabel*, CachedText> labels;
    // The labels' caches in the order the last drawing asked for them: labels come in the same
    // order frame after frame, so the one at a label's place is most likely its own, found
    // without a lookup in `labels`. Emptied whenever `labels` loses entries.
    std::vector<std::pair<const TextLabel*, CachedText*>> labelsInOrder;
    std::size_t labelsAsked = 0;
    std::map<int, GlMesh> solids;                // by shape
    std::map<std::pair<int, int>, GlMesh> nets;  // by columns and rows
    // Kept between frames, so that drawing a screen allocates nothing: what is drawn now (the
    // canvas in drawing order) and what ShowScreen showed last.
    Content gathered;
    Content shown;
    bool redraw = true;
    long framesShown = 0;
    long feedPicturesShown = 0;
    // Canvas quads of glyphs and their pages, uploaded once the canvas is gathered: a page
    // that gains glyphs from several labels in a frame is uploaded once.
    std::vector<std::pair<std::size_t, const Texture*>> glyphQuads;
    std::vector<PlacedGlyph> placed;
    std::vector<RenderedSurface*> surfaces;
    std::vector<SceneObject*> roots;
    // The canvas's elements in drawing order as the last walk found them, kept while the
    // scenes' tree stays as it was (Engine::TreeRevision): an idle frame reads what each element
    // draws without walking the tree again.
    struct Element {
        SceneObject* object;
        const UiRect* rect;
    };
    std::vector<Element> elements;
    std::uint64_t elementsRevision = 0;
    std::vector<CanvasPiece> pieces;  // one element's
    long frame = 0;
    long uploads = 0;
    std::uint64_t placings = 0;
    std::unique_ptr<TextDraw> text;
    // The screen picture's source in a window holds this weakly: gone with the renderer.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    bool pictureSource = false;
};
