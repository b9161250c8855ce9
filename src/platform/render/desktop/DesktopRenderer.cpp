#include "platform/render/desktop/DesktopRenderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/render/Material.h"
#include "platform/render/ScreenCapture.h"
#include "platform/ui/Ui.h"

namespace {

// The largest side, in pixels, of one cell of a 3D face as it is drawn, and how many cells a
// side may have at most.
constexpr float kMaxCellPixels = 256.0f;
constexpr int kMaxCellsPerSide = 32;

// An SDL surface over a texture's pixels (bytes R, G, B, A), without copying them.
SDL_Surface* SurfaceOver(const Texture& texture) {
    if (texture.Empty()) {
        return nullptr;
    }
    return SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(texture.Pixels().data()),
                                              texture.Width(), texture.Height(), 32,
                                              texture.Width() * 4, SDL_PIXELFORMAT_ABGR8888);
}

Uint8 Byte(float v) {
    return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

}  // namespace

struct DesktopRenderer::Target {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    int width = 0;
    int height = 0;
    ~Target() {
        if (renderer) {
            SDL_DestroyRenderer(renderer);
        }
        if (surface) {
            SDL_FreeSurface(surface);
        }
    }
};

DesktopRenderer::DesktopRenderer() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_Init(0) != 0) {
        Log::Warning(std::string("SDL could not start: ") + SDL_GetError());
        return;
    }
    if (!TTF_WasInit() && TTF_Init() != 0) {
        Log::Warning(std::string("SDL_ttf could not start: ") + TTF_GetError());
        return;
    }
    text = std::make_unique<TextDraw>();
    if (!text->HasFonts()) {
        Log::Warning("no DejaVu font found: labels are not drawn");
    }
    ready = true;
}

DesktopRenderer::~DesktopRenderer() = default;

bool DesktopRenderer::DrawScreen(const Engine& engine) {
    Texture& screen = ScreenPicture::Current();
    return RenderCamera(engine, Camera::Main(engine), screen, true);
}

bool DesktopRenderer::RenderCamera(const Engine& engine, const Camera* camera, Texture& into,
                                   bool withCanvas) {
    if (!ready || into.Empty()) {
        return false;
    }
    Target target;
    target.width = into.Width();
    target.height = into.Height();
    target.surface = SurfaceOver(into);
    if (!target.surface) {
        return false;
    }
    target.renderer = SDL_CreateSoftwareRenderer(target.surface);
    if (!target.renderer) {
        Log::Warning(std::string("no software renderer: ") + SDL_GetError());
        return false;
    }
    SDL_SetRenderDrawBlendMode(target.renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(target.renderer, 0, 0, 0, 255);
    SDL_RenderClear(target.renderer);
    if (camera) {
        DrawWorld(engine, *camera, target);
    }
    if (withCanvas) {
        DrawCanvas(engine, target);
    }
    SDL_RenderPresent(target.renderer);
    return true;
}

// ---- 3D: textured quads and boxes as the camera sees them, far ones first ----

void DesktopRenderer::DrawWorld(const Engine& engine, const Camera& camera, Target& target) {
    const SceneObject& eye = camera.Object();
    const glm::mat4 view = glm::inverse(glm::translate(glm::mat4(1.0f), eye.WorldPosition()) *
                                        glm::mat4_cast(eye.WorldRotation()));
    const float aspect = static_cast<float>(target.width) / static_cast<float>(target.height);
    const float halfHeight = std::tan(glm::radians(camera.fieldOfView) / 2.0f);

    struct Face {
        float depth;
        std::vector<SDL_Vertex> v;
        std::vector<int> indices;
        const Texture* texture;
    };
    std::vector<Face> faces;
    auto project = [&](const glm::vec3& world, SDL_Vertex& out, float& depth) {
        const glm::vec3 p = glm::vec3(view * glm::vec4(world, 1.0f));
        depth = p.z;
        const float z = std::max(p.z, camera.nearPlane * 0.5f);
        const float nx = p.x / (z * halfHeight * aspect);
        const float ny = p.y / (z * halfHeight);
        out.position.x = (nx * 0.5f + 0.5f) * static_cast<float>(target.width);
        out.position.y = (0.5f - ny * 0.5f) * static_cast<float>(target.height);
        return p.z >= camera.nearPlane;
    };
    for (auto* surface : engine.FindAll<RenderedSurface>(false)) {
        const SceneObject& o = surface->Object();
        if (!surface->visible || o.Get<UiRect>() || &o == &eye) {
            continue;
        }
        const MaterialPtr material = surface->FirstMaterial();
        const Texture* texture = material ? material->MainTexture().get() : nullptr;
        const glm::vec4 c = material ? material->colour : glm::vec4(1.0f);
        const glm::mat4 world = o.WorldMatrix();
        // A quad is the unit square in the object's x-y plane; a box or sphere its six faces.
        std::vector<std::array<glm::vec3, 4>> quads;
        if (surface->shape == RenderedSurface::Shape::Quad) {
            quads.push_back({glm::vec3(-0.5f, 0.5f, 0), glm::vec3(0.5f, 0.5f, 0),
                             glm::vec3(0.5f, -0.5f, 0), glm::vec3(-0.5f, -0.5f, 0)});
        } else {
            for (int axis = 0; axis < 3; ++axis) {
                for (float side : {-0.5f, 0.5f}) {
                    std::array<glm::vec3, 4> q;
                    for (int k = 0; k < 4; ++k) {
                        glm::vec3 p(0.0f);
                        p[axis] = side;
                        p[(axis + 1) % 3] = (k == 0 || k == 3) ? -0.5f : 0.5f;
                        p[(axis + 2) % 3] = (k < 2) ? 0.5f : -0.5f;
                        q[k] = p;
                    }
                    quads.push_back(q);
                }
            }
        }
        const SDL_Color colour{Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
        for (auto& q : quads) {
            bool visible = true;
            float depthSum = 0;
            float left = 1e30f, right = -1e30f, top = 1e30f, bottom = -1e30f;
            for (int k = 0; k < 4; ++k) {
                SDL_Vertex corner{};
                float depth = 0;
                visible =
                    project(glm::vec3(world * glm::vec4(q[k], 1.0f)), corner, depth) && visible;
                depthSum += depth;
                left = std::min(left, corner.position.x);
                right = std::max(right, corner.position.x);
                top = std::min(top, corner.position.y);
                bottom = std::max(bottom, corner.position.y);
            }
            if (!visible) {
                continue;
            }
            // Two faults of SDL 2.26's software renderer shape this. A textured triangle some
            // 500 pixels across or more that is not an upright rectangle (a quad turned a
            // quarter, say) overflows and crashes it: a face goes as a grid of small cells,
            // which also follows the perspective more closely. And two triangles in a row that
            // make an axis-aligned rectangle are drawn as one stretched picture, wrongly when
            // the picture lies transposed (turned a quarter and mirrored): the triangles go in
            // an order in which no two in a row make a rectangle.
            const float extent = std::max(right - left, bottom - top);
            const int cells = std::clamp(static_cast<int>(std::ceil(extent / kMaxCellPixels)), 2,
                                         kMaxCellsPerSide);
            Face face{};
            face.texture = texture;
            face.depth = depthSum / 4;
            face.v.reserve(static_cast<std::size_t>((cells + 1) * (cells + 1)));
            for (int j = 0; j <= cells; ++j) {
                const float b = static_cast<float>(j) / static_cast<float>(cells);
                for (int i = 0; i <= cells; ++i) {
                    const float a = static_cast<float>(i) / static_cast<float>(cells);
                    // Corners 0..3 run top left, top right, bottom right, bottom left.
                    const glm::vec3 local =
                        glm::mix(glm::mix(q[0], q[1], a), glm::mix(q[3], q[2], a), b);
                    SDL_Vertex vertex{};
                    float depth = 0;
                    project(glm::vec3(world * glm::vec4(local, 1.0f)), vertex, depth);
                    // On whole pixels, so that neighbouring cells meet without a seam.
                    vertex.position.x = std::round(vertex.position.x);
                    vertex.position.y = std::round(vertex.position.y);
                    vertex.color = colour;
                    vertex.tex_coord = SDL_FPoint{a, b};
                    face.v.push_back(vertex);
                }
            }
            // The upper right triangle of every cell, then the lower left one of every cell.
            for (int half = 0; half < 2; ++half) {
                for (int j = 0; j < cells; ++j) {
                    for (int i = 0; i < cells; ++i) {
                        const int k = j * (cells + 1) + i;
                        if (half == 0) {
                            face.indices.insert(face.indices.end(), {k, k + 1, k + cells + 2});
                        } else {
                            face.indices.insert(face.indices.end(),
                                                {k, k + cells + 2, k + cells + 1});
                        }
                    }
                }
            }
            faces.push_back(std::move(face));
        }
    }
    std::sort(faces.begin(), faces.end(),
              [](const Face& a, const Face& b) { return a.depth > b.depth; });
    for (auto& face : faces) {
        SDL_Texture* texture = nullptr;
        if (face.texture) {
            if (SDL_Surface* s = SurfaceOver(*face.texture)) {
                texture = SDL_CreateTextureFromSurface(target.renderer, s);
                SDL_FreeSurface(s);
            }
        }
        if (texture) {
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        }
        SDL_RenderGeometry(target.renderer, texture, face.v.data(), static_cast<int>(face.v.size()),
                           face.indices.data(), static_cast<int>(face.indices.size()));
        if (texture) {
            SDL_DestroyTexture(texture);
        }
    }
}

// ---- the canvas: depth first, later objects on top ----

void DesktopRenderer::DrawCanvas(const Engine& engine, Target& target) {
    for (auto* root : engine.Roots()) {
        if (root->ActiveInHierarchy()) {
            DrawObject(*root, target);
        }
    }
}

void DesktopRenderer::DrawObject(const SceneObject& object, Target& target) {
    if (!object.ActiveInHierarchy()) {
        return;
    }
    if (const auto* rect = object.Get<UiRect>(); rect && rect->IsActiveAndEnabled()) {
        // The canvas is laid out for the engine's screen; a picture of another size scales it.
        const float sx = static_cast<float>(target.width) / object.GetEngine().ScreenWidth();
        const float sy = static_cast<float>(target.height) / object.GetEngine().ScreenHeight();
        glm::mat3 toTarget(1.0f);
        toTarget[0][0] = sx;
        toTarget[1][1] = -sy;
        toTarget[2][1] = static_cast<float>(target.height);
        const glm::mat3 place = toTarget * rect->ScreenMatrix();
        const glm::vec2 size = rect->LocalSize();
        const glm::vec4 whole{0, 0, size.x, size.y};
        if (const auto* image = object.Get<ImageElement>(); image && image->IsActiveAndEnabled()) {
            const float c[4] = {image->colour.r, image->colour.g, image->colour.b, image->colour.a};
            DrawImage(target, image->sprite.get(), place, whole, c, image->FillAmount());
        }
        if (const auto* raw = object.Get<RawImageElement>(); raw && raw->IsActiveAndEnabled()) {
            const float c[4] = {raw->colour.r, raw->colour.g, raw->colour.b, raw->colour.a};
            if (raw->texture) {
                DrawImage(target, raw->texture.get(), place, whole, c, 1);
            }
        }
        if (const auto* surface = object.Get<RenderedSurface>();
            surface && surface->IsActiveAndEnabled() && surface->visible) {
            // Material 0 fills the rectangle; later ones (a card's photo) sit inset on top.
            for (std::size_t i = 0; i < surface->materials.size(); ++i) {
                const auto& m = surface->materials[i];
                if (!m || !m->MainTexture()) {
                    continue;
                }
                const float c[4] = {m->colour.r, m->colour.g, m->colour.b, m->colour.a};
                if (i == 0) {
                    DrawImage(target, m->MainTexture().get(), place, whole, c, 1);
                } else {
                    const float side = std::min(size.x, size.y) * 0.62f;
                    const glm::vec4 inset{(size.x - side) / 2, size.y * 0.92f - side, side, side};
                    DrawImage(target, m->MainTexture().get(), place, inset, c, 1);
                }
            }
        }
        if (const auto* label = object.Get<TextLabel>();
            label && label->IsActiveAndEnabled() && !label->text.empty()) {
            // Text stays upright and readable in the box its rectangle covers, at its scale.
            const ScreenRect r = rect->WorldRect();
            const float x = r.x * sx;
            const float w = r.width * sx;
            const float h = r.height * sy;
            const float y = static_cast<float>(target.height) - (r.y * sy) - h;
            const float scale = glm::length(glm::vec2(place[1]));
            TextStyle style;
            style.size = label->fontSize * scale;
            style.bold = label->bold;
            style.colour[0] = label->colour.r;
            style.colour[1] = label->colour.g;
            style.colour[2] = label->colour.b;
            style.colour[3] = label->colour.a;
            style.shrinkToFit = label->shrinkToFit;
            style.minSize = label->minFontSize * scale;
            text->Draw(target.renderer, label->text, x, y, w, h, style);
        }
    }
    for (auto& child : object.Children()) {
        DrawObject(*child, target);
    }
}

void DesktopRenderer::DrawImage(Target& target, const Texture* texture, const glm::mat3& place,
                                const glm::vec4& area, const float colour[4], float fill) {
    // A partly filled image shows the left part of its picture, in the element's own left.
    const glm::vec2 axisX(place[0]);
    const glm::vec2 axisY(place[1]);
    const float w = glm::length(axisX) * area.z * fill;
    const float h = glm::length(axisY) * area.w;
    if (!(w > 0) || !(h > 0) || fill <= 0 || colour[3] <= 0) {
        return;
    }
    const glm::vec2 centre(place * glm::vec3(area.x + area.z * fill / 2, area.y + area.w / 2, 1));
    // In the target's pixels (y down) an upright picture has its up axis pointing to smaller
    // y: a positive determinant means the picture is mirrored. SDL turns clockwise on screen.
    const bool mirrored = glm::determinant(glm::mat2(place)) > 0;
    const double angle = glm::degrees(std::atan2(axisX.y, axisX.x));
    const SDL_FRect dest{centre.x - w / 2, centre.y - h / 2, w, h};
    const bool upright = std::abs(angle) < 1e-3 && !mirrored;
    if (!texture || texture->Empty()) {
        SDL_SetRenderDrawColor(target.renderer, Byte(colour[0]), Byte(colour[1]), Byte(colour[2]),
                               Byte(colour[3]));
        if (upright) {
            SDL_RenderFillRectF(target.renderer, &dest);
            return;
        }
        // A turned plain rectangle: its four corners as two untextured triangles.
        const SDL_Color c{Byte(colour[0]), Byte(colour[1]), Byte(colour[2]), Byte(colour[3])};
        SDL_Vertex v[4]{};
        const float xs[4] = {0, 1, 1, 0};
        const float ys[4] = {0, 0, 1, 1};
        for (int k = 0; k < 4; ++k) {
            const glm::vec2 p(
                place * glm::vec3(area.x + xs[k] * area.z * fill, area.y + ys[k] * area.w, 1));
            v[k].position = SDL_FPoint{p.x, p.y};
            v[k].color = c;
        }
        const int indices[6] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(target.renderer, nullptr, v, 4, indices, 6);
        return;
    }
    SDL_Surface* s = SurfaceOver(*texture);
    if (!s) {
        return;
    }
    SDL_Texture* t = SDL_CreateTextureFromSurface(target.renderer, s);
    SDL_FreeSurface(s);
    if (!t) {
        return;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(t, Byte(colour[0]), Byte(colour[1]), Byte(colour[2]));
    SDL_SetTextureAlphaMod(t, Byte(colour[3]));
    SDL_Rect source{0, 0, std::max(1, static_cast<int>(texture->Width() * fill)),
                    texture->Height()};
    // A mirror is a flip of the picture's rows before the turn.
    SDL_RenderCopyExF(target.renderer, t, &source, &dest, angle, nullptr,
                      mirrored ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
    SDL_DestroyTexture(t);
}
