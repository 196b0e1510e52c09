// Records, shapes, stepping and contact delivery of the 2D world.
#include "platform/physics2d/detail/World2D.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Instance.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/physics2d/BoxCollider2D.h"
#include "platform/physics2d/CircleCollider2D.h"
#include "platform/physics2d/Collision2D.h"

namespace platform::detail {
namespace {
// The running application's world: a second run never meets the first one's.
const Instance<World2D> running;

// Keeps one Box2D body, with its record, for each game object that has enabled 2D colliders or an
// enabled Rigidbody2D. Components enter and leave through the enabled, disabled and changed calls,
// which build and destroy records and fixtures and keep the pointers on both sides in agreement. A
// step first pulls moved transforms into Box2D, then simulates while BeginContact() collects new
// pairs in began_, then writes poses back and last tells listeners and components. Since those
// handlers may change the world, taking a collider out also removes its pairs from began_.
constexpr int velocityIterations = 8;
constexpr int positionIterations = 3;

b2Vec2 toB2(const Vector2& v) {
    return {v.x, v.y};
}
Vector2 toVec(const b2Vec2& v) {
    return {v.x, v.y};
}

// The turn of a transform about z: where its x axis points in the x-y plane.
float angleOf(const Transform& t) {
    const Vector3 x = t.rotation() * Vector3(1, 0, 0);
    return std::atan2(x.y, x.x);
}

// Signs are dropped because half sizes and radii must not be negative: a scale of (-2, 1) counts
// as (2, 1).
Vector2 planeScale(const Transform& t) {
    const Vector3 s = t.lossyScale();
    return {std::fabs(s.x), std::fabs(s.y)};
}

Collider2D* colliderOf(b2Fixture* f) {
    return reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
}

template <class F>
void forEveryComponent(GameObject& o, F&& f) {
    // Index loop: a handler may add components.
    for (size_t i = 0; i < o.components().size(); ++i) f(*o.components()[i]);
}
}  // namespace

World2D* currentWorld2D() {
    return running.get();
}

World2D::World2D() : world_(std::make_unique<b2World>(b2Vec2(0, PhysicsWorld2D::defaultGravityY))) {
    world_->SetContactListener(this);
    running.publish(*this);
}

// Components may outlive the world, so their pointers into it are cleared first; a later disable
// or destructor then finds record_ null and returns.
World2D::~World2D() {
    for (auto& r : records_) {
        if (r->body) r->body->record_ = nullptr;
        for (Collider2D* c : r->colliders) {
            c->record_ = nullptr;
            c->fixture_ = nullptr;
        }
    }
    world_->SetContactListener(nullptr);
    world_.reset();
    running.withdraw(*this);
}

Body2DRecord* World2D::recordOf(const GameObject& o) const {
    for (const auto& r : records_)
        if (r->gameObject == &o) return r.get();
    return nullptr;
}

Body2DRecord& World2D::makeRecord(GameObject& o, Rigidbody2D* body) {
    // Held on the heap: colliders, the rigidbody and Box2D's user data keep this address, which
    // must not move when records_ grows.
    auto r = std::make_unique<Body2DRecord>();
    r->gameObject = &o;
    r->body = body;
    r->seenPose = Vector2(o.transform().position());
    r->seenAngle = angleOf(o.transform());
    r->scale = planeScale(o.transform());
    b2BodyDef def;
    def.type = !body ? b2_staticBody : body->isKinematic_ ? b2_kinematicBody : b2_dynamicBody;
    def.position = toB2(r->seenPose);
    def.angle = r->seenAngle;
    if (body) {
        def.linearVelocity = toB2(body->velocity_);
        def.angularVelocity = body->angularVelocity_;
        def.gravityScale = body->gravityScale_;
    }
    def.userData.pointer = reinterpret_cast<uintptr_t>(r.get());
    r->b2 = world_->CreateBody(&def);
    r->written = def.position;
    r->writtenAngle = def.angle;
    if (body) body->record_ = r.get();
    records_.push_back(std::move(r));
    return *records_.back();
}

// Velocities have to be read before DestroyBody() frees the Box2D body. The record itself is
// erased last, so r must not be used after this returns.
void World2D::destroyRecord(Body2DRecord& r) {
    for (Collider2D* c : r.colliders) {
        c->record_ = nullptr;
        c->fixture_ = nullptr;
    }
    if (r.body) {
        // Outside the world the body keeps the motion it had, for when it comes back.
        r.body->velocity_ = toVec(r.b2->GetLinearVelocity());
        r.body->angularVelocity_ = r.b2->GetAngularVelocity();
        r.body->record_ = nullptr;
    }
    world_->DestroyBody(r.b2);
    // Contacts of this step that name its colliders are dropped with it.
    began_.erase(std::remove_if(
                     began_.begin(), began_.end(),
                     [&](const ContactReport2D& e) {
                         return std::find(r.colliders.begin(), r.colliders.end(), e.a) != r.colliders.end() ||
                                std::find(r.colliders.begin(), r.colliders.end(), e.b) != r.colliders.end();
                     }),
                 began_.end());
    records_.erase(
        std::find_if(records_.begin(), records_.end(), [&](const auto& p) { return p.get() == &r; }));
}

void World2D::attach(Body2DRecord& r, Collider2D& c) {
    const Vector2 s = r.scale;
    const Vector2 offset = c.offset() * s;
    // Both shapes are declared out here because def.shape points at one of them until
    // CreateFixture(), where Box2D clones it.
    b2CircleShape circle;
    b2PolygonShape box;
    b2FixtureDef def;
    if (c.shape() == Collider2DShape::Circle) {
        // A radius of 0.5 under scale (2, 3) becomes 0.5 * 3 = 1.5, as Box2D has no ellipse.
        circle.m_radius = static_cast<CircleCollider2D&>(c).radius() * std::max(s.x, s.y);
        circle.m_p = toB2(offset);
        def.shape = &circle;
    } else {
        const Vector2 half = static_cast<BoxCollider2D&>(c).size() * s * 0.5f;
        // Size (1, 1) under scale (2, 3) gives half sizes (1, 1.5), which is what SetAsBox()
        // takes. The lower limit keeps a side scaled to zero from making a polygon without area.
        box.SetAsBox(std::max(half.x, b2_linearSlop), std::max(half.y, b2_linearSlop), toB2(offset), 0);
        def.shape = &box;
    }
    def.isSensor = c.isTrigger();
    def.friction = c.friction();
    def.restitution = c.bounciness();
    def.density = 1;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    c.fixture_ = r.b2->CreateFixture(&def);
    c.record_ = &r;
    r.colliders.push_back(&c);
    applyMass(r);
}

// Needs a collider that is in the world. A static record goes with its last collider, while a
// rigidbody's record stays without any, so the record may be gone when this returns.
void World2D::detach(Collider2D& c) {
    Body2DRecord& r = *c.record_;
    r.b2->DestroyFixture(static_cast<b2Fixture*>(c.fixture_));
    c.fixture_ = nullptr;
    c.record_ = nullptr;
    r.colliders.erase(std::find(r.colliders.begin(), r.colliders.end(), &c));
    began_.erase(std::remove_if(began_.begin(), began_.end(),
                                [&](const ContactReport2D& e) { return e.a == &c || e.b == &c; }),
                 began_.end());
    if (!r.body && r.colliders.empty())
        destroyRecord(r);
    else
        applyMass(r);
}

void World2D::applyMass(Body2DRecord& r) {
    if (!r.body || r.b2->GetType() != b2_dynamicBody) return;
    // Fixtures give the shape of the mass; the body's setting gives its amount.
    r.b2->ResetMassData();
    b2MassData md;
    r.b2->GetMassData(&md);
    const float mass = r.body->mass_;
    if (md.mass > 0) {
        // Inertia grows in step with mass: a 2 by 1 box weighs 2 at density 1, so a mass setting
        // of 6 multiplies its inertia by 3.
        md.I *= mass / md.mass;
    } else {
        md.center.SetZero();
        md.I = 0;
    }
    md.mass = mass;
    r.b2->SetMassData(&md);
}

void World2D::attachColliders(GameObject& o) {
    for (Collider2D* c : o.getComponents<Collider2D>())
        if (!c->record_ && c->isActiveAndEnabled()) colliderEnabled(*c);
}

void World2D::colliderEnabled(Collider2D& c) {
    if (c.record_) return;
    GameObject& o = c.gameObject();
    Body2DRecord* r = recordOf(o);
    if (!r) {
        Rigidbody2D* body = o.getComponent<Rigidbody2D>();
        // A collider may be enabled before its object's rigidbody has entered; the body is then
        // brought in now, and attachColliders() comes back here for each enabled collider.
        if (body && body->isActiveAndEnabled()) {
            bodyEnabled(*body);
            if (c.record_) return;  // the body took its colliders, this one with them
            r = recordOf(o);
        } else {
            r = &makeRecord(o, nullptr);
        }
    }
    attach(*r, c);
}

void World2D::colliderDisabled(Collider2D& c) {
    if (c.record_) detach(c);
}

// Rebuilds by leaving and entering again. If this was the last collider of a static object,
// detach() destroys the record and colliderEnabled() makes a new one.
void World2D::colliderChanged(Collider2D& c) {
    if (!c.record_) return;
    detach(c);
    colliderEnabled(c);
}

void World2D::bodyEnabled(Rigidbody2D& rb) {
    if (rb.record_) return;
    GameObject& o = rb.gameObject();
    // The object's static colliders move over to the body.
    if (Body2DRecord* old = recordOf(o)) destroyRecord(*old);
    // The record must exist before the colliders are attached: colliderEnabled() looks it up and
    // would otherwise call back into bodyEnabled().
    makeRecord(o, &rb);
    attachColliders(o);
    applyMass(*rb.record_);
}

void World2D::bodyDisabled(Rigidbody2D& rb) {
    if (!rb.record_) return;
    GameObject& o = rb.gameObject();
    destroyRecord(*rb.record_);
    // Colliders left on an object that stays active become static ones.
    attachColliders(o);
}

void World2D::bodyDestroyed(Rigidbody2D& rb) {
    if (rb.record_) destroyRecord(*rb.record_);
}

void World2D::bodyTypeChanged(Rigidbody2D& rb) {
    if (!rb.record_) return;
    b2Body* b = rb.record_->b2;
    b->SetType(rb.isKinematic_ ? b2_kinematicBody : b2_dynamicBody);
    if (rb.isKinematic_) {
        b->SetLinearVelocity(b2Vec2(0, 0));
        b->SetAngularVelocity(0);
    }
    // SetType() recomputes the mass from the fixtures, so a body turned dynamic needs its own mass
    // setting put back.
    applyMass(*rb.record_);
    b->SetAwake(true);
}

void World2D::bodyMassChanged(Rigidbody2D& rb) {
    if (!rb.record_) return;
    rb.record_->b2->SetGravityScale(rb.gravityScale_);
    applyMass(*rb.record_);
    rb.record_->b2->SetAwake(true);
}

void World2D::sceneUnloading(Scene& scene) {
    // Gathered first, because destroyRecord() erases from records_ and would upset a loop over it.
    std::vector<Body2DRecord*> doomed;
    for (const auto& r : records_)
        if (&r->gameObject->scene() == &scene) doomed.push_back(r.get());
    for (Body2DRecord* r : doomed) destroyRecord(*r);
    began_.clear();
}

void World2D::syncFromTransforms() {
    for (const auto& r : records_) {
        const Transform& t = r->gameObject->transform();
        const Vector2 s = planeScale(t);
        if (s != r->scale) {
            // Shapes follow a new scale: rebuild them all.
            r->scale = s;
            // A copy, because the loop takes each collider out of the list and attach() appends it
            // again: [A, B] becomes [B, A], then [A, B].
            const std::vector<Collider2D*> colliders = r->colliders;
            for (Collider2D* c : colliders) {
                r->b2->DestroyFixture(static_cast<b2Fixture*>(c->fixture_));
                r->colliders.erase(std::find(r->colliders.begin(), r->colliders.end(), c));
                attach(*r, *c);
            }
        }
        const Vector2 p(t.position());
        const float a = angleOf(t);
        // Compared with what was last read from the transform, not with the body's pose, so
        // rounding does not count as a move. Static objects are moved here too.
        if (p != r->seenPose || a != r->seenAngle) {
            r->b2->SetTransform(toB2(p), a);
            r->b2->SetAwake(true);
            // Recording the teleport as written keeps writeBack() from sending the same pose back
            // to the transform.
            r->written = r->b2->GetPosition();
            r->writtenAngle = r->b2->GetAngle();
            r->seenPose = p;
            r->seenAngle = a;
        }
    }
}

void World2D::writeBack() {
    for (const auto& r : records_) {
        if (!r->body) continue;
        // Asleep or not: a body that fell asleep in this step still moved in it.
        const b2Vec2 at = r->b2->GetPosition();
        const float a = r->b2->GetAngle();
        if (at == r->written && a == r->writtenAngle) continue;
        r->written = at;
        r->writtenAngle = a;
        Transform& t = r->gameObject->transform();
        const Vector2 p = toVec(at);
        t.setPositionAndRotation(Vector3(p, t.position().z), glm::angleAxis(a, Vector3(0, 0, 1)));
        // The body keeps its own exact pose; the transform's reading of it, rounded through the
        // rotation, is what a later move by game code is told from.
        r->seenPose = Vector2(t.position());
        // Box2D's angle can run past pi, while angleOf() wraps: a body at 4 rad reads back as
        // about -2.283, which would look like a teleport if compared with 4.
        r->seenAngle = angleOf(t);
    }
}

// Box2D calls this inside Step(), when bodies and fixtures cannot be created or destroyed, so the
// pair is only noted here and told later by step().
void World2D::BeginContact(b2Contact* contact) {
    Collider2D* a = colliderOf(contact->GetFixtureA());
    Collider2D* b = colliderOf(contact->GetFixtureB());
    if (!a || !b) return;
    ContactReport2D e;
    e.a = a;
    e.b = b;
    e.trigger = contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor();
    const b2Body* ba = contact->GetFixtureA()->GetBody();
    const b2Body* bb = contact->GetFixtureB()->GetBody();
    e.relativeVelocity = toVec(ba->GetLinearVelocity() - bb->GetLinearVelocity());
    if (!e.trigger) {
        b2WorldManifold m;
        contact->GetWorldManifold(&m);
        const int n = contact->GetManifold()->pointCount;
        b2Vec2 sum(0, 0);
        for (int i = 0; i < n; ++i) sum += m.points[i];
        if (n > 0) e.point = toVec(sum) / static_cast<float>(n);
        // Box2D's normal points from A to B.
        e.normal = -toVec(m.normal);
    } else {
        // Box2D computes no contact points for sensors, so the position of the second body stands
        // in and the normal keeps its default.
        e.point = toVec(bb->GetPosition());
    }
    began_.push_back(e);
}

void World2D::step(float dt) {
    syncFromTransforms();
    began_.clear();
    world_->Step(dt, velocityIterations, positionIterations);
    ++steps_;
    // Done before any handler runs, so that handlers read transforms that already match this step.
    writeBack();
    if (began_.empty()) return;
    // Listeners read a copy, as one that switches a collider off erases its pairs from began_;
    // deliver() then takes what is left there.
    const std::vector<ContactReport2D> reports = began_;
    for (size_t i = 0; i < listeners_.size(); ++i) listeners_[i].call(reports);
    deliver();
}

void World2D::deliver() {
    // Handlers may switch colliders off or deactivate objects: a pair whose collider has left the
    // world since the step is skipped, and so is the second half of one that left mid-pair.
    const std::vector<ContactReport2D> events = began_;
    began_.clear();
    auto alive = [](const ContactReport2D& e) { return e.a->isInWorld() && e.b->isInWorld(); };
    for (const ContactReport2D& e : events) {
        if (!alive(e)) continue;
        GameObject& oa = e.a->gameObject();
        GameObject& ob = e.b->gameObject();
        if (e.trigger) {
            forEveryComponent(oa, [&](Component& c) { c.onTriggerEnter2D(*e.b); });
            if (!alive(e)) continue;
            forEveryComponent(ob, [&](Component& c) { c.onTriggerEnter2D(*e.a); });
            continue;
        }
        Collision2D forA{e.b, &ob, e.b->attachedRigidbody(), e.relativeVelocity, e.point, e.normal};
        forEveryComponent(oa, [&](Component& c) { c.onCollisionEnter2D(forA); });
        if (!alive(e)) continue;
        // The same pair seen from the other side: velocity (3, 0) becomes (-3, 0) and normal (0,
        // 1) becomes (0, -1).
        Collision2D forB{e.a, &oa, e.a->attachedRigidbody(), -e.relativeVelocity, e.point, -e.normal};
        forEveryComponent(ob, [&](Component& c) { c.onCollisionEnter2D(forB); });
    }
}

int World2D::addListener(PhysicsWorld2D::ContactListener l) {
    listeners_.push_back(Listener{nextListener_, std::move(l)});
    // Ids count up and are not reused, so removing with an old id finds nothing.
    return nextListener_++;
}

void World2D::removeListener(int id) {
    listeners_.erase(
        std::remove_if(listeners_.begin(), listeners_.end(), [&](const Listener& l) { return l.id == id; }),
        listeners_.end());
}

BodyCounts2D World2D::counts() const {
    BodyCounts2D c;
    for (const auto& r : records_) {
        if (!r->body)
            ++c.staticBodies;
        else if (r->b2->GetType() == b2_kinematicBody)
            ++c.kinematic;
        else {
            ++c.dynamic;
            if (r->b2->IsAwake()) ++c.awake;
        }
    }
    return c;
}

}  // namespace platform::detail
