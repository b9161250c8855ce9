/*
 * Runs the physics of a scene on a Bullet world and keeps it in line with the scene's Body and
 * Collider components. A tracked object has an Entry, whose Signature holds the settings its
 * Bullet object was built from. Advance cuts frame time into fixed substeps; a substep reconciles
 * the entries with the scene, steps Bullet, writes dynamic poses back and then reports new
 * touches. Raycasts and body calls reconcile first too, so a changed field counts at once. A
 * dynamic body's motion lives in Bullet while it is simulated and in the Body component otherwise;
 * Remove and Build hand it over.
 */
#include "platform/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/physics/Body.h"
#include "platform/physics/Collider.h"

namespace {

btVector3 ToBt(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}
glm::vec3 ToGlm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
btQuaternion ToBt(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}
// glm's constructor takes w first, Bullet's takes it last, so the order differs between the two
// conversions.
glm::quat ToGlm(const btQuaternion& q) {
    return {q.w(), q.x(), q.y(), q.z()};
}

// Bullet scales a velocity by (1 - damping)^dt, so damping 1 - e^-drag gives the decay e^(-drag *
// dt). Drag 1 becomes about 0.632 and leaves about 0.368 of the speed after one second. Zero,
// negative and NaN drag mean no damping.
float Damping(float drag) {
    if (!(drag > 0)) {
        return 0;
    }
    return std::clamp(1.0f - std::exp(-drag), 0.0f, 1.0f);
}

// Below this distance two solid shapes count as touching: Bullet keeps contact points a little
// before the surfaces meet, and a resting ball hovers within its margin.
constexpr float kTouchDistance = 0.01f;
// Lower bound for box extents and sphere radii, so that an object scaled flat still gets a shape
// with some volume.
constexpr float kMinExtent = 1e-4f;

// Broadphase groups: kinematic bodies and static colliders never pair with each other, triggers
// pair with everything that moves.
constexpr int kDynamicGroup = btBroadphaseProxy::DefaultFilter;
constexpr int kStaticGroup = btBroadphaseProxy::StaticFilter;
constexpr int kKinematicGroup = btBroadphaseProxy::KinematicFilter;
constexpr int kTriggerGroup = btBroadphaseProxy::SensorTrigger;
constexpr int kAll = btBroadphaseProxy::AllFilter;

// None means that nothing is built and the entry is dropped. Trigger stands only for a trigger
// collider without an active body; with a body the kind stays Kinematic or Dynamic and
// Signature::trigger carries the flag.
enum class Kind { None, Static, Trigger, Kinematic, Dynamic };
enum class ShapeKind { Empty, Box, Sphere };

// Everything a built Bullet object depends on; a change rebuilds it.
struct Signature {
    Kind kind = Kind::None;
    bool trigger = false;
    ShapeKind shape = ShapeKind::Empty;
    // World-scaled: the full extents of a box, or the radius of a sphere repeated in all three
    // components.
    glm::vec3 dims{0.0f};
    glm::vec3 center{0.0f};
    float mass = 0;
    float drag = 0;
    float angularDrag = 0;
    bool gravity = true;
    float bounciness = 0;
    float friction = 0.5f;
    float rollingFriction = 0;
    bool operator==(const Signature&) const = default;
};

// q and -q are the same rotation, hence the absolute dot product. For a small angle a, 1 - |dot|
// is about a*a/8, so the limit 1e-7 lies near 0.0009 radians. Since the last pose is not updated
// below the limits, slow drift adds up until it counts as a move.
bool Moved(const glm::vec3& p, const glm::quat& q, const glm::vec3& lastP, const glm::quat& lastQ) {
    return glm::length(p - lastP) > 1e-6f || 1.0f - std::abs(glm::dot(q, lastQ)) > 1e-7f;
}

}  // namespace

// The world is declared after the dispatcher, broadphase and solver it points to, so it is
// destroyed before them.
struct PhysicsWorld::Impl {
    // Bullet objects keep the address of their Entry as user pointer, so entries are held by
    // unique_ptr and must not be moved. The member order matters as well: built goes first on
    // destruction, then the shape it uses, then the child shape inside that.
    struct Entry {
        std::uint64_t id = 0;
        // Used only to look up byObject, never dereferenced: the object may already be gone.
        const SceneObject* key = nullptr;
        std::weak_ptr<SceneObject> object;
        std::weak_ptr<Component> body;
        std::weak_ptr<Component> collider;
        Signature sig;
        std::unique_ptr<btCollisionShape> childShape;
        std::unique_ptr<btCollisionShape> shape;
        std::unique_ptr<btCollisionObject> built;
        // The pose on which scene and Bullet last agreed. A difference from it means that the
        // scene moved the object.
        glm::vec3 lastPosition{0.0f};
        glm::quat lastRotation{1.0f, 0.0f, 0.0f, 0.0f};
        // The body's velocity as the current substep began: how fast it came into a contact.
        btVector3 velocityBefore{0, 0, 0};

        btRigidBody* Rigid() const { return btRigidBody::upcast(built.get()); }
    };

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    // In the order objects were first tracked, so that steps and notifications are repeatable.
    std::vector<std::unique_ptr<Entry>> entries;
    std::unordered_map<const SceneObject*, Entry*> byObject;
    // Id pairs, smaller id first, that were touching at the end of the last substep. Ids are not
    // reused, so a later entry cannot inherit an old touch.
    std::set<std::pair<std::uint64_t, std::uint64_t>> touching;
    std::uint64_t nextId = 1;
    std::uint64_t substeps = 0;
    // Seconds received by Advance and not yet simulated.
    double carry = 0;

    Impl() {
        world.setGravity(btVector3(0, -9.81f, 0));
        // Push shapes apart without adding speed, however shallow the overlap: Bullet otherwise
        // turns shallow overlaps into velocity, and a bouncing ball climbs higher than it fell.
        world.getSolverInfo().m_splitImpulse = 1;
        world.getSolverInfo().m_splitImpulsePenetrationThreshold = 0;
    }
    // Takes the objects out while the world still exists, and hands the motion of dynamic bodies
    // back to their components.
    ~Impl() {
        for (auto& e : entries) {
            Remove(*e);
        }
    }

    // Calling it again for a tracked object returns the same entry. Nothing is built here; that
    // happens at the next reconciliation.
    Entry& Track(SceneObject& object) {
        auto it = byObject.find(&object);
        if (it != byObject.end()) {
            if (it->second->object.lock().get() == &object) {
                return *it->second;
            }
            Drop(*it->second);  // an earlier object at the same address
        }
        auto e = std::make_unique<Entry>();
        e->id = nextId++;
        e->key = &object;
        e->object = object.weak_from_this();
        Entry& ref = *e;
        entries.push_back(std::move(e));
        byObject[&object] = &ref;
        return ref;
    }

    // The order is fixed: read the velocities, take the object out of the world, then free it
    // before its shapes. Harmless on an entry that has nothing built.
    void Remove(Entry& e) {
        if (!e.built) {
            return;
        }
        if (auto* rb = e.Rigid()) {
            if (e.sig.kind == Kind::Dynamic) {
                // The body keeps its motion while it is out of the world.
                if (auto c = e.body.lock(); c && !c->IsDestroyed()) {
                    auto& body = static_cast<Body&>(*c);
                    body.velocity = ToGlm(rb->getLinearVelocity());
                    body.angularVelocity = ToGlm(rb->getAngularVelocity());
                }
            }
            world.removeRigidBody(rb);
        } else {
            world.removeCollisionObject(e.built.get());
        }
        e.built.reset();
        e.shape.reset();
        e.childShape.reset();
        e.sig = Signature{};
    }

    // Destroys the entry itself, so neither e nor a pointer to it may be used afterwards. That is
    // why the id is copied before the lambda uses it.
    void Drop(Entry& e) {
        Remove(e);
        const std::uint64_t id = e.id;
        std::erase_if(touching, [id](const auto& p) { return p.first == id || p.second == id; });
        if (auto it = byObject.find(e.key); it != byObject.end() && it->second == &e) {
            byObject.erase(it);
        }
        std::erase_if(entries, [&e](const std::unique_ptr<Entry>& x) { return x.get() == &e; });
    }

    static Collider* FirstCollider(const SceneObject& object) {
        for (auto* c : object.GetAll<Collider>()) {
            if (c->IsActiveAndEnabled()) {
                return c;
            }
        }
        return nullptr;
    }

    static Body* ActiveBody(const SceneObject& object) {
        auto* b = object.Get<Body>();
        return b && b->IsActiveAndEnabled() ? b : nullptr;
    }

    // Boils the components down to plain, cleaned values, so that comparing two signatures tells
    // whether a rebuild is needed. An active body decides the kind before the collider does. A box
    // of size (1.6, 1, 0.4) on an object of scale 2 gets dims (3.2, 2, 0.8).
    static Signature Describe(const SceneObject& object, const Body* body, const Collider* col) {
        Signature s;
        s.kind = body ? (body->isKinematic ? Kind::Kinematic : Kind::Dynamic)
                      : (col ? (col->isTrigger ? Kind::Trigger : Kind::Static) : Kind::None);
        if (s.kind == Kind::None) {
            return s;
        }
        const glm::vec3 scale = glm::abs(object.WorldScale());
        if (col) {
            s.trigger = col->isTrigger;
            s.bounciness =
                std::isfinite(col->bounciness) ? std::clamp(col->bounciness, 0.0f, 1.0f) : 0.0f;
            s.friction = std::isfinite(col->friction) ? std::max(col->friction, 0.0f) : 0.5f;
            s.rollingFriction =
                std::isfinite(col->rollingFriction) ? std::max(col->rollingFriction, 0.0f) : 0.0f;
            s.center = col->center * scale;
            if (auto* box = dynamic_cast<const BoxCollider*>(col)) {
                s.shape = ShapeKind::Box;
                s.dims = glm::max(glm::abs(box->size) * scale, glm::vec3(kMinExtent));
            } else if (auto* sphere = dynamic_cast<const SphereCollider*>(col)) {
                s.shape = ShapeKind::Sphere;
                // A sphere cannot be stretched, so the largest axis of the scale counts: radius
                // 0.5 under scale (1, 2, 1) becomes 1.
                const float r = std::abs(sphere->radius) * std::max({scale.x, scale.y, scale.z});
                s.dims = glm::vec3(std::max(r, kMinExtent));
            }
        }
        if (body && s.kind == Kind::Dynamic) {
            // Bullet takes a mass of zero for an immovable body, so a dynamic one is kept at
            // kMinMass or more.
            s.mass = std::isfinite(body->mass) ? std::max(body->mass, kMinMass) : 1.0f;
            s.drag = body->drag;
            s.angularDrag = body->angularDrag;
            s.gravity = body->useGravity;
        }
        return s;
    }

    static void SetSurface(btCollisionObject& object, const Signature& s) {
        object.setRestitution(s.bounciness);
        object.setFriction(s.friction);
        object.setRollingFriction(s.rollingFriction);
    }

    // Expects an entry with nothing built (Reconcile calls Remove first), and a non-null body for
    // the kinematic and dynamic kinds.
    void Build(Entry& e, const Signature& s, Body* body, Collider* col, const glm::vec3& position,
               const glm::quat& rotation) {
        std::unique_ptr<btCollisionShape> base;
        if (s.shape == ShapeKind::Box) {
            const glm::vec3 half = s.dims * 0.5f;
            // The margin is at most a quarter of the smallest half extent: a box 0.1 thick has
            // half extent 0.05 and gets 0.0125 instead of 0.04.
            auto box = std::make_unique<btBoxShape>(ToBt(half));
            // The default margin would eat a thin box (a field, a wall).
            box->setMargin(std::min(0.04f, 0.25f * std::min({half.x, half.y, half.z})));
            base = std::move(box);
        } else if (s.shape == ShapeKind::Sphere) {
            base = std::make_unique<btSphereShape>(s.dims.x);
        } else {
            base = std::make_unique<btEmptyShape>();
        }
        // Bullet's box and sphere are centred on the object's origin, so an offset needs a
        // compound around them. The centre of mass stays at the object's origin.
        if (s.shape != ShapeKind::Empty && glm::length(s.center) > 0) {
            auto compound = std::make_unique<btCompoundShape>();
            compound->addChildShape(btTransform(btQuaternion::getIdentity(), ToBt(s.center)),
                                    base.get());
            // The compound stores only a raw pointer to its child, so the entry has to own the
            // child for as long as the compound lives.
            e.childShape = std::move(base);
            e.shape = std::move(compound);
        } else {
            e.shape = std::move(base);
        }

        const btTransform transform(ToBt(rotation), ToBt(position));
        e.body = body ? body->weak_from_this() : std::weak_ptr<Component>();
        e.collider = col ? col->weak_from_this() : std::weak_ptr<Component>();
        e.sig = s;
        e.lastPosition = position;
        e.lastRotation = rotation;

        if (s.kind == Kind::Dynamic || s.kind == Kind::Kinematic) {
            const float mass = s.kind == Kind::Dynamic ? s.mass : 0.0f;
            btVector3 inertia(0, 0, 0);
            // An empty shape has no inertia to compute. The zero vector left here makes Bullet
            // ignore torques on such a body.
            if (mass > 0 && s.shape != ShapeKind::Empty) {
                e.shape->calculateLocalInertia(mass, inertia);
            }
            btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, e.shape.get(), inertia);
            info.m_startWorldTransform = transform;
            auto rb = std::make_unique<btRigidBody>(info);
            int flags = rb->getCollisionFlags();
            if (s.trigger) {
                flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
            }
            if (s.kind == Kind::Kinematic) {
                flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
                // Bullet works out a kinematic body's velocity from its change of pose, and only
                // while it is awake, so it must never fall asleep.
                rb->setActivationState(DISABLE_DEACTIVATION);
                // Whatever motion the body had is forgotten, so it starts from rest when it is
                // switched back to dynamic.
                body->velocity = glm::vec3(0.0f);
                body->angularVelocity = glm::vec3(0.0f);
            } else {
                rb->setDamping(Damping(s.drag), Damping(s.angularDrag));
                // Has to be set before addRigidBody, which otherwise gives the body the world's
                // gravity.
                if (!s.gravity) {
                    rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
                    rb->setGravity(btVector3(0, 0, 0));
                }
                // Resumes the motion that Remove saved, or that was set while the body was out of
                // the world.
                rb->setLinearVelocity(ToBt(body->velocity));
                rb->setAngularVelocity(ToBt(body->angularVelocity));
                // For a radius of 0.1, continuous detection starts when the ball moves more than
                // 0.05 in one substep, and it sweeps a sphere of radius 0.09.
                if (s.shape == ShapeKind::Sphere) {
                    // A fast ball must not pass through a thin field between two substeps.
                    rb->setCcdMotionThreshold(s.dims.x * 0.5f);
                    rb->setCcdSweptSphereRadius(s.dims.x * 0.9f);
                }
            }
            rb->setCollisionFlags(flags);
            SetSurface(*rb, s);
            // The way back from a Bullet object to its entry, used by Notify and Raycast.
            rb->setUserPointer(&e);
            if (s.kind == Kind::Kinematic) {
                // Bullet pairs two objects only if each one's mask contains the other's group.
                // kAll has every bit set, so the exclusive or clears the named groups; kinematic
                // bodies still pair with dynamic ones and with triggers.
                world.addRigidBody(rb.get(), kKinematicGroup,
                                   kAll ^ (kStaticGroup | kKinematicGroup));
            } else {
                world.addRigidBody(rb.get(), kDynamicGroup, kAll);
            }
            e.built = std::move(rb);
        } else {
            auto co = std::make_unique<btCollisionObject>();
            co->setCollisionShape(e.shape.get());
            co->setWorldTransform(transform);
            co->setInterpolationWorldTransform(transform);
            int flags = btCollisionObject::CF_STATIC_OBJECT;
            if (s.trigger) {
                flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
            }
            co->setCollisionFlags(flags);
            SetSurface(*co, s);
            co->setUserPointer(&e);
            if (s.trigger) {
                world.addCollisionObject(co.get(), kTriggerGroup,
                                         kAll ^ (kStaticGroup | kTriggerGroup));
            } else {
                world.addCollisionObject(co.get(), kStaticGroup,
                                         kAll ^ (kStaticGroup | kKinematicGroup | kTriggerGroup));
            }
            e.built = std::move(co);
        }
    }

    // Brings one entry in line with its object; false when the entry is gone.
    bool Reconcile(Entry& e) {
        auto object = e.object.lock();
        if (!object || object->IsDestroyed()) {
            Drop(e);
            return false;
        }
        Body* body = ActiveBody(*object);
        Collider* col = FirstCollider(*object);
        const Signature s = Describe(*object, body, col);
        if (s.kind == Kind::None) {
            Drop(e);
            return false;
        }
        const glm::vec3 position = object->WorldPosition();
        const glm::quat rotation = glm::normalize(object->WorldRotation());
        // Equal settings are not enough: if another component has taken over, a rebuild is needed
        // so that velocities are saved to the right Body and hits name the right Collider.
        const bool sameOwners = e.body.lock().get() == body && e.collider.lock().get() == col;
        if (!e.built || !(s == e.sig) || !sameOwners) {
            // A dynamic body's velocity passes through its Body component here, so changing, say,
            // its mass in flight does not stop it.
            Remove(e);
            Build(e, s, body, col, position, rotation);
            return true;
        }
        if (!Moved(position, rotation, e.lastPosition, e.lastRotation)) {
            return true;
        }
        // Moved by the scene: kinematic bodies and colliders follow, a dynamic body teleports.
        const btTransform transform(ToBt(rotation), ToBt(position));
        e.built->setWorldTransform(transform);
        // A kinematic body keeps its old interpolation transform, because Bullet derives its
        // velocity from the difference to the new pose and pushes others with it. For the other
        // kinds both are set, so the jump is not taken for motion.
        if (s.kind != Kind::Kinematic) {
            e.built->setInterpolationWorldTransform(transform);
        }
        // A sleeping body moved into the air would otherwise hang there.
        if (s.kind == Kind::Dynamic) {
            e.built->activate(true);
        }
        e.lastPosition = position;
        e.lastRotation = rotation;
        return true;
    }

    void SyncAll() {
        // Reconcile may drop entries; walk a snapshot of the ids in order.
        std::vector<Entry*> snapshot;
        snapshot.reserve(entries.size());
        for (auto& e : entries) {
            snapshot.push_back(e.get());
        }
        // Reconcile drops at most the entry it is given, so the later pointers in the snapshot
        // stay valid.
        for (Entry* e : snapshot) {
            Reconcile(*e);
        }
    }

    // The entry that simulates this very body, or null. It reconciles first, so a body whose
    // isKinematic was just cleared is already dynamic for the caller. Do not keep the pointer: a
    // later reconciliation may drop the entry.
    Entry* LiveBody(const Body& body) {
        if (!body.HasObject() || body.IsDestroyed()) {
            return nullptr;
        }
        auto it = byObject.find(&body.Object());
        if (it == byObject.end() || !Reconcile(*it->second)) {
            return nullptr;
        }
        Entry* e = it->second;
        return e->Rigid() && e->body.lock().get() == &body ? e : nullptr;
    }

    void WriteBack() {
        for (auto& e : entries) {
            if (e->sig.kind != Kind::Dynamic || !e->built) {
                continue;
            }
            auto object = e->object.lock();
            if (!object || object->IsDestroyed()) {
                continue;
            }
            const btTransform& t = e->built->getWorldTransform();
            object->SetWorldPosition(ToGlm(t.getOrigin()));
            object->SetWorldRotation(glm::normalize(ToGlm(t.getRotation())));
            // Read back from the object rather than taken from Bullet: the conversion through the
            // scene's transforms may round, and the next Reconcile would take that difference for
            // a move by the scene.
            e->lastPosition = object->WorldPosition();
            e->lastRotation = glm::normalize(object->WorldRotation());
        }
    }

    // A notification waiting to be delivered. The pointers are weak because an earlier receiver
    // may destroy any of these components.
    struct Call {
        std::weak_ptr<Component> receiver;
        std::weak_ptr<Component> own;    // the receiver object's collider
        std::weak_ptr<Component> other;  // the other object's collider
        bool trigger = false;
        float speed = 0;  // closing speed along the contact normal
    };

    // Queues one call for each receiver on self's object; Notify runs it once in each direction.
    static void CollectCalls(const Entry& self, const Entry& other, bool trigger, float speed,
                             std::vector<Call>& calls) {
        auto object = self.object.lock();
        if (!object || self.collider.expired() || other.collider.expired()) {
            return;
        }
        for (auto& c : object->Components()) {
            if (dynamic_cast<CollisionReceiver*>(c.get())) {
                calls.push_back({c, self.collider, other.collider, trigger, speed});
            }
        }
    }

    // Works in two passes: first it compares the contacts with the previous substep and queues
    // calls for new pairs, then it delivers them. No entry or manifold is used in the second pass,
    // since receivers may change the world. A pair touching in substeps 5 to 9 and again from 12
    // is reported at 5 and at 12.
    void Notify() {
        std::set<std::pair<std::uint64_t, std::uint64_t>> now;
        std::vector<Call> calls;
        const int manifolds = dispatcher.getNumManifolds();
        for (int i = 0; i < manifolds; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            auto* a = static_cast<Entry*>(m->getBody0()->getUserPointer());
            auto* b = static_cast<Entry*>(m->getBody1()->getUserPointer());
            // Two triggers do not report each other.
            if (!a || !b || (a->sig.trigger && b->sig.trigger)) {
                continue;
            }
            const bool trigger = a->sig.trigger || b->sig.trigger;
            // A trigger counts exact overlaps only; its contact points are never acted on.
            const float threshold = trigger ? 0.0f : kTouchDistance;
            int touchingPoint = -1;
            for (int j = 0; j < m->getNumContacts() && touchingPoint < 0; ++j) {
                if (m->getContactPoint(j).getDistance() <= threshold) {
                    touchingPoint = j;
                }
            }
            if (touchingPoint < 0) {
                continue;
            }
            const auto key = std::minmax(a->id, b->id);
            // A pair can own several manifolds; the insert lets only the first one with a touching
            // point queue calls.
            if (now.insert(key).second && !touching.count(key)) {
                // The normal points from b towards a: a closes on b against it.
                const btVector3& normal = m->getContactPoint(touchingPoint).m_normalWorldOnB;
                // Uses the velocities from before the step, as the solver has already changed the
                // present ones. A ball falling at (0, -3, 0) on a floor at rest with normal (0, 1,
                // 0) closes at 3; a pair moving apart gives 0.
                const float speed =
                    std::max(0.0f, -(a->velocityBefore - b->velocityBefore).dot(normal));
                CollectCalls(*a, *b, trigger, speed, calls);
                CollectCalls(*b, *a, trigger, speed, calls);
            }
        }
        // Stored before the calls, so that pairs erased by a Drop during a callback stay erased.
        touching = std::move(now);
        // Receivers may switch colliders off or move bodies; each call checks what still holds.
        for (auto& call : calls) {
            auto receiver = call.receiver.lock();
            auto own = call.own.lock();
            auto other = call.other.lock();
            if (!receiver || !own || !other || receiver->IsDestroyed() ||
                !receiver->IsActiveAndEnabled() || !own->IsActiveAndEnabled() ||
                !other->IsActiveAndEnabled()) {
                continue;
            }
            // CollisionReceiver is not a base of Component, so only a dynamic cast gets from one
            // to the other.
            auto* target = dynamic_cast<CollisionReceiver*>(receiver.get());
            auto& otherCollider = static_cast<Collider&>(*other);
            if (call.trigger) {
                target->OnTriggerEnter(otherCollider);
            } else {
                target->OnContact(otherCollider, call.speed);
            }
        }
    }

    // The order matters: velocities are noted after the sync and before the step changes them, and
    // poses are written back before Notify, so receivers see the objects where the step left them.
    void Substep() {
        SyncAll();
        if (world.getNumCollisionObjects() == 0) {
            // Nothing to move or to touch (a scene without physics): Bullet's step would only
            // walk its empty lists, every frame.
            ++substeps;
            touching.clear();
            return;
        }
        for (auto& e : entries) {
            const btRigidBody* rb = e->Rigid();
            e->velocityBefore = rb ? rb->getLinearVelocity() : btVector3(0, 0, 0);
        }
        // With zero as the maximum of substeps Bullet advances by exactly the given time, without
        // its own accumulator or interpolation; Advance does the accumulating.
        world.stepSimulation(static_cast<btScalar>(kSubstep), 0);
        ++substeps;
        WriteBack();
        Notify();
    }
};

PhysicsWorld::PhysicsWorld() : impl(std::make_unique<Impl>()) {}

// The frame hook captures this object, so it must be gone before impl is destroyed.
PhysicsWorld::~PhysicsWorld() {
    Uninstall();
}

// Leaves any earlier engine first, so one world is advanced by one engine at a time.
void PhysicsWorld::Install(Engine& target) {
    Uninstall();
    engine = &target;
    engine->Provide<PhysicsWorld>(this);
    hook = engine->AddFrameStartHook([this] { Advance(engine->Time().scaledDelta); });
}

void PhysicsWorld::Uninstall() {
    if (!engine) {
        return;
    }
    hook.Reset();
    // Withdraws the registration only if it is still this world; another one may have been
    // provided since.
    if (engine->Get<PhysicsWorld>() == this) {
        engine->Provide<PhysicsWorld>(nullptr);
    }
    engine = nullptr;
}

glm::vec3 PhysicsWorld::Gravity() const {
    return ToGlm(impl->world.getGravity());
}

void PhysicsWorld::SetGravity(const glm::vec3& gravity) {
    impl->world.setGravity(ToBt(gravity));
    // Bullet's own setGravity passes over sleeping bodies, so each dynamic body that uses gravity
    // is given the value here.
    for (auto& e : impl->entries) {
        if (auto* rb = e->Rigid(); rb && e->sig.kind == Kind::Dynamic && e->sig.gravity) {
            rb->setGravity(ToBt(gravity));
        }
    }
}

// Simulates whole substeps and carries the rest over. If kSubstep were 0.02, a frame of 0.05 would
// run two substeps and leave 0.01 for the next. Zero, negative, NaN and infinite times are
// ignored.
void PhysicsWorld::Advance(double seconds) {
    if (!(seconds > 0) || !std::isfinite(seconds)) {
        return;
    }
    impl->carry += seconds;
    int steps = 0;
    constexpr double kSlack = 1e-9;  // frame times that are whole substeps in decimal
    while (impl->carry + kSlack >= kSubstep && steps < kMaxSubstepsPerFrame) {
        impl->Substep();
        impl->carry -= kSubstep;
        ++steps;
    }
    // The substep limit was reached with time to spare. The backlog is thrown away, so after a
    // long frame the simulation falls behind instead of slowing the next frames too.
    if (impl->carry >= kSubstep) {
        impl->carry = 0;
    }
    // The slack may let a substep start slightly early and leave a tiny negative carry.
    impl->carry = std::max(impl->carry, 0.0);
}

void PhysicsWorld::Sync() {
    impl->SyncAll();
}

// The direction may have any length but zero, and maxDistance must be finite because Bullet needs
// an end point. On false, hit is left untouched. Scene changes are synced first, so no substep is
// needed for them to count.
bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                           RaycastHit& hit, bool hitTriggers,
                           const std::function<bool(const Collider&)>& accept) {
    const float length = glm::length(direction);
    if (!(length > 0) || !(maxDistance > 0) || !std::isfinite(maxDistance)) {
        return false;
    }
    // Here, where the entries behind Bullet's objects are within reach.
    struct ClosestHit : btCollisionWorld::ClosestRayResultCallback {
        ClosestHit(const btVector3& from, const btVector3& to, bool theTriggers,
                   const std::function<bool(const Collider&)>& theAccept)
            : ClosestRayResultCallback(from, to), triggers(theTriggers), accept(theAccept) {}
        // Bullet asks this for candidates whose bounds the ray meets, before the exact shape test.
        // So accept may be called for colliders that are not hit, and a refused one does not hide
        // what lies behind it.
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            // Only our own objects, triggers only when asked for, and what the caller accepts.
            auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (!object || !object->getUserPointer() ||
                (!triggers &&
                 (object->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE))) {
                return false;
            }
            if (!accept) {
                return true;
            }
            auto* entry = static_cast<const Impl::Entry*>(object->getUserPointer());
            auto collider = entry->collider.lock();
            return collider && accept(static_cast<const Collider&>(*collider));
        }
        bool triggers;
        // Only a reference, which is enough because the callback does not outlive this Raycast
        // call.
        const std::function<bool(const Collider&)>& accept;
    };
    impl->SyncAll();
    const glm::vec3 to = origin + direction / length * maxDistance;
    ClosestHit callback(ToBt(origin), ToBt(to), hitTriggers, accept);
    impl->world.rayTest(ToBt(origin), ToBt(to), callback);
    if (!callback.hasHit() || !callback.m_collisionObject) {
        return false;
    }
    auto* entry = static_cast<Impl::Entry*>(callback.m_collisionObject->getUserPointer());
    auto collider = entry ? entry->collider.lock() : nullptr;
    if (!collider) {
        return false;
    }
    hit.collider = static_cast<Collider*>(collider.get());
    hit.point = ToGlm(callback.m_hitPointWorld);
    hit.normal = ToGlm(callback.m_hitNormalWorld);
    // The fraction runs along the whole ray: 0.25 with a maxDistance of 100 is a hit at 25.
    hit.distance = callback.m_closestHitFraction * maxDistance;
    return true;
}

// Counts static colliders and triggers as well as bodies.
std::size_t PhysicsWorld::SimulatedObjectCount() const {
    return static_cast<std::size_t>(impl->world.getNumCollisionObjects());
}

std::uint64_t PhysicsWorld::SubstepCount() const {
    return impl->substeps;
}

void PhysicsWorld::Track(SceneObject& object) {
    impl->Track(object);
}

// Bullet's value for a simulated dynamic body, zero for a kinematic one, and otherwise the value
// stored in the component.
glm::vec3 PhysicsWorld::BodyVelocity(const Body& body, bool angular) {
    if (auto* e = impl->LiveBody(body)) {
        auto* rb = e->Rigid();
        if (e->sig.kind == Kind::Kinematic) {
            return glm::vec3(0.0f);
        }
        return ToGlm(angular ? rb->getAngularVelocity() : rb->getLinearVelocity());
    }
    if (body.isKinematic) {
        return glm::vec3(0.0f);
    }
    return angular ? body.angularVelocity : body.velocity;
}

// For a body outside the world the value is stored in the component, and Build applies it when the
// body joins.
void PhysicsWorld::SetBodyVelocity(Body& body, const glm::vec3& velocity, bool angular) {
    if (body.isKinematic) {
        return;
    }
    if (auto* e = impl->LiveBody(body); e && e->sig.kind == Kind::Dynamic) {
        auto* rb = e->Rigid();
        if (angular) {
            rb->setAngularVelocity(ToBt(velocity));
        } else {
            rb->setLinearVelocity(ToBt(velocity));
        }
        // A sleeping body is not moved by the step, so it has to be woken for the new velocity to
        // show.
        rb->activate(true);
        return;
    }
    (angular ? body.angularVelocity : body.velocity) = velocity;
}

void PhysicsWorld::AddBodyImpulse(Body& body, const glm::vec3& impulse) {
    if (body.isKinematic || !std::isfinite(impulse.x) || !std::isfinite(impulse.y) ||
        !std::isfinite(impulse.z)) {
        return;
    }
    if (auto* e = impl->LiveBody(body); e && e->sig.kind == Kind::Dynamic) {
        auto* rb = e->Rigid();
        rb->applyCentralImpulse(ToBt(impulse));
        rb->activate(true);
        return;
    }
    // Outside the world the impulse becomes velocity directly: 2 newton seconds on 0.16 kg add
    // 12.5 m/s. The mass has the same lower bound as in Describe.
    body.velocity += impulse / std::max(body.mass, kMinMass);
}

bool PhysicsWorld::IsSimulated(const Body& body) {
    return impl->LiveBody(body) != nullptr;
}
