// The level controller: start sequence, stage loading, controls, completion and stars.
#include "level/manager.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "catalogue/HandleStages.h"
#include "level/RewardOffer.h"
#include "menus/UiManager.h"
#include "menus/adjustCamera.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/storage/ProgressStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "progress/Constantes.h"

namespace topple {

using platform::GameObject;
using platform::Log;
using platform::SceneManager;
using platform::Vector3;

platform::Instance<manager> manager::instance;
platform::RunValue<int> manager::buildingparts{0};
platform::RunValue<std::optional<ShownCompletion>> manager::showCompletion{std::nullopt};

namespace {
platform::ProgressStore& store() {
    return platform::ProgressStore::current();
}

// Scene references may be unset, so the label and activation helpers here skip a null object
// instead of making each caller test it.
void setLabel(GameObject* object, const std::string& text) {
    if (!object) return;
    if (auto* label = object->getComponent<platform::Text>()) label->text = text;
}
void setLabel(platform::Text* label, const std::string& text) {
    if (label) label->text = text;
}
void setActive(GameObject* object, bool active) {
    if (object) object->setActive(active);
}

// The whole name must be a number: "12" gives 12, while "12a", an empty name or a value too large
// for int gives -1, which loadLevel treats as a building that cannot be loaded.
int parseBuildingNumber(const std::string& name) {
    int value = -1;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), value);
    return error == std::errc() && end == name.data() + name.size() ? value : -1;
}

}  // namespace

// Tells watchLastShot whether a late win is still possible. Pieces already recorded on the ground
// carry the tag "floor" and so no longer count, and kinematic bodies, such as a burst ball, are
// skipped.
bool manager::somethingMoving() const {
    for (const auto& object : SceneManager::activeScene().objects()) {
        if (!object->activeInHierarchy()) continue;
        const bool piece = object->compareTag("Bullet");
        const bool ball = object->compareTag("ballhit");
        if (!piece && !ball) continue;
        auto* body = object->getComponent<platform::Rigidbody>();
        if (!body || body->isKinematic()) continue;
        // Without this test an object falling for ever would hold watchLastShot to its full time
        // limit.
        if (object->transform().position().y < -50.0f) continue;  // fell off the world
        if (glm::length(body->velocity()) > 0.5f) return true;
    }
    return false;
}

// invoke finds "hideStageCard" and "levelCompleted" through these names, so a string changed here
// must change at the invoke call too.
manager::manager() {
    registerMethod("goback", &manager::goback);
    registerMethod("restartlevel", &manager::restartlevel);
    registerMethod("nextLevel", &manager::nextLevel);
    registerMethod("goToStageSelection", &manager::goToStageSelection);
    registerMethod("playgame", &manager::playgame);
    registerMethod("OpenSetttingPanal", &manager::OpenSetttingPanal);
    registerMethod("CloseSetttingPanal", &manager::CloseSetttingPanal);
    registerMethod("setSoundActive", &manager::setSoundActive);
    registerMethod("wachVideo", &manager::wachVideo);
    registerMethod("checkBullet0", &manager::checkBullet0);
    registerMethod("replaylevel", &manager::replaylevel);
    registerMethod("hideStageCard", &manager::hideStageCard);
    registerMethod("levelCompleted", &manager::levelCompleted);
    registerMethod("destroyallbuilding", &manager::destroyallbuilding);
}

manager::~manager() {
    instance.withdraw(*this);
}

int manager::stageIndex() const {
    if (custom_) return std::clamp(custom_->difficulty, 0, HandleStages::stageCount - 1);
    // loadLevel already brought "PlayLevel" into range; this guards readers against a store
    // changed behind the level's back.
    return std::clamp(store().getInt(Constantes::PLAY_LEVEL, 0), 0, HandleStages::stageCount - 1);
}

const std::vector<manager::PlacedBuilding>& manager::placedBuildings() const {
    static const std::vector<PlacedBuilding> none;
    return session ? session->placedBuildings() : none;
}

const StageModel& manager::stageModel() const {
    if (customModel_) return *customModel_;
    return *HandleStages::listStages()[static_cast<size_t>(playedStage_)];
}

void manager::start() {
    if (!session) {
        // Built without a scene's session: this controller keeps a play of its own.
        ownSession_ = std::make_shared<LevelSession>();
        session = ownSession_.get();
    }
    session->subscribe([this](LevelSession::Change change) { follow(change); });
    shown_ = showCompletion.get();
    showCompletion = std::nullopt;
    setActive(imageVerte, false);
    Log::debug("Start debut");
    if (GameObject* ads = SceneManager::find("AdManager")) {
        Log::debug("admanager different de null");
        adHelper = ads->getComponent<RewardOffer>();
        if (adHelper) adHelper->payInto(session->weak_from_this());
    }
    // A new scene's session starts with no recorded pieces.
    platform::Time::setTimeScale(1.15f);
    instance.publish(*this);
    session->setThreshold(buildingparts * 60 / 100);
    loadLevel();
    setLabel(total_stars, std::to_string(Constantes::getTotalStars()));
    showGoal();
    if (shown_ && unplayable_.empty()) {
        showAgain();
    } else if (unplayable_.empty()) {
        if (stageCard) {
            // What three and two stars ask of this stage, for the first seconds of play.
            const StageModel& stage = stageModel();
            auto shots = [](int n) { return std::to_string(n) + (n == 1 ? " shot" : " shots"); };
            setLabel(stageCardText,
                     "3 stars: " + shots(stage.treeStars) + "   2 stars: " + shots(stage.twoStars));
            setActive(stageCard, true);
            invoke("hideStageCard", 3.5f);
        }
        playgame();
    } else {
        // A stage short of a building would be a free win: it is not played, and the player is
        // told so and shown the way back.
        completed = false;
        setCannonEnabled(false);
        setActive(unplayablePanel, true);
        if (unplayablePanel)
            if (platform::Transform* reason = unplayablePanel->transform().find("Panel/Reason"))
                setLabel(&reason->gameObject(), unplayable_);
    }
    Log::debug("juste avant adHelper != null");
    if (adHelper) {
        adHelper->showInterstitiel();
        if (adHelper->rewardedVideoExpired()) adHelper->loadReward();
    }
}

void manager::loadLevel() {
    // A custom stage stands beside the catalogue: "PlayLevel" and the milestone events are the
    // catalogue's, and stay as they are.
    custom_ = CustomStage::playing.get();
    customModel_.reset();
    // A win shown again names its stage: "PlayLevel" has moved on to the next one, and no stage starts.
    int i = custom_ ? 0 : shown_ ? shown_->stage : store().getInt(Constantes::PLAY_LEVEL, 0);
    if (!custom_ && !shown_) Constantes::sendAnalyticsLog(i);
    if (!custom_ && !HandleStages::isStage(i)) {
        // 400 after the last stage, or a damaged save: play the nearest stage and store it, so
        // that completion, stars and labels all read the stage that is on screen.
        const int playable = std::clamp(i, 0, HandleStages::stageCount - 1);
        Log::error("PlayLevel " + std::to_string(i) + " names no stage; playing stage " +
                   std::to_string(playable));
        i = playable;
        store().setInt(Constantes::PLAY_LEVEL, i);
    }
    playedStage_ = i;
    if (custom_) customModel_ = customRecord(*custom_);
    const StageModel& stage = stageModel();
    // A custom stage's session names the catalogue place of its difficulty.
    session->begin(custom_ ? stageIndex() : i, stage.bulletNumber);

    const int count = stage.buildingCount();
    setLabel(levelStart, custom_ ? std::string("MY") : std::to_string(i + 1));
    // The last stage has no next one to name, nor has a custom stage.
    setLabel(levelend, !custom_ && HandleStages::isStage(i + 1) ? std::to_string(i + 2) : std::string("END"));

    const int background = stage.backgroundNumber;
    if (background >= 0 && background < static_cast<int>(Totalgrounds.size()) &&
        Totalgrounds[static_cast<size_t>(background)])
        Totalgrounds[static_cast<size_t>(background)]->setActive(true);
    else
        Log::error("MainScene: no background object " + std::to_string(background));

    // Anchors and placement order by building count; four-building stages place the fourth
    // building before the third, and count only the first three.
    struct Slot {
        int place;
        platform::Transform* anchor;
        const char* anchorName;
    };
    std::vector<Slot> slots;
    switch (count) {
        case 1:
            slots = {{0, buildingParent, "buildingParent"}};
            break;
        case 2:
            slots = {{0, buildingParent2_1, "buildingParent2_1"},
                     {1, buildingParent2_2, "buildingParent2_2"}};
            break;
        case 3:
            slots = {{0, buildingParent3_1, "buildingParent3_1"},
                     {1, buildingParent3_2, "buildingParent3_2"},
                     {2, buildingParent3_3, "buildingParent3_3"}};
            break;
        default:
            slots = {{0, buildingParent4_1, "buildingParent4_1"},
                     {1, buildingParent4_2, "buildingParent4_2"},
                     {3, buildingParent4_4, "buildingParent4_4"},
                     {2, buildingParent4_3, "buildingParent4_3"}};
            break;
    }
    GameObject** models[] = {&playingModel, &playingModel2, &playingModel3, &playingModel4};
    totalparts = 0;
    unplayable_.clear();
    for (const Slot& slot : slots) {
        const BatimentModel* building = stage.building(slot.place);
        if (custom_ && slot.anchor) {
            // The anchor goes where the stage's author put the building.
            const CustomStage::Building& b = custom_->buildings[static_cast<size_t>(slot.place)];
            const Vector3 at = slot.anchor->position();
            slot.anchor->setPositionAndRotation(Vector3(b.x, at.y, at.z + b.z),
                                                platform::eulerDegrees({0.0f, b.turn, 0.0f}));
        }
        const int number = building ? parseBuildingNumber(building->nameBatiment) : -1;
        GameObject* model =
            number >= 0 ? platform::Resources::load("Buildings/" + std::to_string(number)) : nullptr;
        *models[slot.place] = model;
        if (!model || !slot.anchor) {
            const std::string name = building ? building->nameBatiment : "?";
            if (unplayable_.empty())
                unplayable_ = "Building " + name + " of " +
                              (custom_ ? std::string("this stage") : "stage " + std::to_string(i + 1)) +
                              " could not be loaded.";
            Log::error("stage " + std::to_string(i) + ": building " + name +
                       " cannot be placed; the stage cannot be played and no progress is written");
            continue;
        }
        // The template's root publishes its piece count when a copy is made.
        if (prepareTemplate) prepareTemplate(*model);
        GameObject& copy = SceneManager::instantiate(*model, slot.anchor);
        const int pieces = model->transform().childCount();
        if (slot.place < 3) totalparts += pieces;
        session->placeBuilding({number, slot.anchorName, &copy, pieces, slot.place < 3});
    }

    if (count >= 2) {
        if (auto* camera = gameObject().getComponent<platform::Camera>())
            camera->orthographicSize = count == 2 ? 65.0f : 72.0f;
    }
    if (canon) {
        canon->transform().setPosition(count == 1 ? Vector3(-26.8f, 19.73428f, -127.9f)
                                                  : Vector3(-26.8f, 1.0f, -127.9f));
        canon->transform().setLocalScale(Vector3(0.8f));
    }
    fitCamera();
}

void manager::fitCamera() {
    auto* camera = gameObject().getComponent<platform::Camera>();
    if (!camera) return;
    // Every building on the stage and the cannon must be in view: the sizes above suit the
    // anchors, not every building's width.
    std::vector<Vector3> points;
    for (const PlacedBuilding& b : session->placedBuildings()) {
        platform::Transform& root = b.copy->transform();
        for (int k = 0; k < root.childCount(); ++k)
            if (auto* collider = root.child(k)->gameObject().getComponent<platform::Collider>()) {
                const platform::Bounds box = collider->bounds();
                for (int corner = 0; corner < 8; ++corner)
                    points.emplace_back(corner & 1 ? box.max.x : box.min.x,
                                        corner & 2 ? box.max.y : box.min.y,
                                        corner & 4 ? box.max.z : box.min.z);
            }
    }
    if (canon) {
        const Vector3 at = canon->transform().position();
        for (const Vector3& offset : {Vector3(-2.5f, -2, 0), Vector3(2.5f, 5, 0)})
            points.push_back(at + offset);
    }
    adjustCamera::fitView(*camera, points, {});
}

bool manager::rewardedVideoReady() const {
    return adHelper && adHelper->hasRewardedVideo() && adHelper->canShowRewardedVideo();
}

manager::VideoOffer manager::videoOffer() const {
    if (rewardedVideoReady()) return VideoOffer::Ready;
    if (adHelper && (adHelper->rewardedVideoLoading() || adHelper->rewardedVideoExpired()))
        return VideoOffer::Coming;
    return VideoOffer::None;
}

void manager::showGoal() {
    if (!goalLabel) return;
    const StageModel& stage = stageModel();
    int goal = totalparts * completionShare(stage) / 100;
    if (goal == 0 && totalparts > 0) goal = 1;
    const int fallen = std::min(session->recordedCount(), goal);
    goalLabel->text = std::to_string(fallen) + " / " + std::to_string(goal);
}

void manager::hideStageCard() {
    setActive(stageCard, false);
}

void manager::update() {
    if (!session) return;
    showGoal();
    setActive(wash_video, rewardedVideoReady());
    // One watch per time the shots run out; shots from a rewarded video end it.
    if (leftBullets() > 0)
        watchingLastShot_ = false;
    else if (!iscomplete && !watchingLastShot_)
        startRoutine(watchLastShot());
}

platform::Routine manager::watchLastShot() {
    watchingLastShot_ = true;
    // The last ball needs its second of flight; then the debris it loosened gets time to land,
    // so that a winning last shot completes the stage before the panel could appear.
    co_await platform::waitSeconds(1.5f);
    for (float waited = 0; waited < 10.0f && somethingMoving(); waited += 0.25f)
        co_await platform::waitSeconds(0.25f);
    co_await platform::waitSeconds(0.5f);
    if (leftBullets() == 0) checkBullet0();
}

void manager::setCannonEnabled(bool enabled) {
    if (cannon) cannon->setEnabled(enabled);
}

void manager::goback() {
    CustomStage::playing = std::nullopt;  // the way home leaves a custom stage behind
    SceneManager::loadScene("HomeSene");
}

// Leaves "PlayLevel" as it is, so after a completion this loads the following stage, unlike
// replaylevel.
void manager::restartlevel() {
    SceneManager::loadScene("MainScene");
}

void manager::replaylevel() {
    // After a completion "PlayLevel" already names the following stage; a replay is this one.
    // A custom stage plays again as it is, and leaves "PlayLevel" alone.
    if (!custom_) store().setInt(Constantes::PLAY_LEVEL, playedStage_);
    setActive(Loading, true);
    SceneManager::loadScene("MainScene");
}

void manager::onDestroy() {
    // Leaving the scene from the settings panel must not carry the pause into the next scene.
    resume();
}

// A negative pausedScale_ means not paused. That makes repeated calls harmless: closing the panel
// and then leaving the scene restores the scale once.
void manager::resume() {
    if (pausedScale_ < 0) return;
    platform::Time::setTimeScale(pausedScale_);
    pausedScale_ = -1;
}

// Writes no index, because levelCompleted has already moved "PlayLevel" on before its panel
// appears.
void manager::nextLevel() {
    setActive(Loading, true);
    SceneManager::loadScene("MainScene");
}

void manager::goToStageSelection() {
    Constantes::FROM_HOME = false;
    SceneManager::loadScene("LevelsScene");
}

void manager::playgame() {
    setCannonEnabled(true);
}

void manager::OpenSetttingPanal() {
    setActive(Settingpanal, true);
    setCannonEnabled(false);
    setActive(checkedSound, Constantes::getSoundOn());
    // The panel is a pause: balls, debris, delayed calls and waits all hold until it closes.
    if (pausedScale_ < 0) {
        // Saved on the first opening alone. A second call while paused would otherwise store 0,
        // and closing the panel would leave time standing still.
        pausedScale_ = platform::Time::timeScale();
        platform::Time::setTimeScale(0.0f);
    }
}

void manager::CloseSetttingPanal() {
    setActive(Settingpanal, false);
    resume();
    setCannonEnabled(true);
}

// The setting is stored as the strings "true" and "false", not as a number, and the tick is
// changed together with it so that the open panel shows the new state.
void manager::setSoundActive() {
    if (Constantes::getSoundOn()) {
        store().setString(Constantes::SOUND_ON, "false");
        setActive(checkedSound, false);
    } else {
        store().setString(Constantes::SOUND_ON, "true");
        setActive(checkedSound, true);
    }
}

void manager::wachVideo() {
    if (adHelper) adHelper->showRewardAdd();
}

void manager::checkBullet0() {
    if (leftBullets() != 0 || iscomplete || !unplayable_.empty()) return;
    setActive(bullet_end, true);
    setActive(wash_video, rewardedVideoReady());
}

// The percentage of the counted pieces that must come down. Stages with both a second and a third
// building share one value; otherwise the first building's number decides, even when a second
// building stands beside it. The first building must be set, as its name is read without a test.
int manager::completionShare(const StageModel& stage) {
    if (stage.batiment2 && stage.batiment3) return 48;
    switch (parseBuildingNumber(stage.batiment1->nameBatiment)) {
        case 1:
            return 80;
        case 4:
            return 60;
        case 8:
            return 25;
        case 11:
            return 39;
        case 14:
            return 58;
        case 17:
            return 41;
        case 19:
        case 25:
            return 39;
        case 21:
        case 24:
            return 55;
        case 22:
        case 34:
        case 35:
        case 36:
            return 46;
        case 23:
            return 60;
        case 26:
        case 44:
            return 48;
        case 33:
            return 45;
        case 37:
        case 53:
            return 52;
        case 43:
        case 46:
            return 54;
        case 45:
        case 47:
        case 49:
            return 51;
        case 51:
            return 42;
        // Also taken when the name is not a number, since the parser then returns -1.
        default:
            return 45;
    }
}

void manager::computeThreshold() {
    // The stage on screen: a save read late (it could not be read at start) may name another.
    const StageModel& stage = stageModel();
    int threshold = totalparts * completionShare(stage) / 100;
    // A stage with pieces always needs at least one on the ground: a threshold of 0 could only
    // be met before the first piece lands, and never once one has.
    if (threshold == 0 && totalparts > 0) threshold = 1;
    session->setThreshold(threshold);
}

void manager::follow(LevelSession::Change change) {
    switch (change) {
        case LevelSession::Change::PieceRecorded:
            FillingImage();
            break;
        case LevelSession::Change::CheckAsked:
            checklevelcomplition();
            break;
        case LevelSession::Change::ShotsGranted:
            setActive(bullet_end, false);
            break;
        default:
            break;
    }
}

void manager::checklevelcomplition() {
    if (!session || !unplayable_.empty()) return;
    computeThreshold();
    if (session->recordedCount() == session->threshold()) {
        if (!completed) return;
        setActive(imageVerte, true);
        setActive(stageCard, false);
        SetStarForCompleteion();
        UiManager::stageWonThisRun = true;
        setCannonEnabled(false);
        iscomplete = true;
        invoke("levelCompleted", 2.0f);
        completed = false;
    } else if (leftBullets() == 0 && completed) {
        // Only before completion: a finished stage never falls back to out of shots.
        setCannonEnabled(false);
        iscomplete = false;
    }
}

void manager::FillingImage() {
    const int threshold = completionlevelcheckcount();
    if (!filledImage || threshold <= 0) {
        if (filledImage) filledImage->setFillAmount(1.0f);
        return;
    }
    filledImage->setFillAmount(filledImage->fillAmount() + 1.0f / static_cast<float>(threshold));
}

void manager::SetStarForCompleteion() {
    if (!session || !unplayable_.empty()) return;
    auto& prefs = store();
    if (custom_) {
        setCustomStars(prefs);
        return;
    }
    // The stars go to the stage that was played, whatever the save names by now.
    const int i = playedStage_;
    const StageModel& stage = *HandleStages::listStages()[static_cast<size_t>(i)];
    const std::string starKey = Constantes::starsLevelKey(i);
    // A hand-edited rating outside 0 to 3 is taken at the nearest end, so the new stars counted
    // below stay a handful and their running totals never wrap.
    const int best = std::clamp(prefs.getInt(starKey, 0), 0, 3);
    const int shots = session->shotsFired();
    setLabel(hitcount, std::to_string(shots));

    if (shots == stage.bulletNumber) {
        // Counters are increments of what the file holds, so games played side by side add up.
        prefs.addInt(Constantes::LAST_BULLET, 1);
        Constantes::checkNewAchievmenentsLastBullets();
    }
    const int rating = shots <= stage.treeStars     ? 3
                       : shots <= stage.twoStars    ? 2
                       : shots < stage.bulletNumber ? 1
                                                    : 0;
    session->awardStars(rating);
    if (Starparent)
        for (int k = 0; k < rating; ++k)
            if (auto* star = Starparent->transform().child(k)) star->gameObject().setActive(true);

    if (best < rating) {
        const int before = Constantes::getTotalStars();
        for (int k = 1; k <= rating - best; ++k)
            Constantes::checkNewAchievmenentsStars1000(Constantes::addCapped(before, k));
        // A best only rises, and the three-star count moves in the same write, exactly when the
        // stored rating reaches 3: a stage already rated three elsewhere is not counted again.
        prefs.raiseInt(starKey, rating, Constantes::STARS_3, 3);
        if (rating == 3) Constantes::checkNewAchievmenentsStars();
    }
    for (int b = 0; b < stage.buildingCount(); ++b) {
        prefs.addInt(Constantes::DESTRUCTION, 1);
        Constantes::checkNewAchievmenentsDestruction();
    }
    Constantes::reportScoreUser(Constantes::getTotalStars());
    setLabel(total_stars, std::to_string(Constantes::getTotalStars()));
}

StageModel manager::customRecord(const CustomStage& custom) {
    const auto& table = HandleStages::buildings();
    auto building = [&](size_t k) -> const BatimentModel* {
        if (k >= custom.buildings.size()) return nullptr;
        const int n = custom.buildings[k].number;
        return n >= 0 && n < HandleStages::buildingCount ? &table[static_cast<size_t>(n)] : nullptr;
    };
    StageModel record =
        custom.buildings.size() >= 4
            ? StageModel(building(0), building(1), building(2), building(3), custom.background)
            : StageModel(building(0), building(1), building(2), custom.background);
    // The stage's own numbers, not the sums of its buildings', and its own background.
    record.bulletNumber = custom.shots;
    record.treeStars = custom.treeStars;
    record.twoStars = custom.twoStars;
    record.backgroundNumber = custom.background;
    return record;
}

void manager::setCustomStars(platform::ProgressStore& prefs) {
    const StageModel& stage = stageModel();
    const int shots = session->shotsFired();
    setLabel(hitcount, std::to_string(shots));
    const int rating = shots <= stage.treeStars     ? 3
                       : shots <= stage.twoStars    ? 2
                       : shots < stage.bulletNumber ? 1
                                                    : 0;
    session->awardStars(rating);
    if (Starparent)
        for (int k = 0; k < rating; ++k)
            if (auto* star = Starparent->transform().child(k)) star->gameObject().setActive(true);
    // Only the stage's own best: the catalogue's counters, achievements and leaderboard total
    // are earned on the catalogue's stages.
    const std::string key = custom_->starsKey();
    if (std::clamp(prefs.getInt(key, 0), 0, 3) < rating) prefs.raiseInt(key, rating);
}

void manager::levelCompleted() {
    if (!unplayable_.empty()) return;
    if (custom_) {
        // No stage follows a custom one, and the catalogue's frontier does not move.
        setActive(levelCompletionPanal, true);
        return;
    }
    auto& prefs = store();
    const int playLevel = prefs.getInt(Constantes::PLAY_LEVEL, 0);
    const int current = prefs.getInt(Constantes::CURRENT_LEVEL, 0);
    // The frontier never goes back, whatever another game on the same save has reached meanwhile.
    if (playLevel == current) prefs.raiseInt(Constantes::CURRENT_LEVEL, Constantes::addCapped(current, 1));
    prefs.setInt(Constantes::PLAY_LEVEL, Constantes::addCapped(playLevel, 1));
    if (!HandleStages::isStage(playLevel + 1) && gameFinished) {
        // No stage follows the last one: the game is finished, and the way on is the stage list.
        setLabel(finishedStars, std::to_string(Constantes::getTotalStars()));
        setActive(gameFinished, true);
        return;
    }
    setActive(levelCompletionPanal, true);
}

void manager::showAgain() {
    // The stage as it stood, under the panel the win opened; nothing is awarded or stored again.
    completed = false;
    iscomplete = true;
    setCannonEnabled(false);
    session->awardStars(shown_->stars);
    setLabel(hitcount, std::to_string(shown_->shots));
    if (Starparent)
        for (int k = 0; k < shown_->stars; ++k)
            if (auto* star = Starparent->transform().child(k)) star->gameObject().setActive(true);
    if (shown_->lastStage && gameFinished) {
        setLabel(finishedStars, std::to_string(Constantes::getTotalStars()));
        setActive(gameFinished, true);
    } else {
        setActive(levelCompletionPanal, true);
    }
}

// Takes its building from AllBuildings by the furthest stage reached, not the one being played,
// and throws its parts upwards and outwards.
void manager::destroyallbuilding() {
    const int index = store().getInt(Constantes::CURRENT_LEVEL, 0);
    if (index < 0 || index >= static_cast<int>(AllBuildings.size()) ||
        !AllBuildings[static_cast<size_t>(index)]) {
        Log::error("destroyallbuilding: no building at index " + std::to_string(index) +
                   " of AllBuildings (" + std::to_string(AllBuildings.size()) + ")");
        return;
    }
    platform::Transform& parent = AllBuildings[static_cast<size_t>(index)]->transform();
    // The last child is left alone: of 10 children, 0 to 8 are thrown. A parent without children
    // gives a limit of -1 and the loop does not run.
    for (int k = 0; k < parent.childCount() - 1; ++k) {
        GameObject& child = parent.child(k)->gameObject();
        auto* body = child.getComponent<platform::Rigidbody>();
        // Comes before the velocity and forces below, which do not move a body that is still
        // kinematic.
        if (body) body->setKinematic(false);
        if (auto* mesh = child.getComponent<platform::MeshRenderer>()) mesh->setEnabled(true);
        if (body) {
            body->setVelocity(Vector3(0, 2, 0));
            body->addForce(Vector3(0, 500, 0));
            body->addExplosionForce(90000.0f, Vector3(0, 1, 0), 100.0f);
        }
    }
}

}  // namespace topple
