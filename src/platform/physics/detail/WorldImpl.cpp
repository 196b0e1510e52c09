// Records, their life in the Bullet world, the step and the turning of manifolds into notifications.
#include "platform/physics/detail/WorldImpl.h"

#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/ConvexCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/detail/BulletMath.h"

namespace platform::detail {
namespace {

constexpr int staticGroup = btBroadphaseProxy::StaticFilter;
constexpr int staticMask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter;
constexpr int dynamicGroup = btBroadphaseProxy::DefaultFilter;
constexpr int dynamicMask = btBroadphaseProxy::AllFilter;

// Changes whenever the transform or any ancestor changes its local placement.
std::uint64_t placementStamp(const Transform& t) {
    std::uint64_t s = 0;
    for (const Transform* p = &t; p; p = p->parent()) s = s * 0x9E3779B97F4A7C15ull + p->changeCount() + 1;
    return s;
}

btTransform poseOf(const GameObject& o) {
    return toBt(o.transform().position(), o.transform().rotation());
}

Vector3 absScale(const Transform& t) {
    const Vector3 s = t.lossyScale();
    return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

// Builds the collider's Bullet shape at the given scale; null (one error line) when it has none.
std::unique_ptr<btCollisionShape> makeShape(const Collider& c, const Vector3& scale) {
    switch (c.shape()) {
        case ColliderShape::Box: {
            const Vector3 half = static_cast<const BoxCollider&>(c).size() * scale * 0.5f;
            auto box = std::make_unique<btBoxShape>(toBt(half));
            // Bullet keeps the margin inside the box; thin boxes need a thinner one.
            const float smallest = std::min({half.x, half.y, half.z});
            // Set only when it differs: Bullet's setMargin re-derives the box and may round it.
            const float margin = std::min(box->getMargin(), std::max(smallest * 0.2f, 0.0005f));
            if (margin != box->getMargin()) box->setMargin(margin);
            return box;
        }
        case ColliderShape::Sphere: {
            const float r =
                static_cast<const SphereCollider&>(c).radius() * std::max({scale.x, scale.y, scale.z});
            return std::make_unique<btSphereShape>(r);
        }
        case ColliderShape::Convex: {
            const auto& pts = static_cast<const ConvexCollider&>(c).points();
            if (pts.size() < 4) {
                Log::error("ConvexCollider on '" + c.gameObject().path() +
                           "' has fewer than 4 points; it stays out of the world");
                return nullptr;
            }
            auto hull = std::make_unique<btConvexHullShape>();
            for (const Vector3& p : pts) hull->addPoint(toBt(p * scale), false);
            hull->recalcLocalAabb();
            hull->setMargin(0.02f);  // Bullet adds a hull's margin outside it: keep chunks close
            return hull;
        }
    }
    return nullptr;
}

// Bullet's user index of a record's object holds its object's layer, copied when the record is
// made and before every step, so that the question below, asked for every pair in every step,
// reads nothing beyond the two Bullet objects. A layer changed by game code counts from the next step.
void copyLayer(const Record& r) {
    r.object->setUserIndex(r.gameObject->layer());
}

class LayerDispatcher : public btCollisionDispatcher {
  public:
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        if (!btCollisionDispatcher::needsCollision(a, b)) return false;
        // Objects of ours carry a layer; anything else (index -1) collides with everything.
        return Physics::layersCollide(a->getUserIndex(), b->getUserIndex());
    }
};

// Bullet's damping per second that shrinks v by drag * dt in each step of dt.
float dampingFor(float drag) {
    const float dt = Time::fixedDeltaTime;
    const float keep = std::max(0.0f, 1.0f - drag * dt);
    return std::clamp(1.0f - std::pow(keep, 1.0f / dt), 0.0f, 1.0f);
}

WorldImpl* current = nullptr;
}  // namespace

// Writes world poses into transforms the way setPositionAndRotation does, deriving a parent's
// world-to-local conversion once for a run of its children instead of once for each: the pieces
// of a building share their parent. It is derived again once the parent, or anything above it,
// has changed its placement or parent since (their change counts tell).
class PoseWriter {
  public:
    void write(Transform& t, const Vector3& position, const Quaternion& rotation) {
        const Transform* parent = t.parent();
        if (!parent) {
            t.setPositionAndRotation(position, rotation);
            return;
        }
        if (!holds(*parent)) take(*parent);
        t.setLocalPosition(Vector3(worldToLocal_ * Vector4(position, 1.0f)));
        t.setLocalRotation(inverseRotation_ * rotation);
    }

  private:
    bool holds(const Transform& parent) const {
        if (&parent != parent_) return false;
        const Transform* p = &parent;
        for (std::uint64_t count : counts_) {
            if (!p || p->changeCount() != count) return false;
            p = p->parent();
        }
        return p == nullptr;
    }
    void take(const Transform& parent) {
        parent_ = &parent;
        counts_.clear();
        for (const Transform* p = &parent; p; p = p->parent()) counts_.push_back(p->changeCount());
        worldToLocal_ = parent.worldToLocalMatrix();
        inverseRotation_ = glm::inverse(parent.rotation());
    }

    const Transform* parent_ = nullptr;
    std::vector<std::uint64_t> counts_;  // of the parent and each transform above it
    Matrix4 worldToLocal_{1.0f};
    Quaternion inverseRotation_{1, 0, 0, 0};
};

WorldImpl* currentWorld() {
    return current;
}

WorldImpl::WorldImpl() {
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<LayerDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                       config_.get());
    world_->setGravity(btVector3(0, -9.81f, 0));
    world_->getSolverInfo().m_numIterations = 10;
    current = this;
}

WorldImpl::~WorldImpl() {
    // Components that outlive the world must not point into it.
    for (auto* list : {&dynamic_, &kinematic_, &fixed_}) {
        for (auto& r : *list) {
            for (auto& rider : r->riders) {
                removeRecordFromWorld(*rider);
            }
            removeRecordFromWorld(*r);
            if (r->body) r->body->record_ = nullptr;
        }
        list->clear();
    }
    if (current == this) current = nullptr;
}

std::vector<std::unique_ptr<Record>>& WorldImpl::listFor(const Record& r) {
    if (r.kind != RecordKind::Body) return fixed_;
    return r.body->isKinematic() ? kinematic_ : dynamic_;
}

void WorldImpl::insert(std::unique_ptr<Record> r) {
    auto& list = listFor(*r);
    r->listIndex = static_cast<int>(list.size());
    list.push_back(std::move(r));
}

std::unique_ptr<Record> WorldImpl::take(Record& r) {
    for (auto* list : {&dynamic_, &kinematic_, &fixed_}) {
        const auto i = static_cast<size_t>(r.listIndex);
        if (i < list->size() && (*list)[i].get() == &r) {
            std::unique_ptr<Record> out = std::move((*list)[i]);
            // Swap-remove: these lists order only our own passes; Bullet keeps its own order.
            if (i + 1 != list->size()) {
                (*list)[i] = std::move(list->back());
                (*list)[i]->listIndex = static_cast<int>(i);
            }
            list->pop_back();
            out->listIndex = -1;
            return out;
        }
    }
    return nullptr;
}

Collider* WorldImpl::colliderAt(const Record& r, int index) {
    if (r.parts.empty()) return nullptr;
    if (!r.root || index < 0 || index >= static_cast<int>(r.parts.size())) return r.parts.front().collider;
    return r.parts[static_cast<size_t>(index)].collider;
}

// --- static colliders and triggers ---

std::unique_ptr<Record> WorldImpl::makeStatic(Collider& c, Rigidbody* carrier,
                                              const btTransform& carrierPose) {
    const Vector3 scale = absScale(c.transform());
    auto shape = makeShape(c, scale);
    if (!shape) return nullptr;
    auto r = std::make_unique<Record>();
    r->kind = c.isTrigger() ? RecordKind::Trigger : RecordKind::Static;
    r->gameObject = &c.gameObject();
    r->body = carrier;
    r->scale = scale;
    r->offset = btTransform(btQuaternion::getIdentity(), toBt(c.center() * c.transform().lossyScale()));
    r->object = std::make_unique<btCollisionObject>();
    r->object->setCollisionShape(shape.get());
    r->object->setUserPointer(r.get());
    copyLayer(*r);
    int flags = r->object->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT;
    const bool fixed = !carrier || carrier->isKinematic();
    if (fixed) flags |= btCollisionObject::CF_STATIC_OBJECT;
    if (c.isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    r->object->setCollisionFlags(flags);
    r->object->setWorldTransform(carrierPose * r->offset);
    r->parts.push_back(Part{&c, std::move(shape), btTransform::getIdentity()});
    r->stamp = placementStamp(c.transform());
    c.record_ = r.get();
    c.childIndex_ = 0;
    world_->addCollisionObject(r->object.get(), fixed ? staticGroup : dynamicGroup,
                               fixed ? staticMask : dynamicMask);
    r->inBullet = true;
    return r;
}

void WorldImpl::addStatic(Collider& c) {
    auto r = makeStatic(c, nullptr, poseOf(c.gameObject()));
    if (!r) return;
    r->id = nextId_++;
    insert(std::move(r));
}

void WorldImpl::removeRecordFromWorld(Record& r) {
    for (Part& p : r.parts) p.collider->record_ = nullptr;
    if (r.inBullet) world_->removeCollisionObject(r.object.get());
    r.inBullet = false;
}

void WorldImpl::removeStatic(Collider& c) {
    Record* r = c.record_;
    if (!r) return;
    removeRecordFromWorld(*r);
    take(*r);
}

void WorldImpl::releaseStaticsOf(GameObject& o) {
    for (Collider* c : o.getComponents<Collider>())
        if (c->record_ && c->record_->kind != RecordKind::Body && !c->record_->body) removeStatic(*c);
}

// --- bodies ---

void WorldImpl::addBody(Rigidbody& rb, std::uint32_t keepId, const btVector3* keepVel,
                        const btVector3* keepAngVel) {
    GameObject& o = rb.gameObject();
    releaseStaticsOf(o);
    auto r = std::make_unique<Record>();
    r->kind = RecordKind::Body;
    r->id = keepId ? keepId : nextId_++;
    r->gameObject = &o;
    r->body = &rb;
    r->scale = absScale(o.transform());
    const btTransform pose = poseOf(o);
    std::vector<Collider*> triggers;
    for (Collider* c : o.getComponents<Collider>()) {
        if (!c->enabled()) continue;
        if (c->isTrigger()) {
            triggers.push_back(c);
            continue;
        }
        auto shape = makeShape(*c, r->scale);
        if (!shape) continue;
        const btTransform local(btQuaternion::getIdentity(), toBt(c->center() * o.transform().lossyScale()));
        c->record_ = r.get();
        c->childIndex_ = static_cast<int>(r->parts.size());
        r->parts.push_back(Part{c, std::move(shape), local});
    }
    btCollisionShape* shape = nullptr;
    if (r->parts.empty()) {
        r->root = std::make_unique<btEmptyShape>();
        shape = r->root.get();
    } else if (r->parts.size() == 1 && r->parts[0].local.getOrigin().isZero()) {
        shape = r->parts[0].shape.get();
    } else {
        auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(r->parts.size()));
        for (Part& p : r->parts) compound->addChildShape(p.local, p.shape.get());
        r->root = std::move(compound);
        shape = r->root.get();
    }
    const bool kinematic = rb.isKinematic();
    const float mass = kinematic ? 0.0f : rb.mass();
    btVector3 inertia(0, 0, 0);
    if (!kinematic && !r->parts.empty()) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_startWorldTransform = pose;
    info.m_linearDamping = dampingFor(rb.drag());
    info.m_angularDamping = dampingFor(rb.angularDrag());
    auto body = std::make_unique<btRigidBody>(info);
    body->setUserPointer(r.get());
    if (kinematic)
        body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (!rb.useGravity()) body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    if (!kinematic) {
        body->setLinearVelocity(keepVel ? *keepVel : toBt(rb.velocity_));
        body->setAngularVelocity(keepAngVel ? *keepAngVel : toBt(rb.angularVelocity_));
    }
    btRigidBody* raw = body.get();
    r->object = std::move(body);
    copyLayer(*r);
    r->stamp = placementStamp(o.transform());
    rb.record_ = r.get();
    // A body without any collider yet usually gets one in a moment (the next component added):
    // it waits for the step, so that building an object costs Bullet one insertion, not two.
    if (!r->parts.empty() || !triggers.empty()) enterBullet(*r);
    for (Collider* c : triggers) {
        auto rider = makeStatic(*c, &rb, pose);
        if (!rider) continue;
        rider->id = nextId_++;
        for (const auto& [kept, id] : keptRiderIds_)
            if (kept == c) rider->id = id;  // a rebuilt body's triggers keep their ongoing overlaps
        rider->object->setIgnoreCollisionCheck(raw, true);
        r->riders.push_back(std::move(rider));
    }
    iterationsDirty_ = true;
    insert(std::move(r));
}

void WorldImpl::enterBullet(Record& r) {
    btRigidBody* b = r.rigid();
    const bool kinematic = r.body->isKinematic();
    world_->addRigidBody(b, kinematic ? staticGroup : dynamicGroup,
                         r.parts.empty() ? 0 : (kinematic ? staticMask : dynamicMask));
    if (!r.body->useGravity()) b->setGravity(btVector3(0, 0, 0));
    r.inBullet = true;
}

void WorldImpl::removeBody(Rigidbody& rb) {
    Record* r = rb.record_;
    if (!r) return;
    rb.velocity_ = toVec(r->rigid()->getLinearVelocity());
    rb.angularVelocity_ = toVec(r->rigid()->getAngularVelocity());
    for (auto& rider : r->riders) removeRecordFromWorld(*rider);
    removeRecordFromWorld(*r);
    rb.record_ = nullptr;
    take(*r);
    iterationsDirty_ = true;
}

void WorldImpl::rebuildBody(Rigidbody& rb) {
    Record* r = rb.record_;
    if (!r) return;
    const std::uint32_t id = r->id;
    btVector3 v = r->rigid()->getLinearVelocity();
    btVector3 w = r->rigid()->getAngularVelocity();
    if (rb.isKinematic()) v = w = btVector3(0, 0, 0);
    keptRiderIds_.clear();
    for (const auto& rider : r->riders) keptRiderIds_.emplace_back(rider->parts.front().collider, rider->id);
    removeBody(rb);
    addBody(rb, id, &v, &w);
    keptRiderIds_.clear();
}

// --- component hooks ---

void WorldImpl::colliderEnabled(Collider& c) {
    if (c.record_) return;
    GameObject& o = c.gameObject();
    if (Rigidbody* rb = o.getComponent<Rigidbody>(); rb && rb->enabled() && o.activeInHierarchy()) {
        if (rb->record_)
            rebuildBody(*rb);
        else
            addBody(*rb);
        return;
    }
    addStatic(c);
}

void WorldImpl::colliderDisabled(Collider& c) {
    Record* r = c.record_;
    if (!r) return;
    if (Rigidbody* rb = r->body) {
        // The object is going inactive: its whole body leaves now, the rest of its colliders with it.
        if (!c.gameObject().activeInHierarchy())
            removeBody(*rb);
        else
            rebuildBody(*rb);
        return;
    }
    removeStatic(c);
}

void WorldImpl::colliderChanged(Collider& c) {
    Record* r = c.record_;
    if (!r) return;
    if (r->body) {
        rebuildBody(*r->body);
        return;
    }
    removeStatic(c);
    addStatic(c);
}

void WorldImpl::bodyEnabled(Rigidbody& rb) {
    if (rb.record_) return;
    addBody(rb);
}

void WorldImpl::bodyDisabled(Rigidbody& rb) {
    if (!rb.record_) return;
    removeBody(rb);
    GameObject& o = rb.gameObject();
    if (!o.activeInHierarchy()) return;
    // Only the body was switched off: its colliders stay, as static ones.
    for (Collider* c : o.getComponents<Collider>())
        if (c->enabled() && !c->record_) addStatic(*c);
}

void WorldImpl::bodyChanged(Rigidbody& rb) {
    rebuildBody(rb);
}

void WorldImpl::colliderDestroyed(Collider& c) {
    // Its object is being taken apart: no other component may be looked at, so no rebuild.
    if (!c.record_) return;
    if (c.record_->body)
        removeBody(*c.record_->body);
    else
        removeStatic(c);
}

void WorldImpl::bodyDestroyed(Rigidbody& rb) {
    removeBody(rb);
}

void WorldImpl::sceneUnloading(Scene& scene) {
    // The whole scene goes: take its records out at once instead of one component at a time,
    // which would turn each body's colliders static on the way out.
    std::vector<Record*> doomed;
    for (const auto* list : {&dynamic_, &kinematic_, &fixed_})
        for (const auto& r : *list)
            if (&r->gameObject->scene() == &scene) doomed.push_back(r.get());
    for (Record* r : doomed) {
        if (r->kind == RecordKind::Body)
            removeBody(*r->body);
        else
            removeStatic(*r->parts.front().collider);
    }
    touchingBefore_.clear();
}

void WorldImpl::bodyGravityChanged(Rigidbody& rb) {
    Record* r = rb.record_;
    if (!r) return;
    btRigidBody* b = r->rigid();
    if (rb.useGravity()) {
        b->setFlags(b->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        b->setGravity(world_->getGravity());
    } else {
        b->setFlags(b->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        b->setGravity(btVector3(0, 0, 0));
    }
    b->activate(true);
}

void WorldImpl::bodyDampingChanged(Rigidbody& rb) {
    if (Record* r = rb.record_) r->rigid()->setDamping(dampingFor(rb.drag()), dampingFor(rb.angularDrag()));
}

// --- the step ---

void WorldImpl::syncFromTransforms(bool updateAabbs) {
    // Every record's layer is copied, moved or not: its object is being looked at anyway.
    for (auto& r : dynamic_) {
        btRigidBody* b = r->rigid();
        copyLayer(*r);
        for (auto& rider : r->riders) copyLayer(*rider);
        const std::uint64_t s = placementStamp(r->gameObject->transform());
        if (s != r->stamp) {
            // Game code moved the body by hand: teleport it, keeping its velocity.
            const btTransform pose = poseOf(*r->gameObject);
            b->setWorldTransform(pose);
            b->setInterpolationWorldTransform(pose);
            b->activate(true);
            r->stamp = s;
            if (updateAabbs && r->inBullet) world_->updateSingleAabb(b);
        }
        if (!r->riders.empty() && b->isActive())
            for (auto& rider : r->riders) {
                rider->object->setWorldTransform(b->getWorldTransform() * rider->offset);
                if (updateAabbs) world_->updateSingleAabb(rider->object.get());
            }
    }
    for (auto& r : kinematic_) {
        copyLayer(*r);
        for (auto& rider : r->riders) copyLayer(*rider);
        const std::uint64_t s = placementStamp(r->gameObject->transform());
        if (s == r->stamp) continue;
        // Kinematic bodies follow their transform; Bullet turns the move into a velocity.
        btRigidBody* b = r->rigid();
        b->setWorldTransform(poseOf(*r->gameObject));
        b->forceActivationState(ACTIVE_TAG);
        b->setDeactivationTime(0);
        r->stamp = s;
        if (updateAabbs && r->inBullet) world_->updateSingleAabb(b);
        for (auto& rider : r->riders) {
            rider->object->setWorldTransform(b->getWorldTransform() * rider->offset);
            if (updateAabbs) world_->updateSingleAabb(rider->object.get());
        }
    }
    for (size_t i = 0; i < fixed_.size(); ++i) {
        Record& r = *fixed_[i];
        copyLayer(r);
        const std::uint64_t s = placementStamp(r.gameObject->transform());
        if (s == r.stamp) continue;
        if (absScale(r.gameObject->transform()) != r.scale) {
            Collider& c = *r.parts.front().collider;
            removeStatic(c);
            addStatic(c);  // goes to the back of the list, and is checked again there, harmlessly
            --i;
            continue;
        }
        r.object->setWorldTransform(poseOf(*r.gameObject) * r.offset);
        r.stamp = s;
        if (updateAabbs) world_->updateSingleAabb(r.object.get());
    }
}

void WorldImpl::step(float dt) {
    if (iterationsDirty_) {
        int most = 0;
        for (const auto* list : {&dynamic_, &kinematic_})
            for (const auto& r : *list) most = std::max(most, r->body->solverIterations());
        world_->getSolverInfo().m_numIterations = most > 0 ? most : 10;
        iterationsDirty_ = false;
    }
    for (const auto* list : {&dynamic_, &kinematic_})
        for (const auto& r : *list)
            if (!r->inBullet) enterBullet(*r);
    syncFromTransforms(false);
    for (auto& r : dynamic_) r->preVelocity = r->rigid()->getLinearVelocity();

    world_->stepSimulation(dt, 0, dt);
    ++steps_;

    writeBack();

    collectContacts();
    if (!listeners_.empty()) {
        // Copied: a listener may add or remove listeners.
        auto listeners = listeners_;
        for (auto& l : listeners) {
            const auto& contacts = l.filter == ContactFilter::All ? reports_ : kinematicReports_;
            if (!contacts.empty()) l.call(contacts);
        }
    }
    deliver();
}

void WorldImpl::writeBack() {
    // Dynamic bodies write their pose back; asleep ones have not moved since they fell asleep.
    PoseWriter poses;
    for (auto& r : dynamic_) {
        btRigidBody* b = r->rigid();
        const bool active = b->isActive();
        r->written = active || r->wasActive;
        if (r->written) {
            writePose(*r, poses);
            r->writtenInStep = steps_;
            if (r->gameObject->transform().childCount() > 0) rewriteBelow(r->gameObject->transform(), poses);
        }
        r->wasActive = active;
    }
    // Stamps after every write, so a parent written after its child does not look like a hand move.
    for (auto& r : dynamic_)
        if (r->written) r->stamp = placementStamp(r->gameObject->transform());
}

void WorldImpl::writePose(const Record& r, PoseWriter& poses) {
    const btTransform& t = r.object->getWorldTransform();
    poses.write(r.gameObject->transform(), toVec(t.getOrigin()), toQuat(t.getRotation()));
}

void WorldImpl::rewriteBelow(const Transform& moved, PoseWriter& poses) {
    // A body written earlier in this step under `moved` has been carried along by its move since:
    // it goes back to where Bullet has it, and so on down. Bodies not yet written need nothing.
    for (const Transform* child : moved.children()) {
        if (const Rigidbody* rb = child->gameObject().getComponent<Rigidbody>())
            if (const Record* r = rb->record_; r && r->kind == RecordKind::Body && r->writtenInStep == steps_)
                writePose(*r, poses);
        rewriteBelow(*child, poses);
    }
}

btVector3 WorldImpl::velocityOf(const Record& r) const {
    if (!r.body || !r.body->record_) return btVector3(0, 0, 0);
    const Record& b = *r.body->record_;
    return r.body->isKinematic() ? b.rigid()->getLinearVelocity() : b.preVelocity;
}

void WorldImpl::collectContacts() {
    events_.clear();
    points_.clear();
    reports_.clear();
    kinematicReports_.clear();
    touchingNow_.clear();
    bool wantAll = false, wantKinematic = false;
    for (const Listener& l : listeners_) (l.filter == ContactFilter::All ? wantAll : wantKinematic) = true;
    const int n = dispatcher_->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const int count = m->getNumContacts();
        if (count == 0) continue;
        const auto* ra = static_cast<const Record*>(m->getBody0()->getUserPointer());
        const auto* rb = static_cast<const Record*>(m->getBody1()->getUserPointer());
        if (!ra || !rb) continue;
        const bool trigger = ra->kind == RecordKind::Trigger || rb->kind == RecordKind::Trigger;

        // A pair may have several manifolds (compound bodies): the first one speaks for it.
        const std::uint64_t key = PairSet::key(ra->id, rb->id);
        const bool firstOfPair = touchingNow_.insert(key);
        const bool enter = firstOfPair && !touchingBefore_.contains(key);
        const bool stay = firstOfPair && trigger;
        const bool kinematic = !trigger && wantKinematic &&
                               (m->getBody0()->isKinematicObject() || m->getBody1()->isKinematicObject());
        const bool report = !trigger && (wantAll || kinematic);
        // Most manifolds are ongoing solid contacts nobody listens to: leave their points unread.
        if (!enter && !stay && !report) continue;

        const bool compound = ra->root || rb->root;
        Collider* ca = colliderAt(*ra, compound ? m->getContactPoint(0).m_index0 : 0);
        Collider* cb = colliderAt(*rb, compound ? m->getContactPoint(0).m_index1 : 0);
        if (!ca || !cb) continue;
        if (trigger) {
            // A trigger hears only which collider it overlaps: no velocity is read for it.
            if (enter)
                events_.push_back(PendingEvent{PendingEvent::TriggerEnter, ca, cb, ra->body, rb->body,
                                               btVector3(0, 0, 0), btVector3(0, 1, 0), 0, 0, 0});
            events_.push_back(PendingEvent{PendingEvent::TriggerStay, ca, cb, ra->body, rb->body,
                                           btVector3(0, 0, 0), btVector3(0, 1, 0), 0, 0, 0});
            continue;
        }
        const btVector3 relative = velocityOf(*ra) - velocityOf(*rb);

        float impulse = 0;
        btVector3 normal(0, 0, 0), point(0, 0, 0);
        for (int k = 0; k < count; ++k) {
            const btManifoldPoint& p = m->getContactPoint(k);
            impulse += p.getAppliedImpulse();
            normal += p.m_normalWorldOnB;
            point += (p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f;
        }
        point /= static_cast<btScalar>(count);
        normal = normal.length2() > 0 ? normal.normalized() : m->getContactPoint(0).m_normalWorldOnB;
        if (report) {
            const ContactReport r{ca, cb, toVec(point), toVec(normal), impulse, toVec(relative)};
            if (wantAll) reports_.push_back(r);
            if (kinematic) kinematicReports_.push_back(r);
        }
        if (!enter) continue;
        const int firstPoint = static_cast<int>(points_.size());
        for (int k = 0; k < count; ++k) {
            const btManifoldPoint& p = m->getContactPoint(k);
            points_.push_back(PendingPoint{(p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f,
                                           p.m_normalWorldOnB, p.getDistance()});
        }
        events_.push_back(PendingEvent{PendingEvent::CollisionEnter, ca, cb, ra->body, rb->body, relative,
                                       normal, impulse, firstPoint, count});
    }
    // Pairs absent from this step have ended.
    touchingBefore_.swap(touchingNow_);
}

namespace {
template <class F>
void forEveryComponent(GameObject& o, F&& f) {
    // Index loop: a handler may add components.
    for (size_t i = 0; i < o.components().size(); ++i) f(*o.components()[i]);
}

Collision makeCollision(Collider& other, Rigidbody* otherBody, const PendingEvent& e, float sign,
                        const std::vector<PendingPoint>& points) {
    Collision c;
    c.collider = &other;
    c.gameObject = &other.gameObject();
    c.rigidbody = otherBody;
    c.relativeVelocity = toVec(e.relativeVelocity * sign);
    c.impulse = toVec(e.normal * (e.impulse * sign));
    c.contacts.reserve(static_cast<size_t>(e.pointCount));
    for (int k = e.firstPoint; k < e.firstPoint + e.pointCount; ++k) {
        const PendingPoint& p = points[static_cast<size_t>(k)];
        c.contacts.push_back(ContactPoint{toVec(p.point), toVec(p.normal * sign), p.separation});
    }
    return c;
}
}  // namespace

void WorldImpl::deliver() {
    // Handlers may switch colliders off or deactivate objects: a pair whose collider has left the
    // world since the step is skipped, and so is the second half of one that left mid-pair.
    auto alive = [](const PendingEvent& e) { return e.a->isInWorld() && e.b->isInWorld(); };
    // Trigger notifications of a step come before its collision notifications: a body whose
    // trigger and solid shape meet something in the same step hears of the overlap first, even
    // when the collision handler then switches the trigger off.
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < events_.size(); ++i) {
            const PendingEvent e = events_[i];
            if ((e.kind == PendingEvent::CollisionEnter) != (pass == 1)) continue;
            if (!alive(e)) continue;
            GameObject& oa = e.a->gameObject();
            GameObject& ob = e.b->gameObject();
            switch (e.kind) {
                case PendingEvent::CollisionEnter: {
                    const Collision forA = makeCollision(*e.b, e.bodyB, e, 1.0f, points_);
                    forEveryComponent(oa, [&](Component& c) { c.onCollisionEnter(forA); });
                    if (!alive(e)) break;
                    const Collision forB = makeCollision(*e.a, e.bodyA, e, -1.0f, points_);
                    forEveryComponent(ob, [&](Component& c) { c.onCollisionEnter(forB); });
                    break;
                }
                case PendingEvent::TriggerEnter:
                    forEveryComponent(oa, [&](Component& c) { c.onTriggerEnter(*e.b); });
                    if (!alive(e)) break;
                    forEveryComponent(ob, [&](Component& c) { c.onTriggerEnter(*e.a); });
                    break;
                case PendingEvent::TriggerStay:
                    forEveryComponent(oa, [&](Component& c) { c.onTriggerStay(*e.b); });
                    if (!alive(e)) break;
                    forEveryComponent(ob, [&](Component& c) { c.onTriggerStay(*e.a); });
                    break;
            }
        }
}

// --- listeners, counts, shapes ---

int WorldImpl::addListener(PhysicsWorld::ContactListener l, ContactFilter filter) {
    listeners_.push_back(Listener{nextListener_, filter, std::move(l)});
    return nextListener_++;
}

void WorldImpl::removeListener(int id) {
    listeners_.erase(
        std::remove_if(listeners_.begin(), listeners_.end(), [&](const Listener& l) { return l.id == id; }),
        listeners_.end());
}

BodyCounts WorldImpl::counts() const {
    BodyCounts c;
    c.dynamic = static_cast<int>(dynamic_.size());
    c.kinematic = static_cast<int>(kinematic_.size());
    c.staticColliders = static_cast<int>(fixed_.size());
    for (const auto* list : {&dynamic_, &kinematic_})
        for (const auto& r : *list)
            if (r->object->getActivationState() == ISLAND_SLEEPING) ++c.sleeping;
    return c;
}

bool WorldImpl::colliderShape(const Collider& c, const btCollisionShape*& shape, btTransform& world) const {
    const Record* r = c.record_;
    if (!r) return false;
    const auto i = static_cast<size_t>(c.childIndex_);
    if (i >= r->parts.size()) return false;
    shape = r->parts[i].shape.get();
    world = r->object->getWorldTransform() * r->parts[i].local;
    return true;
}

}  // namespace platform::detail
