// The writers of one play's state; each tells the subscribers after the value has changed.
#include "level/LevelSession.h"

#include <algorithm>

namespace topple {

// Listeners run inside the writer's call and may call another writer, which nests a second round
// within the first.
void LevelSession::tell(Change change) const {
    // A subscriber may subscribe another: index, so that growth does not invalidate the walk.
    for (std::size_t k = 0; k < listeners_.size(); ++k) listeners_[k](change);
}

void LevelSession::begin(int stage, int shotsAllowed) {
    begun_ = true;
    stage_ = stage;
    placed_.clear();
    // Stage goes out before the allowance is stored: a subscriber that needs shotsLeft() must wait
    // for Shots.
    tell(Change::Stage);
    shotsLeft_ = shotsAllowed;
    tell(Change::Shots);
}

void LevelSession::fireShot() {
    shotsFired_ += 1;
    shotsLeft_ -= 1;
    tell(Change::Shots);
}

int LevelSession::fireShot(const Shot& launch) {
    shots_.push_back(launch);
    // A contact carried in by the caller would make noteFirstContact ignore the real one.
    shots_.back().firstContact.reset();
    // The launch is stored by now, so subscribers told of Shots already find it in shots().
    fireShot();
    return static_cast<int>(shots_.size()) - 1;
}

void LevelSession::noteFirstContact(int shot, const FirstContact& contact) {
    if (shot < 0 || shot >= static_cast<int>(shots_.size())) return;
    auto& first = shots_[static_cast<size_t>(shot)].firstContact;
    if (first) return;
    first = contact;
    tell(Change::ShotMet);
}

const char* LevelSession::kindName(FirstContact::Kind kind) {
    switch (kind) {
        case FirstContact::Kind::Piece:
            return "piece";
        case FirstContact::Kind::Rubble:
            return "rubble";
        case FirstContact::Kind::Ground:
            return "ground";
    }
    return "ground";
}

// Shots goes first, so displays have the new count before ShotsGranted closes the out-of-shots
// panel.
void LevelSession::grantShots(int shots) {
    shotsLeft_ += shots;
    tell(Change::Shots);
    tell(Change::ShotsGranted);
}

// Pieces are matched by address, so one that touches the ground repeatedly counts once.
bool LevelSession::recordPiece(platform::GameObject& piece) {
    if (std::find(recorded_.begin(), recorded_.end(), &piece) != recorded_.end()) return false;
    recorded_.push_back(&piece);
    tell(Change::PieceRecorded);
    return true;
}

void LevelSession::setThreshold(int pieces) {
    // The controller sets the threshold again at each completion check; an unchanged value stays
    // silent.
    if (threshold_ == pieces) return;
    threshold_ = pieces;
    tell(Change::Threshold);
}

void LevelSession::raiseShotFlag(const platform::Vector3& impact) {
    // The point is stored before the message, so a subscriber can read impactPoint() at once.
    // Lowering the flag leaves it in place.
    impact_ = impact;
    shotFlag_ = true;
    tell(Change::ShotFlag);
}

void LevelSession::lowerShotFlag() {
    shotFlag_ = false;
    tell(Change::ShotFlag);
}

void LevelSession::awardStars(int stars) {
    stars_ = stars;
    tell(Change::Stars);
}

}  // namespace topple
