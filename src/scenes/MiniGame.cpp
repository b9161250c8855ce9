// The AR handball mini-game: the AR session, origin and camera with the support check and the
// onboarding hints; the content a tap on the floor places (a court with its markings, the goal
// with its net, the goalkeeper); the ball template and the shooting position in front of the
// camera; the board, the strength bar, the pause, game-over and sound controls; the eight sound
// sources.
//
// Distances are metres. The device stands 1.4 m above the floor looking 30 degrees down, so the
// middle of the screen meets the floor about 2.4 m ahead: that is where the content goes, the
// court's centre 0.6 m beyond and its goal line 1.8 m beyond that. The court, goal, keeper and
// ball keep a real court's proportions. A shot leaves towards what the middle of the view shows,
// lifted to meet it for the shot's strength: a full shot reaches the goal mouth in flight, a
// weak one drops short.
#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "ar/ARDeviceSupport.h"
#include "ar/FadeAnimation.h"
#include "ar/Tap2Place.h"
#include "ar/UXManager.h"
#include "minigame/DropShadow.h"
#include "minigame/GoalKeeperMove.h"
#include "minigame/GoalKeeperSpeed.h"
#include "minigame/GoalNet.h"
#include "minigame/HandBall.h"
#include "minigame/MiniGameManager.h"
#include "minigame/MiniGameSoundSystem.h"
#include "minigame/MinigameBack.h"
#include "minigame/PauseButton.h"
#include "minigame/ScoringModule.h"
#include "minigame/ShootingCanon.h"
#include "minigame/ShootingModule.h"
#include "minigame/SoundToggle.h"
#include "minigame/StrengthBarController.h"
#include "platform/audio/SoundSource.h"
#include "platform/devices/ArAnchors.h"
#include "platform/devices/ArCamera.h"
#include "platform/devices/ArOrigin.h"
#include "platform/devices/ArRaycast.h"
#include "platform/devices/ArSession.h"
#include "platform/devices/PlaneDetection.h"
#include "platform/engine/ActivateObjects.h"
#include "platform/physics/Body.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ColliderTouchTarget.h"
#include "platform/physics/Layers.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/ui/Ui.h"
#include "scenes/Scenes.h"
#include "shell/SceneConfig.h"

namespace {

const Colour kWhite{1, 1, 1, 1};
const Colour kShade{0.02f, 0.05f, 0.12f, 0.75f};
const Colour kOrange{0.95f, 0.55f, 0.1f, 1};

glm::quat Pitch(float degreesDown) {
    return glm::angleAxis(glm::radians(degreesDown), glm::vec3(1, 0, 0));
}

// A picture behind other elements; touches pass through it.
ImageElement& Backing(SceneObject& object, Colour colour) {
    auto& image = object.Add<ImageElement>();
    image.colour = colour;
    image.raycastTarget = false;
    return image;
}

SceneObject& Control(SceneObject& parent, const char* name, const char* text, float x, float y,
                     float w, float h) {
    SceneObject& control = MakeRect(parent, name, x, y, w, h);
    control.Add<ImageElement>().colour = kOrange;
    control.Add<Button>();
    MakeLabel(control, "Label", text, 0, 0, w, h, 44).colour = kWhite;
    return control;
}

SceneObject& Panel(SceneObject& parent, const char* name) {
    SceneObject& panel = MakeRect(parent, name, 0, 0, 0, 0);
    panel.Get<UiRect>()->Stretch();
    return panel;
}

// A drawn part (of a figure, the court), not colliding; its scale is its size.
SceneObject& Part(SceneObject& parent, const char* name, RenderedSurface::Shape shape,
                  glm::vec3 position, glm::vec3 size, glm::vec4 colour) {
    SceneObject& part = parent.Child(name);
    part.localPosition = position;
    part.localScale = size;
    auto material = std::make_shared<Material>(name);
    material->colour = colour;
    auto& surface = part.Add<RenderedSurface>();
    surface.shape = shape;
    surface.materials = {material};
    return part;
}

// A box of solid content, drawn and colliding; its scale is its size.
SceneObject& Block(SceneObject& parent, const char* name, glm::vec3 position, glm::vec3 size,
                   glm::vec4 colour) {
    SceneObject& block = Part(parent, name, RenderedSurface::Shape::Box, position, size, colour);
    block.Add<BoxCollider>();
    return block;
}

// A flat area lying on the floor: `size` is its x and z extent.
SceneObject& Flat(SceneObject& parent, const char* name, glm::vec3 position, glm::vec2 size,
                  glm::vec4 colour) {
    return Part(parent, name, RenderedSurface::Shape::Plane, position, {size.x, 1.0f, size.y},
                colour);
}

// The court: 2.4 m across for a real court's 20 m, so everything on it is this share of its real
// size; a real goal is 3 m wide, 2 m high and 1 m deep, with 8 cm posts.
constexpr float kCourtScale = 2.4f / 20.0f;
constexpr float kCourtWidth = 2.4f;
constexpr float kCourtLength = 3.6f;  // centred 0.6 m beyond the content's origin
constexpr float kGoalLineZ = 1.8f;    // the goal line's middle, from the content's origin
constexpr float kLineWidth = 0.02f;   // drawn wider than to scale, to be seen from afar
constexpr float kPost = kLineWidth;   // a post is as wide as the goal line
constexpr float kGoalWidth = 3.0f * kCourtScale;   // between the posts
constexpr float kGoalHeight = 2.0f * kCourtScale;  // under the bar
constexpr float kGoalDepth = 1.0f * kCourtScale;   // behind the goal line
constexpr float kNet = 0.01f;                      // the nets' drawn thickness
constexpr float kNetWall = 6.0f;                   // their colliders' thickness, in kNet
constexpr float kNetFooting = 0.1f;                // how far their colliders reach under the floor

// A line of the court from a to b (x and z on the floor).
SceneObject& Stripe(SceneObject& parent, const std::string& name, glm::vec2 a, glm::vec2 b,
                    float width = kLineWidth) {
    const glm::vec2 along = b - a;
    const glm::vec2 centre = (a + b) * 0.5f;
    SceneObject& line = Flat(parent, name.c_str(), {centre.x, 0.004f, centre.y},
                             {width, glm::length(along)}, {0.95f, 0.95f, 0.95f, 1.0f});
    // The plane's length runs along its z axis; turn that onto the line.
    line.localRotation = glm::angleAxis(std::atan2(along.x, along.y), glm::vec3(0, 1, 0));
    return line;
}

// A line drawn round the goal at `radius` from the goal line: quarter circles about the posts'
// inner edges joined by a straight piece in front of the goal, cut where |x| reaches `maxX`;
// dashed with dashes and gaps `dash` long along it (0: solid).
void GoalArc(SceneObject& parent, const std::string& name, float radius, float maxX, float dash) {
    SceneObject& arc = parent.Child(name);
    const float postX = kGoalWidth / 2;
    // Points along the line, from the left end at the goal line (or the side line) to the right.
    const float reach = std::min(1.0f, (maxX - postX) / radius);
    const float sweep = std::asin(reach);  // from straight ahead towards the goal line
    constexpr int kPiecesPerArc = 24;
    std::vector<glm::vec2> points;
    for (int i = kPiecesPerArc; i >= 0; --i) {
        const float angle = sweep * static_cast<float>(i) / kPiecesPerArc;
        points.push_back(
            {-postX - radius * std::sin(angle), kGoalLineZ - radius * std::cos(angle)});
    }
    for (int i = 0; i <= kPiecesPerArc; ++i) {
        const float angle = sweep * static_cast<float>(i) / kPiecesPerArc;
        points.push_back({postX + radius * std::sin(angle), kGoalLineZ - radius * std::cos(angle)});
    }
    if (!(dash > 0)) {
        for (std::size_t i = 0; i + 1 < points.size(); ++i) {
            // Pieces overlap by half a line's width, so that no gap shows where they turn.
            const glm::vec2 a = points[i], b = points[i + 1];
            const float length = glm::length(b - a);
            if (length > 0) {
                const glm::vec2 step = (b - a) / length * (kLineWidth / 4);
                Stripe(arc, name + std::to_string(i), a - step, b + step);
            }
        }
        return;
    }
    // Dashes: each the chord between two points `dash` apart along the line.
    std::vector<float> walked{0.0f};
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        walked.push_back(walked.back() + glm::length(points[i + 1] - points[i]));
    }
    const auto at = [&](float along) {
        std::size_t i = 0;
        while (i + 2 < walked.size() && walked[i + 1] < along) {
            ++i;
        }
        const float span = walked[i + 1] - walked[i];
        const float t = span > 0 ? std::clamp((along - walked[i]) / span, 0.0f, 1.0f) : 0.0f;
        return points[i] + (points[i + 1] - points[i]) * t;
    };
    const float total = walked.back();
    const auto dashes = static_cast<int>(total / (2 * dash)) + 1;
    for (int k = 0; k < dashes; ++k) {
        const float from = static_cast<float>(k) * 2 * dash;
        Stripe(arc, name + std::to_string(k), at(from), at(std::min(total, from + dash)));
    }
}

// A soft dark disc on the floor under `target`, `size` of its own units across.
void Shadow(SceneObject& target, const char* name, float size, float darkness) {
    SceneObject& shadow = target.Child(name);
    shadow.localScale = {size, 1.0f, size};
    auto material = std::make_shared<Material>("Shadow");
    material->colour = {0.0f, 0.0f, 0.0f, darkness};
    auto& surface = shadow.Add<RenderedSurface>();
    surface.shape = RenderedSurface::Shape::Plane;
    surface.materials = {material};
    shadow.Add<DropShadow>();
}

// Bounciness multiplies between ball and floor: 0.88 x 0.88 keeps 0.77 of the speed, so a
// dropped ball rebounds to about 0.6 of its height.
constexpr float kBallBounce = 0.88f;
constexpr float kFloorBounce = 0.88f;
constexpr float kFloorFriction = 0.6f;

Collider& Surface(Collider& collider, float bounciness, float friction) {
    collider.bounciness = bounciness;
    collider.friction = friction;
    return collider;
}
Collider& Surface(SceneObject& block, float bounciness, float friction) {
    return Surface(*block.Get<BoxCollider>(), bounciness, friction);
}

ActivateObjects& Switch(SceneObject& parent, const char* name,
                        std::initializer_list<SceneObject*> targets) {
    auto& group = parent.Child(name).Add<ActivateObjects>();
    group.OnStart = false;
    for (auto* target : targets) {
        group.Targets.emplace_back(target);
    }
    return group;
}

SoundSource& Sound(SceneObject& parent, const char* name, const char* clip, float seconds) {
    auto& source = parent.Child(name).Add<SoundSource>();
    source.clip = clip;
    source.clipSeconds = seconds;
    return source;
}

}  // namespace

void BuildMiniGame(SceneBuilder& scene) {
    scene.Object("SceneConfig").Add<SceneConfig>().PortraitMode = true;

    // ---- the AR rig ----
    auto& session = scene.Object("Session").Add<ArSession>();
    session.SetEnabled(false);  // the support check switches it on

    SceneObject& originObject = scene.Object("SessionOrigin");
    SceneObject& cameraObject = originObject.Child("CameraManager");
    cameraObject.localPosition = {0.0f, 1.4f, 0.0f};
    cameraObject.localRotation = Pitch(30);
    auto& camera = cameraObject.Add<Camera>();
    camera.nearPlane = 0.05f;
    camera.farPlane = 100.0f;
    auto& arCamera = cameraObject.Add<ArCamera>();
    cameraObject.Add<ColliderTouchTarget>();

    SceneObject& ballPos = cameraObject.Child("BallPos");
    ballPos.Add<ShootingCanon>();

    auto& origin = originObject.Add<ArOrigin>();
    origin.CameraObject = cameraObject;
    origin.SetEnabled(false);
    auto& planes = originObject.Add<PlaneDetection>();
    planes.requestedDetectionMode = PlaneDetectionMode::Horizontal;
    originObject.Add<ArRaycast>();
    originObject.Add<ArAnchors>();

    // ---- the content a tap places ----
    // A court in the proportions of a real one: its 2.4 m width stands for the 20 m of a
    // handball court, so every marking, the goal, the keeper and the ball are kCourtScale of
    // their real size. The goal line runs 1.8 m beyond the field's centre; behind it the goal is
    // closed by nets on the back, both sides and the top, so a ball can only come in through the
    // mouth: between the posts and below the bar.
    SceneObject& placed = scene.Object("PlacedObject");
    // The floor the court lies on, to collide with: one surface, so that a bounce is one contact
    // wherever it lands; not drawn (the camera picture shows the floor around the court).
    SceneObject& field = Block(placed, "Field", {0.0f, -0.05f, 0.6f}, {40.0f, 0.1f, 40.0f},
                               {0.15f, 0.55f, 0.25f, 1.0f});
    field.SetLayer(Layers::Index("Field"));
    field.Get<RenderedSurface>()->visible = false;
    Surface(field, kFloorBounce, kFloorFriction);
    Flat(placed, "FieldSurface", {0.0f, 0.002f, 0.6f}, {kCourtWidth, kCourtLength},
         {0.15f, 0.55f, 0.25f, 1.0f});
    // The side lines and the near line bound the court up to the goal line, which runs across
    // it; the goal-area line (6 m), the 7-metre mark and the dashed free-throw line (9 m) are
    // drawn from the posts as on a real court, the arcs cut where they reach the side lines.
    SceneObject& markings = placed.Child("Markings");
    const float sideX = kCourtWidth / 2 - kLineWidth / 2;
    const float nearZ = 0.6f - kCourtLength / 2 + kLineWidth / 2;
    Stripe(markings, "LeftLine", {-sideX, nearZ}, {-sideX, kGoalLineZ + kLineWidth / 2});
    Stripe(markings, "RightLine", {sideX, nearZ}, {sideX, kGoalLineZ + kLineWidth / 2});
    Stripe(markings, "NearLine", {-kCourtWidth / 2, nearZ}, {kCourtWidth / 2, nearZ});
    Stripe(markings, "GoalLine", {-kCourtWidth / 2, kGoalLineZ}, {kCourtWidth / 2, kGoalLineZ});
    const float insideSides = kCourtWidth / 2 - kLineWidth;
    GoalArc(markings, "GoalAreaLine", 6 * kCourtScale, insideSides, 0);
    GoalArc(markings, "FreeThrowLine", 9 * kCourtScale, insideSides, 0.03f);
    const float sevenZ = kGoalLineZ - 7 * kCourtScale;
    Stripe(markings, "SevenMetreMark", {-0.5f * kCourtScale, sevenZ}, {0.5f * kCourtScale, sevenZ});

    SceneObject& goal = placed.Child("Goal");
    goal.localPosition = {0.0f, 0.0f, kGoalLineZ};
    const glm::vec4 kPostColour{1.0f, 1.0f, 1.0f, 1.0f};
    const float postX = kGoalWidth / 2 + kPost / 2;
    for (auto& post : {&Block(goal, "LeftPost", {-postX, (kGoalHeight + kPost) / 2, 0.0f},
                              {kPost, kGoalHeight + kPost, kPost}, kPostColour),
                       &Block(goal, "RightPost", {postX, (kGoalHeight + kPost) / 2, 0.0f},
                              {kPost, kGoalHeight + kPost, kPost}, kPostColour),
                       &Block(goal, "Crossbar", {0.0f, kGoalHeight + kPost / 2, 0.0f},
                              {kGoalWidth + 2 * kPost, kPost, kPost}, kPostColour)}) {
        Surface(*post, 0.5f, 0.4f);
    }
    // Round posts; the bar stays square-cut where it meets them.
    for (const char* name : {"LeftPost", "RightPost"}) {
        goal.Find(name)->Get<RenderedSurface>()->shape = RenderedSurface::Shape::Cylinder;
    }
    // Nets give: a ball that reaches them loses its speed into them and drops inside.
    const glm::vec4 kNetColour{1.0f, 1.0f, 1.0f, 0.25f};
    const float inside = kPost / 2;  // the goal's inside begins behind the goal line
    for (auto& net :
         {&Block(goal, "BackNet", {0.0f, kGoalHeight / 2, inside + kGoalDepth + kNet / 2},
                 {kGoalWidth + 2 * kNet, kGoalHeight + kNet, kNet}, kNetColour),
          &Block(goal, "LeftNet",
                 {-(kGoalWidth + kNet) / 2, kGoalHeight / 2, (inside + kGoalDepth) / 2},
                 {kNet, kGoalHeight, inside + kGoalDepth}, kNetColour),
          &Block(goal, "RightNet",
                 {(kGoalWidth + kNet) / 2, kGoalHeight / 2, (inside + kGoalDepth) / 2},
                 {kNet, kGoalHeight, inside + kGoalDepth}, kNetColour),
          &Block(goal, "RoofNet", {0.0f, kGoalHeight + kNet / 2, inside + kGoalDepth / 2},
                 {kGoalWidth, kNet, kGoalDepth}, kNetColour)}) {
        Surface(*net, 0.0f, 1.0f);
    }
    // Each collides as a thick wall outwards from its sheet, so that a fast ball cannot pass
    // through it between two physics steps, and the walls reach down into the floor, so that
    // a ball rolling in at their foot is pushed back, never down and under them.
    struct Outwards {
        const char* net;
        glm::vec3 out;  // in the sheet's axes, one unit its drawn thickness
    };
    for (const Outwards& o : {Outwards{"BackNet", {0, 0, 1}}, Outwards{"LeftNet", {-1, 0, 0}},
                              Outwards{"RightNet", {1, 0, 0}}, Outwards{"RoofNet", {0, 1, 0}}}) {
        SceneObject& sheet = *goal.Find(o.net);
        auto* collider = sheet.Get<BoxCollider>();
        collider->size = glm::vec3(1.0f) + glm::abs(o.out) * (kNetWall - 1);
        collider->center = o.out * ((kNetWall - 1) / 2);
        if (o.out.y == 0) {
            const float below = kNetFooting / sheet.localScale.y;
            collider->size.y += below;
            collider->center.y -= below / 2;
        }
    }
    // Each net shows as a faint sheet with its mesh of cords over it, turned into the sheet's
    // widest plane: the back faces the goal mouth, the sides face across, the roof faces up.
    struct Cords {
        const char* net;
        glm::quat turn;
        int columns, rows;
    };
    const Cords cords[] = {
        {"BackNet", glm::quat(1, 0, 0, 0), 15, 10},
        {"LeftNet", glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)), 5, 10},
        {"RightNet", glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)), 5, 10},
        {"RoofNet", glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0)), 15, 5},
    };
    for (const Cords& c : cords) {
        SceneObject& sheet = *goal.Find(c.net);
        sheet.Get<RenderedSurface>()->FirstMaterial()->colour.a = 0.12f;
        SceneObject& mesh = sheet.Child("Cords");
        mesh.localRotation = c.turn;
        auto material = std::make_shared<Material>("NetCords");
        material->colour = {0.95f, 0.95f, 0.95f, 1.0f};
        auto& drawn = mesh.Add<RenderedSurface>();
        drawn.shape = RenderedSurface::Shape::Net;
        drawn.netColumns = c.columns;
        drawn.netRows = c.rows;
        drawn.materials = {material};
    }
    // The inside of the goal, from the goal line's back edge to the back net, between the posts
    // and under the bar: a ball wholly in it is a goal.
    SceneObject& netObject = goal.Child("GoalNet");
    netObject.localPosition = {0.0f, kGoalHeight / 2, inside + kGoalDepth / 2};
    netObject.localScale = {kGoalWidth, kGoalHeight, kGoalDepth};
    netObject.Add<BoxCollider>().isTrigger = true;
    auto& goalNet = netObject.Add<GoalNet>();

    // The keeper collides as a box as wide as his gloves reach and is drawn as a figure inside
    // it: legs, body, raised shoulders with arms hanging a little outwards and gloves, a head.
    // The figure is built 0.9 units tall and scaled to a keeper's height on this court.
    SceneObject& keeper = placed.Child("GoalKeeper");
    constexpr float kKeeperScale = 1.9f * kCourtScale / 0.9f;
    keeper.localPosition = {0.0f, 0.45f * kKeeperScale, kGoalLineZ - 0.5f * kCourtScale};
    keeper.localScale = glm::vec3(kKeeperScale);
    keeper.Add<BoxCollider>().size = {0.52f, 0.9f, 0.2f};
    keeper.SetLayer(Layers::Index("GoalKeeper"));
    Surface(keeper, 0.6f, 0.5f);
    const glm::vec4 kKeeperColour{0.9f, 0.2f, 0.2f, 1.0f};
    const glm::vec4 kShorts{0.25f, 0.08f, 0.08f, 1.0f};
    const glm::vec4 kSkin{0.93f, 0.75f, 0.6f, 1.0f};
    const glm::vec4 kGloves{0.95f, 0.9f, 0.3f, 1.0f};
    const auto cylinder = RenderedSurface::Shape::Cylinder;
    const auto sphere = RenderedSurface::Shape::Sphere;
    Part(keeper, "LeftLeg", cylinder, {-0.065f, -0.25f, 0.0f}, {0.09f, 0.4f, 0.09f}, kShorts);
    Part(keeper, "RightLeg", cylinder, {0.065f, -0.25f, 0.0f}, {0.09f, 0.4f, 0.09f}, kShorts);
    Part(keeper, "Body", RenderedSurface::Shape::Box, {0.0f, 0.115f, 0.0f}, {0.24f, 0.36f, 0.16f},
         kKeeperColour);
    Part(keeper, "Head", sphere, {0.0f, 0.37f, 0.0f}, glm::vec3(0.15f), kSkin);
    for (const float side : {-1.0f, 1.0f}) {
        const float slant = glm::radians(12.0f);
        const float length = 0.34f;
        const glm::vec3 shoulder{side * 0.15f, 0.27f, 0.0f};
        const glm::vec3 down{side * std::sin(slant), -std::cos(slant), 0.0f};
        SceneObject& arm =
            Part(keeper, side < 0 ? "LeftArm" : "RightArm", cylinder,
                 shoulder + down * (length / 2), {0.065f, length, 0.065f}, kKeeperColour);
        arm.localRotation = glm::angleAxis(side * slant, glm::vec3(0, 0, 1));
        Part(keeper, side < 0 ? "LeftGlove" : "RightGlove", sphere, shoulder + down * length,
             glm::vec3(0.08f), kGloves);
    }
    // Moved by its animation, it pushes a ball with its own speed rather than shoving it along.
    keeper.Add<Body>().isKinematic = true;
    keeper.Add<Animator>().speed = 0;  // still until a game starts
    auto& keeperMove = keeper.Add<GoalKeeperMove>();
    // His gloves reach the posts from either end of his slide.
    keeperMove.range = kGoalWidth / 2 - 0.26f * kKeeperScale;
    keeperMove.goalLine = goal;
    keeper.Add<GoalKeeperSpeed>();
    Shadow(keeper, "Shadow", 0.5f, 0.45f);
    placed.SetActive(false);

    // ---- the ball ----
    // A handball (19 cm across) at the court's scale.
    SceneObject& ballTemplate = scene.Object("BallTemplate");
    ballTemplate.SetLayer(Layers::Index("Ball"));
    ballTemplate.localScale = glm::vec3(0.19f * kCourtScale);
    auto& ballBody = ballTemplate.Add<Body>();
    ballBody.mass = 0.16f;
    ballBody.drag = 0.1f;
    auto& ballCollider = ballTemplate.Add<SphereCollider>();
    ballCollider.radius = 0.5f;
    Surface(ballCollider, kBallBounce, 0.8f).rollingFriction = 0.002f;
    auto ballMaterial = std::make_shared<Material>("Ball");
    ballMaterial->colour = {1.0f, 0.85f, 0.2f, 1.0f};
    auto& ballSurface = ballTemplate.Add<RenderedSurface>();
    ballSurface.shape = RenderedSurface::Shape::Sphere;
    ballSurface.materials = {ballMaterial};
    ballTemplate.Add<HandBall>();
    Shadow(ballTemplate, "Shadow", 1.1f, 0.5f);
    ballTemplate.SetActive(false);

    // ---- the screen ----
    SceneObject& canvas = MakeCanvas(scene);

    SceneObject& logPanel = MakeRect(canvas, "LogPanel", 0, 560, 1000, 320);
    ToTop(logPanel);
    Backing(logPanel, kShade);
    auto& logText = MakeLabel(logPanel, "LogText", "", 0, 0, 960, 300, 36);
    logText.colour = kWhite;

    SceneObject& uxObject = Panel(canvas, "UXManager");
    SceneObject& moveHint = MakeRect(uxObject, "MoveDeviceAnimation", 0, -560, 940, 150);
    ToBottom(moveHint);
    Backing(moveHint, kShade);
    MakeLabel(moveHint, "Text", "Move your device slowly to find the floor", 0, 0, 900, 130, 40)
        .colour = kWhite;
    auto& moveAnimation = moveHint.Add<Animator>();
    moveHint.Add<FadeAnimation>().visibleAtStart = true;
    SceneObject& tapHint = MakeRect(uxObject, "TapToPlaceAnimation", 0, -560, 940, 150);
    ToBottom(tapHint);
    Backing(tapHint, kShade);
    MakeLabel(tapHint, "Text", "Tap the floor to place the field", 0, 0, 900, 130, 40).colour =
        kWhite;
    auto& tapAnimation = tapHint.Add<Animator>();
    auto& tapFade = tapHint.Add<FadeAnimation>();
    tapFade.visibleAtStart = false;
    tapFade.delayIn = moveHint.Get<FadeAnimation>()->seconds;  // in where the move hint has gone
    uxObject.SetActive(false);

    SceneObject& startButton = Control(canvas, "StartButton", "Start", 0, -300, 420, 140);
    ToBottom(startButton);
    startButton.SetActive(false);

    SceneObject& ingame = Panel(canvas, "IngameUI");
    SceneObject& gamePanel = MakeRect(ingame, "GamePanel", 0, 820, 1040, 220);
    ToTop(gamePanel);
    Backing(gamePanel, kShade);
    auto caption = [&](const char* name, const char* text, float x) {
        MakeLabel(gamePanel, name, text, x, 50, 300, 70, 34).colour = kWhite;
    };
    caption("GoalsCaption", "Goals", -340);
    caption("ShotCaption", "Shot", 0);
    caption("BallsCaption", "Balls", 340);
    auto& scoreText = MakeLabel(gamePanel, "ScoreText", "00", -340, -40, 300, 110, 80);
    auto& shotsText = MakeLabel(gamePanel, "ShotsText", "01", 0, -40, 300, 110, 80);
    auto& ballsText = MakeLabel(gamePanel, "NumberOfBallsText", "05", 340, -40, 300, 110, 80);
    for (auto* label : {&scoreText, &shotsText, &ballsText}) {
        label->colour = kWhite;
        label->bold = true;
    }
    SceneObject& pauseObject = Control(ingame, "PauseButton", "II", -430, 620, 140, 140);
    ToTop(pauseObject);
    pauseObject.Add<PauseButton>();
    SceneObject& strengthBarObject = MakeRect(ingame, "StrengthBar", 470, -150, 50, 800);
    InSafeArea(strengthBarObject);
    auto& strengthBar = Backing(strengthBarObject, Colour{1, 1, 1, 0.5f});
    SceneObject& knob = MakeRect(strengthBarObject, "StrengthIndecator", 0, -390, 90, 40);
    auto& strengthKnob = Backing(knob, kOrange);
    SceneObject& pausePanel = Panel(ingame, "PausePanel");
    pausePanel.Add<ImageElement>().colour = kShade;  // holds back touches on the game
    auto& pauseTitle = MakeLabel(pausePanel, "Title", "Paused", 0, 300, 800, 140, 90);
    pauseTitle.colour = kWhite;
    InSafeArea(pauseTitle.Object());
    SceneObject& resume = Control(pausePanel, "ResumeButton", "Resume", 0, 60, 460, 140);
    SceneObject& pauseQuit = Control(pausePanel, "QuitButton", "Quit", 0, -140, 460, 140);
    for (SceneObject* o : {&resume, &pauseQuit}) {
        InSafeArea(*o);
    }
    pausePanel.SetActive(false);
    ingame.SetActive(false);

    SceneObject& gameOverPanel = Panel(canvas, "GameOverPanel");
    gameOverPanel.Add<ImageElement>().colour = kShade;
    MakeLabel(gameOverPanel, "Title", "Game over", 0, 480, 900, 150, 96).colour = kWhite;
    MakeLabel(gameOverPanel, "GoalsCaption", "Goals", -220, 250, 400, 80, 44).colour = kWhite;
    MakeLabel(gameOverPanel, "EffeciencyCaption", "Efficiency %", 220, 250, 400, 80, 44).colour =
        kWhite;
    auto& overGoals = MakeLabel(gameOverPanel, "GameOverGoalsText", "00", -220, 130, 400, 140, 110);
    auto& overEfficiency =
        MakeLabel(gameOverPanel, "GameOverEffeciencyText", "0", 220, 130, 400, 140, 110);
    overGoals.colour = kWhite;
    overEfficiency.colour = kWhite;
    SceneObject& replay = Control(gameOverPanel, "ReplayButton", "Play again", 0, -120, 460, 140);
    SceneObject& overQuit = Control(gameOverPanel, "QuitButton", "Quit", 0, -320, 460, 140);
    // The panel's shade fills the screen; what it shows stays in the safe area.
    for (auto& child : gameOverPanel.Children()) {
        InSafeArea(*child);
    }
    gameOverPanel.SetActive(false);

    // After the game-over panel, so that it is drawn over the panel's shade and a touch on it
    // reaches it: reset is offered at game over.
    SceneObject& resetButton = Control(canvas, "ResetButton", "Reset", -380, 860, 240, 110);
    ToTop(resetButton);
    resetButton.SetActive(false);

    SceneObject& toggleObject = MakeRect(canvas, "SoundToggle", 430, 860, 80, 50);
    ToTop(toggleObject);
    toggleObject.Add<ImageElement>().colour = Colour{1, 1, 1, 0.6f};
    auto& toggle = toggleObject.Add<Toggle>();
    toggle.SetIsOnWithoutNotify(true);  // sound on
    SceneObject& roll = MakeRect(toggleObject, "SoundRoll", 57, 0, 40, 40);
    roll.Get<UiRect>()->SetAnchor({0.0f, 0.5f});
    auto& soundRoll = Backing(roll, kOrange);
    toggleObject.Add<SoundToggle>().SoundRoll = soundRoll;

    // ---- the game ----
    SceneObject& soundObject = scene.Object("MiniGameSoundSystem");
    auto& sound = soundObject.Add<MiniGameSoundSystem>();
    sound.ButtonsAudio = Sound(soundObject, "ButtonsAudio", "button_click", 0.2f);
    // The crowd plays with the onboarding, whose object only a device ready for AR switches on:
    // a device without AR stays quiet.
    auto& crowd = Sound(uxObject, "CrowdAmbience", "crowd_ambience", 30.0f);
    crowd.loop = true;
    crowd.playOnActivate = true;
    crowd.volume = 0.5f;
    sound.CrowdAmbience = crowd;
    sound.BallTick = Sound(soundObject, "BallTick", "ball_tick", 0.3f);
    sound.BallCollidesWithField = Sound(soundObject, "BallCollidesWithField", "ball_field", 0.4f);
    sound.BallCollideswithGoalKeeper =
        Sound(soundObject, "BallCollideswithGoalKeeper", "ball_goalkeeper", 0.4f);
    sound.GoalCheering = Sound(soundObject, "GoalCheering", "goal_cheering", 3.0f);
    sound.GameOverTribute = Sound(soundObject, "GameOverTribute", "game_over", 4.0f);
    sound.FieldScaleWhoosh = Sound(soundObject, "FieldScaleWhoosh", "field_whoosh", 1.0f);

    auto& manager = scene.Object("MiniGameManager").Add<MiniGameManager>();

    auto& scoring = scene.Object("ScoringModule").Add<ScoringModule>();
    scoring.GamePanel = gamePanel;
    scoring.GameOverPanel = gameOverPanel;
    scoring.ScoreText = scoreText;
    scoring.ShotsText = shotsText;
    scoring.NumberOfBallsText = ballsText;
    scoring.GameOverGoalsText = overGoals;
    scoring.GameOverEffeciencyText = overEfficiency;

    auto& shooting = scene.Object("ShootingModule").Add<ShootingModule>();
    shooting.BallPos = ballPos;
    shooting.BallTemplate = ballTemplate;
    shooting.NumberOfShots = 5;

    auto& strength = scene.Object("StrengthBarController").Add<StrengthBarController>();
    strength.StrengthBar = strengthBar;
    strength.StrengthIndecator = strengthKnob;

    auto& back = scene.Object("MinigameBack").Add<MinigameBack>();
    back.IngameUI = ingame;
    back.PausePanel = pausePanel;
    back.PauseButton = pauseObject;

    // ---- placement, onboarding and the support check ----
    auto& tap = originObject.Add<Tap2Place>();
    tap.m_PlacedObject = placed;
    tap.ResetButton = *resetButton.Get<Button>();

    auto& ux = uxObject.Add<UXManager>();
    ux.m_CameraManager = arCamera;
    ux.ResetButton = *resetButton.Get<Button>();
    ux.m_PlaneManager = planes;
    ux.m_MoveDeviceAnimation = moveAnimation;
    ux.m_TapToPlaceAnimation = tapAnimation;

    auto& support = scene.Object("ARDeviceSupport").Add<ARDeviceSupport>();
    support.m_Session = session;
    support.m_SessionOrigin = origin;
    support.m_UXManager = ux;
    support.m_LogText = logText;

    // ---- wiring ----
    SceneObject& switches = scene.Object("Switches");
    auto& gameControls = Switch(switches, "GameControls", {&startButton, &resetButton});
    auto& resetControl = Switch(switches, "ResetControl", {&resetButton});
    auto& gameOver = Switch(switches, "GameOver", {&gameOverPanel});
    auto& ingameSwitch = Switch(switches, "Ingame", {&ingame});
    auto& pausePanelSwitch = Switch(switches, "PausePanel", {&pausePanel});
    auto& pauseButtonSwitch = Switch(switches, "PauseButton", {&pauseObject});

    tap.sceneplaced.Add(gameControls, &ActivateObjects::ActivateAll);
    tap.sceneplaced.Add(*sound.FieldScaleWhoosh, &SoundSource::Play);
    resetButton.Get<Button>()->onClick.Add(gameControls, &ActivateObjects::DeactivateAll);
    resetButton.Get<Button>()->onClick.Add(gameOver, &ActivateObjects::DeactivateAll);

    startButton.Get<Button>()->onClick.Add(manager, &MiniGameManager::editorStartGame);
    replay.Get<Button>()->onClick.Add(manager, &MiniGameManager::editorStartGame);
    manager.GameStarted.Add(gameControls, &ActivateObjects::DeactivateAll);
    manager.GameStarted.Add(ingameSwitch, &ActivateObjects::ActivateAll);
    manager.GameStarted.Add(pausePanelSwitch, &ActivateObjects::DeactivateAll);
    manager.GameStarted.Add(pauseButtonSwitch, &ActivateObjects::ActivateAll);
    manager.GameEnded.Add(ingameSwitch, &ActivateObjects::DeactivateAll);
    manager.GameEnded.Add(resetControl, &ActivateObjects::ActivateAll);
    manager.GameEnded.Add(sound, &MiniGameSoundSystem::OnGameEnded);
    goalNet.GoalScored.Add(sound, &MiniGameSoundSystem::OnGoalScored);

    pauseObject.Get<Button>()->onClick.Add(pausePanelSwitch, &ActivateObjects::ActivateAll);
    pauseObject.Get<Button>()->onClick.Add(pauseButtonSwitch, &ActivateObjects::DeactivateAll);
    resume.Get<Button>()->onClick.Add(pausePanelSwitch, &ActivateObjects::DeactivateAll);
    resume.Get<Button>()->onClick.Add(pauseButtonSwitch, &ActivateObjects::ActivateAll);
    pauseQuit.Get<Button>()->onClick.Add(back, &MinigameBack::MinigameQuit);
    overQuit.Get<Button>()->onClick.Add(back, &MinigameBack::MinigameQuit);

    for (auto* control :
         {&resetButton, &startButton, &pauseObject, &resume, &pauseQuit, &replay, &overQuit}) {
        control->Get<Button>()->onClick.Add(*sound.ButtonsAudio, &SoundSource::Play);
    }
}
