// The physics world: stepping on scaled time, bodies (gravity, impulses, drag, kinematic),
// colliders following their objects, collision and trigger notifications, raycasts, layers.
#include <gmock/gmock.h>

#include <cmath>

#include "PhysicsTestSupport.h"
#include "platform/physics/Layers.h"
#include "support/SceneHarness.h"

using ::testing::ElementsAre;

namespace {

constexpr float kGravity = 9.81f;

// One second of free fall covers 9.81 / 2 = 4.905 m, so the ball should be near y 5.095. The
// tolerances leave room for stepped integration, which differs slightly from the exact formula.
TEST_F(PhysicsTest, BodiesFallUnderGravityUnlessTheyOptOut) {
    SceneObject& falling = Ball("Falling", {0, 10, 0});
    SceneObject& floating = Ball("Floating", {2, 10, 0});
    floating.Get<Body>()->useGravity = false;
    StepSeconds(1.0);
    EXPECT_NEAR(falling.WorldPosition().y, 10 - kGravity / 2, 0.1f);
    EXPECT_NEAR(falling.Get<Body>()->Velocity().y, -kGravity, 0.05f);
    EXPECT_FLOAT_EQ(floating.WorldPosition().y, 10);
    // The fixture's own first frame carries no time, so the count begins at zero here.
    EXPECT_EQ(world.SubstepCount(), 120u);  // 1/120 s substeps
}

TEST_F(PhysicsTest, TimeScaleZeroFreezesEveryBody) {
    SceneObject& ball = Ball("Ball", {0, 10, 0});
    ball.Get<Body>()->SetVelocity({3, 0, 0});
    Step(10);
    const glm::vec3 where = ball.WorldPosition();
    const glm::vec3 speed = ball.Get<Body>()->Velocity();
    const auto substeps = world.SubstepCount();

    engine.SetTimeScale(0);
    Step(120);
    EXPECT_EQ(ball.WorldPosition(), where);
    EXPECT_EQ(ball.Get<Body>()->Velocity(), speed);
    EXPECT_EQ(world.SubstepCount(), substeps);

    engine.SetTimeScale(0.5);
    // 60 frames of 1/60 s at half speed are 0.5 s, which is 60 substeps rather than 120. At 3 m/s
    // the ball moves on by 1.5 m, so the velocity survived the freeze.
    Step(60);  // half a second of physics
    EXPECT_EQ(world.SubstepCount(), substeps + 60);
    EXPECT_NEAR(ball.WorldPosition().x, where.x + 1.5f, 0.01f);
}

// Expects a speed of impulse / mass * e^(-drag * time). For mass 0.16, drag 0.1 and impulse 2 that
// is 12.5 m/s at first and about 11.31 after one second, with 1% of the starting speed as
// tolerance.
TEST_F(PhysicsTest, ImpulseChangesMomentumAndDragSlowsItExponentially) {
    struct Case {
        float mass, drag, impulse;
    };
    for (Case c : {Case{1, 0, 2}, Case{0.5f, 0, 2}, Case{0.16f, 0.1f, 2}, Case{2, 1, 4}}) {
        SCOPED_TRACE("mass " + std::to_string(c.mass) + " drag " + std::to_string(c.drag));
        SceneObject& ball = Ball("Ball", {0, 0, 0}, 0.1f, c.mass);
        auto& body = *ball.Get<Body>();
        body.useGravity = false;
        body.drag = c.drag;
        body.AddImpulse({0, 0, c.impulse});
        EXPECT_NEAR(body.Velocity().z, c.impulse / c.mass, 1e-4f);  // at once, before a step
        StepSeconds(1.0);
        EXPECT_NEAR(body.Velocity().z, c.impulse / c.mass * std::exp(-c.drag),
                    0.01f * c.impulse / c.mass);
        // The next case creates a ball with the same name at the same place, so this one has to go
        // first.
        engine.Destroy(ball);
        Step();
    }
}

TEST_F(PhysicsTest, KinematicBodyIsMovedByItsObjectOnlyAndStartsFromRestWhenReleased) {
    SceneObject& ball = Ball("Ball", {0, 1, 0});
    auto& body = *ball.Get<Body>();
    body.SetVelocity({5, 0, 0});
    body.isKinematic = true;
    body.AddImpulse({0, 10, 0});
    StepSeconds(0.5);
    EXPECT_EQ(ball.WorldPosition(), glm::vec3(0, 1, 0));  // no gravity, no impulse
    EXPECT_EQ(body.Velocity(), glm::vec3(0.0f));

    ball.localPosition = {3, 2, 0};  // code moves it; the world follows
    Step();
    RaycastHit hit;
    // The ray goes straight down at x 3, where the ball was just put, so it can only hit if the
    // collider moved along with the object.
    ASSERT_TRUE(world.Raycast({3, 10, 0}, {0, -1, 0}, 20, hit));
    EXPECT_EQ(&hit.collider->Object(), &ball);

    body.isKinematic = false;
    // With a mass of 1 this gives exactly 1 m/s along z. Any remainder of the earlier velocity or
    // of the impulse given while kinematic would show in the difference.
    body.AddImpulse({0, 0, 1});
    EXPECT_NEAR(glm::length(body.Velocity() - glm::vec3(0, 0, 1)), 0.0f,
                1e-4f);  // the old 5 m/s is gone
    StepSeconds(0.5);
    // Half a second of fall is about 1.23 m, so a drop of more than 1 m shows that gravity acts
    // again.
    EXPECT_LT(ball.WorldPosition().y, 2 - 1.0f);
}

TEST_F(PhysicsTest, MovingADynamicBodyByCodeTeleportsItWithItsVelocity) {
    SceneObject& ball = Ball("Ball", {0, 0, 0});
    auto& body = *ball.Get<Body>();
    body.useGravity = false;
    body.SetVelocity({1, 0, 0});
    Step(6);
    // The ball has drifted to about x 0.1 by now. One second at 1 m/s from the new place ends at
    // 11; had the move been overwritten by the simulation, it would end near 1.1.
    ball.localPosition = {10, 0, 0};
    StepSeconds(1.0);
    EXPECT_NEAR(ball.WorldPosition().x, 11, 0.02f);
    EXPECT_NEAR(body.Velocity().x, 1, 1e-4f);
}

TEST_F(PhysicsTest, ABodyLeavesTheWorldWhenDeactivatedAndRejoinsWithItsMotion) {
    SceneObject& ball = Ball("Ball", {0, 0, 0});
    auto& body = *ball.Get<Body>();
    body.useGravity = false;
    body.SetVelocity({0, 0, 2});
    Step();
    EXPECT_EQ(world.SimulatedObjectCount(), 1u);
    ball.SetActive(false);
    Step(30);
    EXPECT_EQ(world.SimulatedObjectCount(), 0u);
    EXPECT_FALSE(body.IsSimulated());
    // Read after the 30 inactive frames, so the 2 m expected below come only from the second after
    // the ball rejoins at its old 2 m/s.
    const float z = ball.WorldPosition().z;
    ball.SetActive(true);
    StepSeconds(1.0);
    EXPECT_TRUE(body.IsSimulated());
    EXPECT_NEAR(ball.WorldPosition().z, z + 2, 0.05f);

    engine.Destroy(ball);
    Step(2);
    EXPECT_EQ(world.SimulatedObjectCount(), 0u);
}

TEST_F(PhysicsTest, ABallLandingOnTheFieldIsOneCollisionForBothAndRestsOnTop) {
    SceneObject& field = Box("Field", {0, -0.01f, 0}, {4, 0.02f, 4});  // thinner than the margin
    auto& fieldEars = field.Add<Recorder>();
    SceneObject& ball = Ball("Ball", {0, 1, 0}, 0.1f);
    auto& ballEars = ball.Add<Recorder>();
    // The ball touches down after about 0.43 s and lies on the field for the rest of the time.
    // That long contact must still count as a single hit on each side.
    StepSeconds(2.0);
    EXPECT_THAT(ballEars.heard, ElementsAre("hit Field"));
    EXPECT_THAT(fieldEars.heard, ElementsAre("hit Ball"));
    EXPECT_NEAR(ball.WorldPosition().y, 0.1f, 0.01f);
}

TEST_F(PhysicsTest, AFastBallDoesNotPassThroughAThinWall) {
    Box("Wall", {0, 0, 1}, {4, 4, 0.02f});
    SceneObject& ball = Ball("Ball", {0, 0, 0}, 0.06f, 0.16f);
    ball.Get<Body>()->useGravity = false;
    ball.Get<Body>()->SetVelocity({0, 0, 60});  // half a metre per substep
    StepSeconds(0.5);
    // Unhindered, the ball would be 30 m away by now. Staying short of the wall's middle plane at
    // z 1 covers both stopping and bouncing back.
    EXPECT_LT(ball.WorldPosition().z, 1);
}

TEST_F(PhysicsTest, TriggerReportsEachEntryOnceToBothSidesAndStopsNothing) {
    SceneObject& net = Box("Net", {0, 0, 0}, {1, 1, 1}, /*trigger=*/true);
    auto& netEars = net.Add<Recorder>();
    SceneObject& ball = Ball("Ball", {0, 2, 0});
    auto& ballEars = ball.Add<Recorder>();
    // A static collider inside the trigger and a kinematic body moved into it.
    Box("Post", {0.3f, 0, 0}, {0.1f, 0.1f, 0.1f});
    SceneObject& carried = Ball("Carried", {5, 0, 0});
    carried.Get<Body>()->isKinematic = true;
    Step(2);
    carried.localPosition = {-0.3f, 0, 0};
    StepSeconds(1.5);
    // The carried ball is put inside after two frames, while the falling one needs about 0.53 s to
    // reach the net, hence the order. The post overlaps the net from the start but is not
    // reported, as both are static.
    EXPECT_THAT(netEars.heard, ElementsAre("enter Carried", "enter Ball"));
    EXPECT_THAT(ballEars.heard, ElementsAre("enter Net"));
    EXPECT_LT(ball.WorldPosition().y, -2);  // fell straight through
}

TEST_F(PhysicsTest, ATriggerSwitchedOffWhenEnteredIsDeafUntilSwitchedOnAgain) {
    SceneObject& net = Box("Net", {0, 0, 0}, {2, 2, 2}, /*trigger=*/true);
    auto& ears = net.Add<Recorder>();
    auto* collider = net.Get<BoxCollider>();
    // Runs from within the entry notification: it switches off the very trigger that is reporting
    // and stops the ball that entered. The check on the first ball's velocity shows that a change
    // made here lasts.
    ears.atEnter = [&](Collider& other) {
        collider->SetEnabled(false);
        other.Object().Get<Body>()->SetVelocity(glm::vec3(0.0f));
    };
    // Two balls enter in the same substep: the second is not heard.
    for (auto* name : {"First", "Second"}) {
        SceneObject& ball = Ball(name, {name[0] == 'F' ? -0.5f : 0.5f, 1.15f, 0});
        ball.Get<Body>()->useGravity = false;
        ball.Get<Body>()->SetVelocity({0, -1, 0});
    }
    // Both balls start 0.05 m above the trigger's top and reach it together. The first is halted
    // there, while the second, unheard, keeps sinking to about y 0.15.
    StepSeconds(1.0);
    EXPECT_THAT(ears.heard, ElementsAre("enter First"));
    EXPECT_NEAR(engine.FindActiveObject("First")->Get<Body>()->Velocity().y, 0, 1e-5f);
    collider->SetEnabled(true);  // both balls are inside now
    Step();
    // Switching on reports a ball that is already inside as a new entry. The handler switches the
    // trigger off again at that first report, so the second ball stays unheard once more.
    EXPECT_THAT(ears.heard, ElementsAre("enter First", "enter First"));
}

TEST_F(PhysicsTest, RaycastFindsTheNearestSolidColliderAndTriggersOnlyWhenAsked) {
    Box("Far", {0, 0, 10}, {1, 1, 1});
    Box("Near", {0, 0, 5}, {1, 1, 1});
    Box("Trigger", {0, 0, 2}, {1, 1, 1}, /*trigger=*/true);
    RaycastHit hit;
    // The direction has length 3, yet the distance comes back as 4.5, the near box's front face at
    // 5 - 0.5. Distances are therefore in world units, not in multiples of the direction.
    ASSERT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 3}, 100, hit));
    EXPECT_EQ(hit.collider->Object().Name(), "Near");
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1, 1e-3f);
    ASSERT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, 100, hit, /*hitTriggers=*/true));
    EXPECT_EQ(hit.collider->Object().Name(), "Trigger");
    // The near box begins at 4.5, beyond the limit of 4. The trigger at 1.5 is in reach but was
    // not asked for. A direction of zero length and a length that is not a number also find
    // nothing.
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 1}, 4, hit));  // too short
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 0}, 100, hit));
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 1}, NAN, hit));
}

TEST_F(PhysicsTest, CollidersFollowTheirObjectsScaleCentreAndSwitches) {
    SceneObject& box = Box("Box", {0, 0, 5}, {1, 1, 1});
    box.localScale = {1, 1, 4};                      // now from z 3 to 7
    box.Get<BoxCollider>()->center = {0, 0, 0.25f};  // a quarter of the unscaled size: +1 m
    RaycastHit hit;
    // Scale and centre together put the box from z 4 to 8. No frame runs in this test, so each
    // raycast has to pick up the latest changes to the objects by itself.
    ASSERT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
    EXPECT_NEAR(hit.distance, 4, 1e-3f);
    box.Get<BoxCollider>()->SetEnabled(false);
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
    box.Get<BoxCollider>()->SetEnabled(true);
    // From here the box moves only through its parent: raising the parent by 10 takes the collider
    // out of the first ray's path and into that of the second.
    box.SetParent(&engine.CreateObject("Mover"));
    box.Parent()->localPosition = {0, 10, 0};
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
    EXPECT_TRUE(world.Raycast({0, 10, 0}, {0, 0, 1}, 100, hit));
}

TEST_F(PhysicsTest, AWorldGoneBeforeItsBodiesLeavesThemHarmless) {
    SceneObject& ball = Ball("Ball", {0, 5, 0});
    Step(3);
    world.Uninstall();
    EXPECT_EQ(PhysicsWorld::Of(engine), nullptr);
    const glm::vec3 where = ball.WorldPosition();
    Step(30);
    EXPECT_EQ(ball.WorldPosition(), where);
    // The body has no world to pass the impulse to, yet its velocity must still change, by 1 / 1 =
    // 1 m/s. Destroying the ball afterwards has to work without a world as well.
    ball.Get<Body>()->AddImpulse({1, 0, 0});  // kept on the body itself
    EXPECT_FLOAT_EQ(ball.Get<Body>()->Velocity().x, 1);
    engine.Destroy(ball);
    Step();
}

// Each name must lead to an index and back to the same name. Unknown names give -1, and indices
// outside the table are answered rather than treated as an error.
TEST(Layers, NamesAndIndicesAreOneTable) {
    for (const char* name : {"Default", "Ball", "Field", "GoalKeeper"}) {
        SCOPED_TRACE(name);
        const int index = Layers::Index(name);
        ASSERT_GE(index, 0);
        EXPECT_EQ(Layers::Name(index), name);
    }
    EXPECT_EQ(Layers::Index("Default"), Layers::kDefault);
    EXPECT_EQ(Layers::Index("ball"), -1);  // names are exact
    EXPECT_EQ(Layers::Name(-1), "");
    EXPECT_EQ(Layers::Name(99), "");

    SceneHarness scene;
    Engine& engine = scene.engine;
    // The object's own name matches a layer name on purpose: membership comes from SetLayer alone.
    SceneObject& o = engine.CreateObject("Ball");
    EXPECT_FALSE(Layers::Is(o, "Ball"));
    o.SetLayer(Layers::Index("Ball"));
    EXPECT_TRUE(Layers::Is(o, "Ball"));
    EXPECT_FALSE(Layers::Is(o, "Nowhere"));
}

TEST_F(PhysicsTest, BouncinessOfBothSurfacesMultipliesAndSetsTheRebound) {
    struct Case {
        float ball, floor;
    };
    for (Case c : {Case{0, 0.9f}, Case{0.9f, 0}, Case{0.5f, 1}, Case{0.88f, 0.88f}, Case{1, 1}}) {
        SCOPED_TRACE("ball " + std::to_string(c.ball) + " floor " + std::to_string(c.floor));
        SceneObject& floor = Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
        floor.Get<BoxCollider>()->bounciness = c.floor;
        constexpr float kRadius = 0.06f;
        SceneObject& ball = Ball("Ball", {0, 1 + kRadius, 0}, kRadius, 0.16f);
        ball.Get<SphereCollider>()->bounciness = c.ball;
        const float e = c.ball * c.floor;
        // The highest its bottom comes back up to after the first bounce.
        float lowest = 1e9f, peak = 0;
        // Set once the ball is more than 2 mm above its lowest point, so the fall itself and small
        // jitter at rest do not count. If it is never set, the peak stays 0, as expected for e =
        // 0.
        bool rising = false;
        // 150 frames are 2.5 s. Even at e = 1 the first peak comes after about 0.9 s, and later
        // bounces should go no higher, so the maximum belongs to the first.
        for (int frame = 0; frame < 150; ++frame) {
            Step();
            const float y = ball.WorldPosition().y - kRadius;
            rising = rising || y > lowest + 0.002f;
            lowest = std::min(lowest, y);
            if (rising) {
                peak = std::max(peak, y);
            }
        }
        EXPECT_NEAR(peak, e * e, 0.03f);
        engine.Destroy(ball);
        // The floor goes too, since the next case needs one with its own bounciness.
        engine.Destroy(floor);
        Step();
    }
}

}  // namespace
