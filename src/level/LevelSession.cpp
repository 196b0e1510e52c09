// The writers of one play's state; each tells the subscribers after the value has changed.
#include "level/LevelSession.h"

#include <algorithm>

namespace topple {

void LevelSession::tell(Change change) const {
    // A subscriber may subscribe another: index, so that growth does not invalidate the walk.
    for (std::size_t k = 0; k < listeners_.size(); ++k) listeners_[k](change);
}

void LevelSession::begin(int stage, int shotsAllowed) {
    begun_ = true;
    stage_ = stage;
    placed_.clear();
    tell(Change::Stage);
    shotsLeft_ = shotsAllowed;
    tell(Change::Shots);
}

void LevelSession::fireShot() {
    shotsFired_ += 1;
    shotsLeft_ -= 1;
    tell(Change::Shots);
}

void LevelSession::grantShots(int shots) {
    shotsLeft_ += shots;
    tell(Change::Shots);
    tell(Change::ShotsGranted);
}

bool LevelSession::recordPiece(platform::GameObject& piece) {
    if (std::find(recorded_.begin(), recorded_.end(), &piece) != recorded_.end()) return false;
    recorded_.push_back(&piece);
    tell(Change::PieceRecorded);
    return true;
}

void LevelSession::setThreshold(int pieces) {
    if (threshold_ == pieces) return;
    threshold_ = pieces;
    tell(Change::Threshold);
}

void LevelSession::raiseShotFlag(const platform::Vector3& impact) {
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
