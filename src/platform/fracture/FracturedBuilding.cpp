// Bond topology, strikes and the support rule of fractured buildings.
#include "platform/fracture/FracturedBuilding.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/fracture/Chunk.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace platform {
namespace {
// Buildings with detachments whose support has not been checked yet, in order of detachment.
// Kept by the running application, so no run meets another's.
struct PendingSupport {
    // A building is on this list at most once, and only while its pending_ flag is set;
    // markPending and clearPending change the two together.
    std::vector<FracturedBuilding*> list;
};
std::vector<FracturedBuilding*>& pendingBuildings() {
    return Application::current().values().get<PendingSupport>().list;
}

// Distance from p to the box, 0 inside it.
float distanceTo(const Bounds& b, const Vector3& p) {
    // Clamping each axis on its own gives the nearest point of the box. For a box from 0 to 1 and
    // p = (2, 0.5, 0.5) that is (1, 0.5, 0.5), so the distance is 1.
    const Vector3 nearest = glm::clamp(p, b.min, b.max);
    return glm::length(p - nearest);
}
}  // namespace

// Packs the bonds into one flat neighbour array in two passes: count per chunk, then fill. Three
// chunks with bonds 0-1 and 1-2 give offsets 0, 1, 3, 4 and neighbours 1 | 0, 2 | 1. Each bond is
// stored from both ends, which the flood in fall() relies on; a pair given twice is stored twice.
FracturedBuilding::FracturedBuilding(int chunkCount, const std::vector<std::array<int, 2>>& bonds,
                                     const std::vector<bool>& ground, float strength) {
    const int n = std::max(chunkCount, 0);
    Topology t;
    // One entry more than there are chunks, so offsets[i + 1] exists for the last chunk too, and
    // back() is the total.
    t.offsets.assign(static_cast<size_t>(n) + 1, 0);
    t.ground.assign(static_cast<size_t>(n), 0);
    // A ground list shorter than the chunk count leaves the rest off the ground; extra entries are
    // ignored.
    for (int i = 0; i < n && i < static_cast<int>(ground.size()); ++i)
        t.ground[static_cast<size_t>(i)] = ground[static_cast<size_t>(i)];
    // Both passes must use this same test, or the fill would write past the slots that were
    // counted. A chunk bonded to itself is dropped as well.
    auto valid = [n](const std::array<int, 2>& b) {
        return b[0] >= 0 && b[1] >= 0 && b[0] < n && b[1] < n && b[0] != b[1];
    };
    for (const auto& b : bonds)
        if (valid(b)) {
            // Counts go one slot further on, so that the running sum below turns them into start
            // positions.
            ++t.offsets[static_cast<size_t>(b[0]) + 1];
            ++t.offsets[static_cast<size_t>(b[1]) + 1];
        }
    for (int i = 0; i < n; ++i) t.offsets[static_cast<size_t>(i) + 1] += t.offsets[static_cast<size_t>(i)];
    t.neighbours.assign(static_cast<size_t>(t.offsets.back()), 0);
    // A write cursor per chunk, starting at its first slot; after the fill each stands at the
    // start of the next chunk's range.
    std::vector<int> fill(t.offsets.begin(), t.offsets.end() - 1);
    for (const auto& b : bonds)
        if (valid(b)) {
            t.neighbours[static_cast<size_t>(fill[static_cast<size_t>(b[0])]++)] = b[1];
            t.neighbours[static_cast<size_t>(fill[static_cast<size_t>(b[1])]++)] = b[0];
        }
    // Sorted neighbour lists: the walk order depends on the bonds only, not on the file's order.
    for (int i = 0; i < n; ++i)
        std::sort(t.neighbours.begin() + t.offsets[static_cast<size_t>(i)],
                  t.neighbours.begin() + t.offsets[static_cast<size_t>(i) + 1]);
    topology_ = std::make_shared<const Topology>(std::move(t));
    // An unusable strength leaves the default in place, here without an error line.
    if (std::isfinite(strength) && strength > 0) strength_ = strength;
}

// The topology never changes after construction, so copies share it. The pending flag, the
// supporters and the child lookup start empty: they describe the original's own children and its
// place in the pending list.
FracturedBuilding::FracturedBuilding(const FracturedBuilding& other)
    : Cloneable<FracturedBuilding>(other),
      topology_(other.topology_),
      strength_(other.strength_),
      strikeRadius_(other.strikeRadius_),
      strikeSpeed_(other.strikeSpeed_),
      loadShare_(other.loadShare_) {}

// The pending list holds plain pointers, so a building must leave it before it goes.
FracturedBuilding::~FracturedBuilding() {
    clearPending();
}

int FracturedBuilding::chunkCount() const {
    return static_cast<int>(topology_->ground.size());
}

// The span looks into the shared topology, so it is good only as long as that lives. An index out
// of range gives an empty span.
std::span<const int> FracturedBuilding::neighbours(int index) const {
    if (index < 0 || index >= chunkCount()) return {};
    const auto i = static_cast<size_t>(index);
    return std::span<const int>(topology_->neighbours)
        .subspan(static_cast<size_t>(topology_->offsets[i]),
                 static_cast<size_t>(topology_->offsets[i + 1] - topology_->offsets[i]));
}

bool FracturedBuilding::isGround(int index) const {
    return index >= 0 && index < chunkCount() && topology_->ground[static_cast<size_t>(index)] != 0;
}

void FracturedBuilding::setStrength(float strength) {
    if (!std::isfinite(strength) || strength <= 0) {
        Log::error("FracturedBuilding on '" + gameObject().path() +
                   "': strength must be positive and finite");
        return;
    }
    strength_ = strength;
}

void FracturedBuilding::setStrikeRadius(float radius) {
    if (!std::isfinite(radius) || radius < 0) {
        Log::error("FracturedBuilding on '" + gameObject().path() +
                   "': strike radius must be finite and not negative");
        return;
    }
    strikeRadius_ = radius;
}

void FracturedBuilding::setStrikeSpeed(float speed) {
    if (!std::isfinite(speed) || speed < 0) {
        Log::error("FracturedBuilding on '" + gameObject().path() +
                   "': strike speed must be finite and not negative");
        return;
    }
    strikeSpeed_ = speed;
}

std::vector<Chunk*> FracturedBuilding::chunks() const {
    // Chunks may be destroyed, copied with the object or added to a child later: the lookup is
    // kept only while every child (the same object, by its id) and its number of components are
    // as they were (components are never taken off an object, so a kept chunk is still its child's).
    const std::vector<Transform*>& children = transform().children();
    bool same = childChunks_.size() == children.size();
    for (size_t i = 0; same && i < children.size(); ++i)
        same = childChunks_[i].child == children[i] && childChunks_[i].id == children[i]->gameObject().id() &&
               childChunks_[i].components == children[i]->gameObject().components().size();
    if (!same) {
        childChunks_.clear();
        for (const Transform* child : children)
            childChunks_.push_back({child, child->gameObject().id(), child->gameObject().components().size(),
                                    child->gameObject().getComponent<Chunk>()});
    }
    // The result has one slot for each index, so callers can index it without a size check but
    // must test for null. When two children carry the same index, the first in child order wins.
    std::vector<Chunk*> out(static_cast<size_t>(chunkCount()), nullptr);
    for (const ChildChunk& entry : childChunks_) {
        // Asked on each call rather than kept with the lookup, since being destroyed need not
        // change the child list, the ids or the component counts.
        if (entry.child->gameObject().isDestroyed()) continue;
        Chunk* c = entry.chunk;
        if (c && c->index() >= 0 && c->index() < chunkCount() && !out[static_cast<size_t>(c->index())])
            out[static_cast<size_t>(c->index())] = c;
    }
    return out;
}

int FracturedBuilding::attachedCount() const {
    int n = 0;
    for (Chunk* c : chunks())
        if (c && c->isAttached()) ++n;
    return n;
}

// Later detachments before the next check find the flag set, so the building keeps the place its
// first one gave it.
void FracturedBuilding::markPending() {
    if (pending_) return;
    pending_ = true;
    pendingBuildings().push_back(this);
}

void FracturedBuilding::clearPending() {
    if (!pending_) return;
    pending_ = false;
    auto& list = pendingBuildings();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// Only loosens the chunk and notes the building. What it held up stays attached until applySupport
// runs.
bool FracturedBuilding::detach(int index) {
    if (index < 0 || index >= chunkCount()) return false;
    Chunk* c = chunks()[static_cast<size_t>(index)];
    if (!c || !c->loosen()) return false;
    markPending();
    return true;
}

// Reaches the struck chunk and its direct neighbours only; chunks further off come loose through
// the support check, if at all.
void FracturedBuilding::strike(Chunk& struck, const Vector3& point, const Vector3& impulse) {
    if (!struck.isAttached()) return;
    const std::vector<Chunk*> all = chunks();
    std::vector<Chunk*> freed{&struck};
    for (int n : neighbours(struck.index())) {
        Chunk* c = all[static_cast<size_t>(n)];
        if (!c || !c->isAttached()) continue;
        const Collider* shape = c->gameObject().getComponent<Collider>();
        // Without a collider the box shrinks to the chunk's position, and the test becomes a plain
        // distance between points.
        const Bounds b =
            shape ? shape->bounds() : Bounds{c->transform().position(), c->transform().position()};
        if (distanceTo(b, point) <= strikeRadius_) freed.push_back(c);
    }
    // Loosening has to come before the impulse below, because a kinematic body does not respond to
    // impulses.
    for (Chunk* c : freed) c->loosen();
    markPending();
    // The struck chunk was immovable when the solver met it: it takes the blow now.
    if (Rigidbody* rb = struck.body()) rb->addForce(impulse, ForceMode::Impulse);
}

// A new share does not mark the building pending: it first counts at the next check that follows a
// detachment, or in predictFall.
void FracturedBuilding::setLoadShare(float share) {
    if (!std::isfinite(share) || share < 0 || share > 1) {
        Log::error("FracturedBuilding on '" + gameObject().path() + "': load share must be within 0 to 1");
        return;
    }
    loadShare_ = share;
}

// Runs once and is then kept, so a supporter that falls later still counts in the total the load
// share is measured against. Ground chunks get no supporters, which exempts them from the load
// rule.
void FracturedBuilding::noteSupporters(const std::vector<Chunk*>& all) const {
    if (!supporters_.empty()) return;
    const int n = chunkCount();
    supporters_.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        if (!all[static_cast<size_t>(i)] || isGround(i)) continue;
        // The margin of 0.05 keeps chunks standing side by side from counting as each other's
        // support. For a chunk at height 3, a neighbour at 2.97 does not count and one at 2.9
        // does.
        const float y = all[static_cast<size_t>(i)]->transform().position().y;
        for (int j : neighbours(i))
            if (all[static_cast<size_t>(j)] &&
                all[static_cast<size_t>(j)]->transform().position().y < y - 0.05f)
                supporters_[static_cast<size_t>(i)].push_back(j);
    }
}

// Lowers flags by the load rule first and then by the path to the ground, as chunks lost to load
// may cut the path of others. It touches no chunk, so applySupport and predictFall share it.
// noteSupporters must have run before, since supporters_ is read by index.
void FracturedBuilding::fall(std::vector<char>& attached) const {
    const int n = chunkCount();
    // The load rule walks in index order until nothing more gives way: the same breaks give the
    // same fall.
    if (loadShare_ > 0)
        for (bool again = true; again;) {
            again = false;
            for (int i = 0; i < n; ++i) {
                const auto& below = supporters_[static_cast<size_t>(i)];
                // A chunk with nothing below it, such as one hung from the side, is left to the
                // path rule.
                if (below.empty() || !attached[static_cast<size_t>(i)]) continue;
                const auto holding = std::count_if(
                    below.begin(), below.end(), [&](int j) { return attached[static_cast<size_t>(j)] != 0; });
                // With a share of 0.5 and four supporters, two still holding is enough (2 < 2 is
                // false) and one is not. With a share of 1 the loss of any supporter brings the
                // chunk down.
                if (static_cast<float>(holding) < loadShare_ * static_cast<float>(below.size())) {
                    attached[static_cast<size_t>(i)] = 0;
                    // This may undermine a chunk of lower index already passed, hence another
                    // round. Each round that repeats has cleared at least one flag, so the loop
                    // ends.
                    again = true;
                }
            }
        }
    // Flood along the bonds from the ground chunks that are still attached.
    std::vector<char> held(static_cast<size_t>(n), 0);
    std::vector<int> queue;
    queue.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        if (isGround(i) && attached[static_cast<size_t>(i)]) {
            held[static_cast<size_t>(i)] = 1;
            queue.push_back(i);
        }
    // The queue grows while it is walked, so it is read by index and its size is asked for anew
    // each time.
    for (size_t head = 0; head < queue.size(); ++head)
        for (int j : neighbours(queue[head]))
            if (!held[static_cast<size_t>(j)] && attached[static_cast<size_t>(j)]) {
                // Marked when queued, not when visited, so a chunk enters the queue once at most.
                held[static_cast<size_t>(j)] = 1;
                queue.push_back(j);
            }
    // Groups bonded only to each other drop here. The load rule need not run again: an attached
    // neighbour of an unreached chunk is itself unreached, so no chunk that stays loses a
    // supporter in this step.
    for (int i = 0; i < n; ++i)
        if (!held[static_cast<size_t>(i)]) attached[static_cast<size_t>(i)] = 0;
}

// Works out the whole fall on flags first and only then loosens bodies, so one call settles the
// building.
int FracturedBuilding::applySupport() {
    if (!pending_) return 0;
    clearPending();
    const std::vector<Chunk*> all = chunks();
    const int n = chunkCount();
    noteSupporters(all);
    std::vector<char> attached(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i)
        attached[static_cast<size_t>(i)] =
            all[static_cast<size_t>(i)] && all[static_cast<size_t>(i)]->isAttached();
    fall(attached);
    int freed = 0;
    // Chunks already free also have a zero flag; asking isAttached again keeps them out of the
    // count.
    for (int i = 0; i < n; ++i)
        if (all[static_cast<size_t>(i)] && all[static_cast<size_t>(i)]->isAttached() &&
            !attached[static_cast<size_t>(i)] && all[static_cast<size_t>(i)]->loosen())
            ++freed;
    return freed;
}

// The count includes the loosened chunks themselves: if two are named and three more would follow,
// the result is 5. If no check has run yet, this call is the one that notes the supporters.
int FracturedBuilding::predictFall(std::span<const int> loosened) const {
    const std::vector<Chunk*> all = chunks();
    const int n = chunkCount();
    noteSupporters(all);
    std::vector<char> attached(static_cast<size_t>(n), 0);
    int before = 0;
    for (int i = 0; i < n; ++i) {
        attached[static_cast<size_t>(i)] =
            all[static_cast<size_t>(i)] && all[static_cast<size_t>(i)]->isAttached();
        before += attached[static_cast<size_t>(i)];
    }
    // Indices out of range are skipped. One named twice or already free adds nothing, as only
    // chunks attached beforehand are in the count.
    for (int k : loosened)
        if (k >= 0 && k < n) attached[static_cast<size_t>(k)] = 0;
    fall(attached);
    return before - static_cast<int>(std::count(attached.begin(), attached.end(), 1));
}

// A building marked pending during the walk is not in the copy and waits for the next call.
void FracturedBuilding::applyPendingSupport() {
    // applySupport takes each building off the list; a copy keeps the walk simple.
    const std::vector<FracturedBuilding*> pending = pendingBuildings();
    for (FracturedBuilding* b : pending) b->applySupport();
}

}  // namespace platform
