// Object ownership and the per-frame passes of a scene.
#include "platform/core/Scene.h"

#include <algorithm>
#include <atomic>
#include <unordered_set>

#include "platform/core/Application.h"
#include "platform/core/Log.h"

namespace platform {
namespace {
// Ids of objects made while no application runs (a test's bare scene); a run numbers its own.
std::atomic<std::uint32_t> idsOutsideAnyRun{1};
std::uint32_t nextObjectId() {
    return Application::exists() ? Application::current().newObjectId() : idsOutsideAnyRun++;
}
// Shared by all scenes and not reset between runs, so a number once given out keeps its meaning
// for the life of the process.
std::size_t typeSlots = 0;

// Called after onDestroy, so a routine or delayed call that a component began in its last hooks is
// stopped as well.
void deliverDestroy(GameObject& o) {
    for (const auto& c : o.components()) {
        c->stopAllRoutines();
        c->cancelInvoke();
    }
}
}  // namespace

// Whether the scene belongs to a run is settled here, once: one made while no application runs
// keeps its own change records and a null run_, even if an application starts later.
Scene::Scene(std::string name, bool runs)
    : name_(std::move(name)),
      runs_(runs),
      changes_(Application::exists() ? &Application::current().sceneChanges() : &ownChanges_),
      placements_(Application::exists() ? &Application::current().placementChanges() : &ownPlacements_),
      run_(Application::exists() ? &Application::current() : nullptr) {
    if (run_) run_->sceneMade(*this);
}

std::size_t Scene::newTypeSlot() {
    return typeSlots++;
}

void Scene::refuse(std::string_view why) {
    refused_ = true;
    Log::error(name_ + ": " + std::string(why));
}

Scene::~Scene() {
    removeEverything();
    // After endWithRun run_ is null, so the application is not told twice.
    if (run_) run_->sceneGone(*this);
}

// For a scene that may outlive its application: it lets go of everything that points into the run,
// and its destructor then finds nothing left to remove or report.
void Scene::endWithRun() {
    if (!run_) return;
    // Must come while running_ is still true, or the components would miss onDisable and
    // onDestroy.
    removeEverything();
    run_->sceneGone(*this);
    run_ = nullptr;
    running_ = false;
    byType_.clear();
    // The run's records end with the application, so the scene turns back to its own.
    changes_ = &ownChanges_;
    placements_ = &ownPlacements_;
}

// Works in two passes: all components get their last calls while all objects still exist, and only
// then are the objects deleted, last made first.
void Scene::removeEverything() {
    // Children first, so no destructor meets a parent that is already gone.
    for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) {
        for (const auto& c : (*it)->components()) {
            // Only a component that was told it is enabled is told of the opposite. The flag is
            // cleared before the call so that the notice cannot be given twice.
            if (running_ && c->enableNotified_) {
                c->enableNotified_ = false;
                c->onDisable();
            }
            if (running_ && c->awoken_) c->onDestroy();
        }
    }
    while (!objects_.empty()) {
        objectsChanged();  // a destructor that looks for objects must not be handed one that is gone
        objects_.pop_back();
    }
}

// The vector owns the object by pointer, so the reference stays good when objects_ grows.
GameObject& Scene::adopt(std::unique_ptr<GameObject> object) {
    objects_.push_back(std::move(object));
    return *objects_.back();
}

// The new object goes to the end of objects_, behind a parent that is already there. The backward
// loops that delete children first build on this order.
GameObject& Scene::createObject(std::string name, Transform* parent) {
    GameObject& o = adopt(std::make_unique<GameObject>(*this, std::move(name), nextObjectId()));
    if (parent) {
        o.transform_.parent_ = parent;
        parent->children_.push_back(&o.transform_);
    }
    objectsChanged();
    return o;
}

// Copies the original and, by recursion, its children. Nothing is awoken here; instantiate does
// that when the tree is whole. The copy gets an id of its own.
GameObject& Scene::copyTree(const GameObject& original, Transform* parent) {
    GameObject& copy = adopt(std::make_unique<GameObject>(*this, original.name_, nextObjectId()));
    copy.tag_ = original.tag_;
    copy.layer_ = original.layer_;
    copy.activeSelf_ = original.activeSelf_;
    copy.transform_.localPosition_ = original.transform_.localPosition_;
    copy.transform_.localRotation_ = original.transform_.localRotation_;
    copy.transform_.localScale_ = original.transform_.localScale_;
    if (parent) {
        copy.transform_.parent_ = parent;
        parent->children_.push_back(&copy.transform_);
    }
    for (const auto& c : original.components_) {
        auto cloned = c->clone();
        // The clone must be tied to the copy before anything calls it, since it reaches its object
        // through owner_.
        cloned->owner_ = &copy;
        // Without this startAndUpdate and interfacePass would pass over the copy.
        copy.framed_ = copy.framed_ || cloned->framed_;
        copy.components_.push_back(std::move(cloned));
    }
    copy.lookups_.clear();
    objectsChanged();
    for (const Transform* child : original.transform_.children_)
        copyTree(child->gameObject(), &copy.transform_);
    return copy;
}

GameObject& Scene::instantiate(const GameObject& original, Transform* parent) {
    // Copies are appended, so this index marks where they begin: with 10 objects before and a tree
    // of 3, they stand at 10 to 12.
    const size_t first = objects_.size();
    GameObject& root = copyTree(original, parent);
    if (running_) {
        // Awake the whole copy only once it is complete, so awake sees its children.
        for (size_t i = first; i < objects_.size(); ++i) {
            GameObject& o = *objects_[i];
            if (o.activeInHierarchy()) o.notifyActivation(true);
        }
    }
    return root;
}

// Only marks the object and all below it; references to them hold until removeDestroyed frees
// them. A second call does nothing.
void Scene::destroy(GameObject& object) {
    if (object.destroyed_) return;
    std::vector<GameObject*> subtree;
    collectSubtree(object, subtree);
    for (GameObject* o : subtree) o->destroyed_ = true;
    objectsChanged();
}

// Parents come before their children in out, with root itself first.
void Scene::collectSubtree(GameObject& root, std::vector<GameObject*>& out) const {
    out.push_back(&root);
    for (Transform* child : root.transform_.children_) collectSubtree(child->gameObject(), out);
}

// "City/Roads/3" takes each parentless object named "City" and asks its transform for "Roads/3"; a
// bare name matches at any depth. Inactive results are passed over, and the first match in
// objects_ order wins.
GameObject* Scene::find(std::string_view nameOrPath) const {
    const auto slash = nameOrPath.find('/');
    if (slash != std::string_view::npos) {
        const std::string_view rootName = nameOrPath.substr(0, slash);
        for (const auto& o : objects_) {
            if (o->destroyed_ || o->transform_.parent_ || o->name_ != rootName) continue;
            if (Transform* t = o->transform_.find(nameOrPath.substr(slash + 1)))
                if (t->gameObject().activeInHierarchy()) return &t->gameObject();
        }
        return nullptr;
    }
    for (const auto& o : objects_)
        if (!o->destroyed_ && o->name_ == nameOrPath && o->activeInHierarchy()) return o.get();
    return nullptr;
}

// Does nothing for a scene made with runs false or one already running.
void Scene::beginRunning() {
    if (!runs_ || running_) return;
    running_ = true;
    // Goes by index and reads the size anew each time, because an awoken component may create
    // objects and so move the vector's storage.
    for (size_t i = 0; i < objects_.size(); ++i) {
        GameObject& o = *objects_[i];
        if (!o.destroyed_ && o.activeInHierarchy()) o.notifyActivation(true);
    }
}

// The loops here allow objects_ to grow but not to shrink, so removeDestroyed, and moveTo out of
// this scene, belong between passes.
void Scene::startAndUpdate() {
    if (!running_) return;
    // Every start of the frame runs before any update, including components created by a start.
    // An object none of whose components has a start, update or onInterface of its own has
    // nothing to run here (its pieces of rubble, say): it is passed over at once.
    for (size_t i = 0; i < objects_.size(); ++i) {
        GameObject& o = *objects_[i];
        if (!o.framed_ || o.destroyed_ || !o.activeInHierarchy()) continue;
        for (size_t k = 0; k < o.components_.size(); ++k) {
            Component& c = *o.components_[k];
            if (!c.started_ && c.enabled_ && c.awoken_) {
                // Set before the call, so that start runs once even if it leads back here. A
                // disabled component keeps its start for the first frame in which it is enabled.
                c.started_ = true;
                c.start();
            }
        }
    }
    const size_t count = objects_.size();  // objects made during updates wait for the next frame
    for (size_t i = 0; i < count; ++i) {
        GameObject& o = *objects_[i];
        if (!o.framed_ || o.destroyed_ || !o.activeInHierarchy()) continue;
        for (size_t k = 0; k < o.components_.size(); ++k) {
            Component& c = *o.components_[k];
            // A component added during this loop has not started yet, so its first update comes
            // after its start in a later frame.
            if (c.started_ && c.enabled_) c.update();
        }
    }
}

void Scene::interfacePass() {
    if (!running_) return;
    // As with updates, objects made during the pass are left out of it.
    const size_t count = objects_.size();
    for (size_t i = 0; i < count; ++i) {
        GameObject& o = *objects_[i];
        if (!o.framed_ || o.destroyed_ || !o.activeInHierarchy()) continue;
        for (size_t k = 0; k < o.components_.size(); ++k) {
            Component& c = *o.components_[k];
            if (c.started_ && c.enabled_) c.onInterface();
        }
    }
}

// Goes in steps: last calls to the components, unlinking from surviving parents, deletion, then
// removal of the empty slots. The last calls come first so that they still find all doomed objects
// and their parents in place.
void Scene::removeDestroyed() {
    std::unordered_set<const GameObject*> doomed;
    for (const auto& o : objects_)
        if (o->destroyed_) doomed.insert(o.get());
    if (doomed.empty()) return;
    for (const auto& o : objects_) {
        if (!o->destroyed_) continue;
        for (const auto& c : o->components_) {
            if (running_ && c->enableNotified_) {
                c->enableNotified_ = false;
                c->onDisable();
            }
            if (running_ && c->awoken_) c->onDestroy();
        }
        deliverDestroy(*o);
    }
    for (const auto& o : objects_) {
        if (!o->destroyed_) continue;
        Transform* parent = o->transform_.parent_;
        // Only a parent that stays needs its child list mended; the list of a doomed parent goes
        // with it.
        if (parent && !doomed.count(&parent->gameObject())) {
            auto& siblings = parent->children_;
            siblings.erase(std::remove(siblings.begin(), siblings.end(), &o->transform_), siblings.end());
        }
    }
    // Delete children before parents (reverse load order), then drop the empty slots.
    for (auto it = objects_.rbegin(); it != objects_.rend(); ++it)
        if ((*it)->destroyed_) it->reset();
    objects_.erase(std::remove(objects_.begin(), objects_.end(), nullptr), objects_.end());
    objectsChanged();
}

// Hands ownership of a whole subtree to target. The objects keep their addresses and their
// relative order, so parents stay ahead of their children.
void Scene::moveTo(GameObject& root, Scene& target) {
    std::vector<GameObject*> subtree;
    collectSubtree(root, subtree);
    std::unordered_set<const GameObject*> moving(subtree.begin(), subtree.end());
    for (auto& slot : objects_) {
        // Slots already moved from are null, and are dropped together after the loop.
        if (slot && moving.count(slot.get())) {
            slot->scene_ = &target;
            target.objects_.push_back(std::move(slot));
        }
    }
    objects_.erase(std::remove(objects_.begin(), objects_.end(), nullptr), objects_.end());
    objectsChanged();
    // Objects from a scene that was not running get their activation now. Between two running
    // scenes they already had it. The walk uses subtree, as awoken components may add to
    // target.objects_.
    if (target.running_ && !running_) {
        for (GameObject* o : subtree)
            if (o->activeInHierarchy()) o->notifyActivation(true);
    }
}

}  // namespace platform
