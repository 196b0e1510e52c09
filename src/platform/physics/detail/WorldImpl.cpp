// Records, their life in the Bullet world as components come and go, and the step.
#include "platform/physics/detail/WorldImpl.h"

#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Instance.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/Physics.h"
#include "platform/physics/detail/BodyShapes.h"
#include "platform/physics/detail/BulletMath.h"
#include "platform/physics/detail/InsideBoxTrigger.h"
#include "platform/physics/detail/RestingBodies.h"

namespace platform::detail {
namespace {

// Fixed and kinematic objects go into the static group, and their mask has every bit but that
// group's own. Bullet pairs two objects when each one's group is in the other's mask, so two of
// these make no pair, while a dynamic body, which masks nothing out, meets both kinds.
constexpr int staticGroup = btBroadphaseProxy::StaticFilter;
constexpr int staticMask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter;
constexpr int dynamicGroup = btBroadphaseProxy::DefaultFilter;
constexpr int dynamicMask = btBroadphaseProxy::AllFilter;

// Bullet's dispatcher with two rules added: pairs are dropped by layer and by bodies that pass
// through each other, and InsideBoxTrigger is asked first for the algorithm of a whole object
// pair.
class LayerDispatcher : public btCollisionDispatcher {
  public:
    LayerDispatcher(btCollisionConfiguration* config, const WorldImpl& world)
        : btCollisionDispatcher(config), world_(world) {}
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        if (!btCollisionDispatcher::needsCollision(a, b)) return false;
        // Objects of ours carry a layer (0 to 31); anything else (index -1) collides with everything.
        const int la = a->getUserIndex(), lb = b->getUserIndex();
        // The range check also guards layersCollide, which indexes a 32-entry array and shifts by
        // the layer.
        if (la < 0 || la >= 32 || lb < 0 || lb >= 32) return true;
        return world_.layersCollide(static_cast<unsigned>(la), static_cast<unsigned>(lb)) &&
               !Record::passesBy(*a, *b);
    }
    btCollisionAlgorithm* findAlgorithm(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                                        btPersistentManifold* shared, ebtDispatcherQueryType type) override {
        // A shared manifold means the call comes from inside another algorithm, such as a compound
        // testing its children; those go straight to Bullet's own choice.
        if (!shared && type == BT_CONTACT_POINT_ALGORITHMS)
            if (btCollisionAlgorithm* inside = InsideBoxTrigger::make(*this, a, b)) return inside;
        return btCollisionDispatcher::findAlgorithm(a, b, shared, type);
    }

  private:
    // The dispatcher is built while the world is still under construction, so its constructor may
    // keep this reference but not read through it.
    const WorldImpl& world_;
};

// The running application's world: a second run never meets the first one's.
const Instance<WorldImpl> running;
}  // namespace

WorldImpl* currentWorld() {
    return running.get();
}

// Bullet's world holds plain pointers to the four objects made before it, so the members'
// declaration order matters: the world is built after them and destroyed before them.
WorldImpl::WorldImpl()
    : config_(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher_(std::make_unique<LayerDispatcher>(config_.get(), *this)),
      broadphase_(std::make_unique<btDbvtBroadphase>()),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world_(std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                       config_.get())),
      poses_(
          *world_, dynamic_, kinematic_, fixed_,
          [this](Collider& c) {
              // Taking the collider out and adding it again gives it a new record, a new id and a
              // shape for its present scale. It also reorders fixed_: the last record fills the
              // gap and the new one goes to the back.
              removeStatic(c);
              addStatic(c);
          },
          Application::exists() ? &Application::current().placementChanges() : nullptr) {
    // Frozen rubble thaws before a blow is solved, not after.
    dispatcher_->setNearCallback(&RestingBodies::nearCallback);
    world_->setGravity(btVector3(0, -9.81f, 0));
    world_->getSolverInfo().m_numIterations = Rigidbody::defaultSolverIterations;
    running.publish(*this);
}

// Call this with all three lists empty: objects still in the world would keep proxies that belong
// to the old broadphase.
void WorldImpl::startAfresh() {
    auto fresh = std::make_unique<btDbvtBroadphase>();
    // The world is pointed at the new broadphase before the assignment below destroys the old one.
    world_->setBroadphase(fresh.get());
    broadphase_ = std::move(fresh);
    solver_->reset();
    nextId_ = 1;
    steps_ = 0;
}

// Clears the back pointers in colliders and bodies before the records they point to are freed.
// Riders sit in no list of their own, so they are reached through their carrier.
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
    running.withdraw(*this);
}

void WorldImpl::setFreezesRestingBodies(bool on) {
    freezesResting_ = on;
    // Off, nothing stays frozen and Bullet's own near callback runs: no look at each pair for a
    // frozen body to thaw.
    if (!on)
        for (auto& r : dynamic_) RestingBodies::thaw(*r);
    dispatcher_->setNearCallback(on ? &RestingBodies::nearCallback
                                    : &btCollisionDispatcher::defaultNearCallback);
}

// Goes by the body's present kinematic setting. After that setting changes, the answer can differ
// from the list the record still sits in, which is why take() searches instead of asking here.
RecordList& WorldImpl::listFor(const Record& r) {
    if (r.kind != RecordKind::Body) return fixed_;
    return r.body->isKinematic() ? kinematic_ : dynamic_;
}

void WorldImpl::insert(std::unique_ptr<Record> r) {
    auto& list = listFor(*r);
    r->listIndex = static_cast<int>(list.size());
    // Riders must be attached before insert(), since this is where a carrier is announced; the
    // line below then moves the record away and leaves r empty.
    if (&list == &dynamic_ && !r->riders.empty()) poses_.carrierAdded(*r);
    list.push_back(std::move(r));
}

// Hands ownership of the record to the caller; dropping the result destroys it. Taking index 1 out
// of four moves the record at 3 into slot 1 and sets its listIndex to 1. A record already taken
// has index -1, which becomes a huge size_t, fits no list and gives null.
std::unique_ptr<Record> WorldImpl::take(Record& r) {
    for (auto* list : {&dynamic_, &kinematic_, &fixed_}) {
        const auto i = static_cast<size_t>(r.listIndex);
        // The same index can be valid in several lists, so the pointer decides.
        if (i < list->size() && (*list)[i].get() == &r) {
            std::unique_ptr<Record> out = std::move((*list)[i]);
            if (list == &dynamic_ && !out->riders.empty()) poses_.carrierRemoved(*out);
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

// --- static colliders and triggers ---

std::unique_ptr<Record> WorldImpl::makeStatic(Collider& c, Rigidbody* carrier,
                                              const btTransform& carrierPose) {
    // Makes a one-part record for a collider standing alone (no carrier) or for a trigger riding
    // on a body, and puts its object into Bullet. The caller still has to give it an id and an
    // owner.
    const Vector3 scale = absScale(c.transform());
    auto shape = makeShape(c, scale, shapes_);
    if (!shape) return nullptr;
    auto r = std::make_unique<Record>();
    r->kind = c.isTrigger() ? RecordKind::Trigger : RecordKind::Static;
    r->gameObject = &c.gameObject();
    r->body = carrier;
    r->scale = scale;
    // The centre is scaled here and turned by the carrier pose below: a centre of 1 on an axis
    // scaled by 2 lies 2 from the object's origin.
    r->offset = btTransform(btQuaternion::getIdentity(), toBt(c.center() * c.transform().lossyScale()));
    c.transform().watchPlacement();  // the push looks for its moves
    r->setObject(objects_.make<btCollisionObject>());
    r->object->setCollisionShape(shape.get());
    copyLayer(*r);
    // Bullet marks a new collision object static, so the flag is cleared first and set again for
    // fixed ones. A trigger on a dynamic body stays non-static and joins the dynamic group, so it
    // can also meet static colliders.
    int flags = r->object->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT;
    const bool fixed = !carrier || carrier->isKinematic();
    if (fixed) flags |= btCollisionObject::CF_STATIC_OBJECT;
    if (c.isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    r->object->setCollisionFlags(flags);
    r->object->setWorldTransform(carrierPose * r->offset);
    r->parts.push_back(Part{&c, std::move(shape), btTransform::getIdentity()});
    r->stamp = placementStamp(c.transform());
    // This plain pointer stays good while the record changes hands, because moving a unique_ptr
    // does not move the record.
    c.record_ = r.get();
    c.childIndex_ = 0;
    // Comes after shape, flags and transform are set, since Bullet computes the object's first
    // bounds from them here.
    world_->addCollisionObject(r->object.get(), fixed ? staticGroup : dynamicGroup,
                               fixed ? staticMask : dynamicMask);
    r->inBullet = true;
    return r;
}

void WorldImpl::addStatic(Collider& c) {
    auto r = makeStatic(c, nullptr, poseOf(c.gameObject()));
    if (!r) return;
    r->setId(nextId_++);
    insert(std::move(r));
}

// Undoes the collider links and the Bullet entry but leaves the record in its list and the body's
// record_ set; callers see to those. A body still waiting for the step is not in Bullet yet, hence
// the check.
void WorldImpl::removeRecordFromWorld(Record& r) {
    for (Part& p : r.parts) p.collider->record_ = nullptr;
    if (r.inBullet) world_->removeCollisionObject(r.object.get());
    r.inBullet = false;
}

void WorldImpl::removeStatic(Collider& c) {
    Record* r = c.record_;
    if (!r) return;
    removeRecordFromWorld(*r);
    // The returned owner is dropped, so the record dies here and r must not be used afterwards.
    take(*r);
}

// Frees colliders that stood alone so that a new body can take them as parts or riders; a collider
// has room for one record. Those that already belong to a body are left.
void WorldImpl::releaseStaticsOf(GameObject& o) {
    for (Collider* c : o.getComponents<Collider>())
        if (c->record_ && c->record_->kind != RecordKind::Body && !c->record_->body) removeStatic(*c);
}

// --- bodies ---

void WorldImpl::addBody(Rigidbody& rb, std::uint32_t keepId, const btVector3* keepVel,
                        const btVector3* keepAngVel) {
    // Solid colliders become parts of one Bullet body, triggers become riders with objects of
    // their own. A keepId of 0 asks for a new id, which works because numbering starts at 1.
    GameObject& o = rb.gameObject();
    releaseStaticsOf(o);
    o.transform().watchPlacement();  // the push looks for its moves
    auto r = std::make_unique<Record>();
    r->kind = RecordKind::Body;
    r->gameObject = &o;
    r->body = &rb;
    r->scale = absScale(o.transform());
    const btTransform pose = poseOf(o);
    std::vector<Collider*> triggers;
    for (Collider* c : o.getComponents<Collider>()) {
        if (!c->enabled()) continue;
        // Contact response is switched off per object, not per child shape, so a trigger cannot be
        // a part of the solid body.
        if (c->isTrigger()) {
            triggers.push_back(c);
            continue;
        }
        auto shape = makeShape(*c, r->scale, shapes_);
        if (!shape) continue;
        const btTransform local(btQuaternion::getIdentity(), toBt(c->center() * o.transform().lossyScale()));
        c->record_ = r.get();
        // The index into parts is also the child index in the compound, which is filled in the
        // same order below.
        c->childIndex_ = static_cast<int>(r->parts.size());
        r->parts.push_back(Part{c, std::move(shape), local});
    }
    btCollisionShape* shape = nullptr;
    if (r->parts.empty()) {
        r->root = std::make_unique<btEmptyShape>();
        shape = r->root.get();
    } else if (r->parts.size() == 1 && r->parts[0].local.getOrigin().isZero()) {
        // One collider centred exactly on the origin needs no wrapper: the body uses the cached
        // shape itself, and root stays empty.
        shape = r->parts[0].shape.get();
    } else {
        // The compound does not own its children; the parts hold the shared shapes alive.
        auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(r->parts.size()));
        for (Part& p : r->parts) compound->addChildShape(p.local, p.shape.get());
        r->root = std::move(compound);
        shape = r->root.get();
    }
    const bool kinematic = rb.isKinematic();
    const float mass = kinematic ? 0.0f : rb.mass();
    btVector3 inertia(0, 0, 0);
    // Bullet's empty shape asserts when asked for its inertia, so a body without parts keeps zero
    // inertia.
    if (!kinematic && !r->parts.empty()) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_startWorldTransform = pose;
    info.m_linearDamping = dampingFor(rb.drag());
    info.m_angularDamping = dampingFor(rb.angularDrag());
    ObjectPool::Handle object = objects_.make<btRigidBody>(info);
    auto* body = static_cast<btRigidBody*>(object.get());
    if (kinematic)
        body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    // Must be set before the body enters Bullet, because addRigidBody gives world gravity to
    // bodies without this flag.
    if (!rb.useGravity()) body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    if (!kinematic) {
        // Without a velocity handed over by a rebuild, the body starts from the one stored in the
        // component, where removeBody leaves it; a body switched off and on again goes on as it
        // was moving.
        body->setLinearVelocity(keepVel ? *keepVel : toBt(rb.velocity_));
        body->setAngularVelocity(keepAngVel ? *keepAngVel : toBt(rb.angularVelocity_));
    }
    r->setObject(std::move(object));
    r->setId(keepId ? keepId : nextId_++);
    copyLayer(*r);
    r->stamp = placementStamp(o.transform());
    rb.record_ = r.get();
    // A body without any collider yet usually gets one in a moment (the next component added):
    // it waits for the step, so that building an object costs Bullet one insertion, not two.
    if (!r->parts.empty() || !triggers.empty())
        enterBullet(*r);
    else
        bodiesWaiting_ = true;
    for (Collider* c : triggers) {
        auto rider = makeStatic(*c, &rb, pose);
        if (!rider) continue;
        std::uint32_t id = nextId_++;
        for (const auto& [kept, keptId] : keptRiderIds_)
            if (kept == c) id = keptId;  // a rebuilt body's triggers keep their ongoing overlaps
        rider->setId(id);
        // The trigger sits on its own carrier and would otherwise report an overlap with it.
        rider->object->setIgnoreCollisionCheck(body, true);
        r->riders.push_back(std::move(rider));
    }
    iterationsDirty_ = true;
    insert(std::move(r));
}

void WorldImpl::enterBullet(Record& r) {
    btRigidBody* b = r.rigid();
    const bool kinematic = r.body->isKinematic();
    // A body without parts gets mask 0 and pairs with nothing; its riders are separate objects
    // with masks of their own.
    world_->addRigidBody(b, kinematic ? staticGroup : dynamicGroup,
                         r.parts.empty() ? 0 : (kinematic ? staticMask : dynamicMask));
    if (!r.body->useGravity()) b->setGravity(btVector3(0, 0, 0));
    r.inBullet = true;
}

void WorldImpl::removeBody(Rigidbody& rb) {
    Record* r = rb.record_;
    if (!r) return;
    // Saved before the record goes, for the next addBody.
    rb.velocity_ = toVec(r->rigid()->getLinearVelocity());
    rb.angularVelocity_ = toVec(r->rigid()->getAngularVelocity());
    for (auto& rider : r->riders) removeRecordFromWorld(*rider);
    removeRecordFromWorld(*r);
    rb.record_ = nullptr;
    take(*r);
    iterationsDirty_ = true;
}

// Removes the body and builds it anew, so changed colliders, mass or kinematic setting take effect
// together. Id and velocities are copied first because removeBody destroys the record.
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
    // Emptied so that a later addBody cannot match a stale collider pointer and hand out an old
    // id.
    keptRiderIds_.clear();
}

// --- component hooks ---

void WorldImpl::colliderEnabled(Collider& c) {
    // Enabling the body may already have picked this collider up, since addBody takes the enabled
    // colliders of its object.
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
    // Set for solid parts and riders alike. The collider must already read as disabled when this
    // runs, or the rebuild would take it in again.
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
    // Unlike a rebuilt body, a static collider comes back under a new id.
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
    // The body's other colliders lose their records along with it, so their own calls end at the
    // check above.
    if (c.record_->body)
        removeBody(*c.record_->body);
    else
        removeStatic(c);
}

// In contrast to bodyDisabled, the colliders are not turned static here.
void WorldImpl::bodyDestroyed(Rigidbody& rb) {
    removeBody(rb);
}

void WorldImpl::sceneUnloading(Scene& scene) {
    // The whole scene goes: take its records out at once instead of one component at a time,
    // which would turn each body's colliders static on the way out.
    std::vector<Record*> doomed;
    // Collected first, removed after: each removal reorders a list and would upset a walk over it.
    // Riders are not listed, as they leave with their body.
    for (const auto* list : {&dynamic_, &kinematic_, &fixed_})
        for (const auto& r : *list)
            if (&r->gameObject->scene() == &scene) doomed.push_back(r.get());
    for (Record* r : doomed) {
        if (r->kind == RecordKind::Body)
            removeBody(*r->body);
        else
            removeStatic(*r->parts.front().collider);
    }
    contacts_.forgetPairs();
    // Bullet's broadphase numbers its proxies for as long as it lives, and the pair order, so the
    // solver's order, follows those numbers: an emptied world starts again from nothing, so that
    // the next scene plays the same whatever played before it (a replay starts there).
    if (dynamic_.empty() && kinematic_.empty() && fixed_.empty()) startAfresh();
}

void WorldImpl::bodyGravityChanged(Rigidbody& rb) {
    Record* r = rb.record_;
    if (!r) return;
    btRigidBody* b = r->rigid();
    if (rb.useGravity()) {
        // The flag governs what the world hands out, while the body keeps a gravity vector of its
        // own, so both are changed.
        b->setFlags(b->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        b->setGravity(world_->getGravity());
    } else {
        b->setFlags(b->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        b->setGravity(btVector3(0, 0, 0));
    }
    // Forced, so that it works on a frozen body too, which is flagged kinematic: it leaves the
    // sleeping state, and thawIfWoken then thaws it at the next step.
    b->activate(true);
}

void WorldImpl::bodyPassingChanged(Rigidbody& rb) {
    Record* r = rb.record_;
    if (!r) return;
    r->setPassing(rb.passesThroughDynamic());
    for (auto& rider : r->riders) rider->setPassing(rb.passesThroughDynamic());
}

void WorldImpl::bodyDampingChanged(Rigidbody& rb) {
    if (Record* r = rb.record_) r->rigid()->setDamping(dampingFor(rb.drag()), dampingFor(rb.angularDrag()));
}

// --- the step ---

void WorldImpl::syncFromTransforms(bool updateAabbs) {
    poses_.pushMoves(updateAabbs);
}

void WorldImpl::step(float dt) {
    if (iterationsDirty_) {
        // Bullet has one iteration count for the whole world, so the most demanding body sets it:
        // 6, 10 and 8 give 10. With no bodies the default returns.
        int most = 0;
        for (const auto* list : {&dynamic_, &kinematic_})
            for (const auto& r : *list) most = std::max(most, r->body->solverIterations());
        world_->getSolverInfo().m_numIterations = most > 0 ? most : Rigidbody::defaultSolverIterations;
        iterationsDirty_ = false;
    }
    if (bodiesWaiting_) {
        // A waiting body may have been rebuilt with a collider since and be in Bullet already, so
        // each record is asked.
        for (const auto* list : {&dynamic_, &kinematic_})
            for (const auto& r : *list)
                if (!r->inBullet) enterBullet(*r);
        bodiesWaiting_ = false;
    }
    // No bounds are updated here, because stepSimulation refreshes them itself.
    syncFromTransforms(false);
    // One pass over the bodies does all that each needs before the step: a thousand records
    // walked once cost a fraction of walking them three times.
    for (auto& r : dynamic_) {
        // Follows the sync, which can wake a body, and precedes the activity check below, so a
        // body thawed now counts as active.
        RestingBodies::thawIfWoken(*r);
        btRigidBody* b = r->rigid();
        // Kept because the solver overwrites it: after a hit the body's own velocity is the one it
        // left with, and velocityOf reports the one it came in with.
        r->preVelocity = b->getLinearVelocity();
        r->countStillStep(!b->isActive());
        // Touches are cleared here, counted by the contact pass after the step, then read by
        // afterStep.
        r->clearTouching();
    }

    // Zero substeps selects Bullet's variable mode: one step of exactly dt, with no time carried
    // over or interpolated.
    world_->stepSimulation(dt, 0, dt);
    ++steps_;
    // Cleared after the simulation, because the near callback asks during it whether a fixed
    // object stayed in place.
    for (auto& r : fixed_) r->setMovedSinceStep(false);

    poses_.writeBack();
    // Resting bodies freeze and thaw by the touches the contact pass counts; what that pass
    // hands the game does not depend on them.
    contacts_.collect(*dispatcher_, freezesResting_);
    // Runs before the listeners, so the walk over dynamic_ is finished before game code can add or
    // remove bodies.
    if (freezesResting_) RestingBodies::afterStep(dynamic_, dt);
    contacts_.callListeners();
    contacts_.deliver();
}

btVector3 WorldImpl::velocityOf(const Record& r) {
    if (!r.body || !r.body->record_) return btVector3(0, 0, 0);
    const Record& b = *r.body->record_;
    // preVelocity is filled for dynamic bodies alone, so a kinematic one gives its current
    // velocity. For a trigger, r.body is the carrier, whose record is read here.
    return r.body->isKinematic() ? b.rigid()->getLinearVelocity() : b.preVelocity;
}

// --- counts, shapes ---

BodyCounts WorldImpl::counts() const {
    BodyCounts c;
    c.dynamic = static_cast<int>(dynamic_.size());
    c.kinematic = static_cast<int>(kinematic_.size());
    c.staticColliders = static_cast<int>(fixed_.size());
    // Frozen bodies count as sleeping, since freeze() puts them in that state. Riders appear in
    // none of the counts.
    for (const auto* list : {&dynamic_, &kinematic_})
        for (const auto& r : *list)
            if (r->object->getActivationState() == ISLAND_SLEEPING) ++c.sleeping;
    return c;
}

// On false, shape and world are left untouched.
bool WorldImpl::colliderShape(const Collider& c, const btCollisionShape*& shape, btTransform& world) const {
    const Record* r = c.record_;
    if (!r) return false;
    const auto i = static_cast<size_t>(c.childIndex_);
    if (i >= r->parts.size()) return false;
    shape = r->parts[i].shape.get();
    // A static collider's offset is already in its object's transform and its local part is
    // identity; a body's part adds its own offset here.
    world = r->object->getWorldTransform() * r->parts[i].local;
    return true;
}

}  // namespace platform::detail
