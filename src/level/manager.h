// The level scene's controller: loads the stage, places its buildings and the cannon, keeps
// the shots left and the heads-up display, decides completion and awards stars.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/StageModel.h"
#include "level/CustomStage.h"
#include "level/LevelSession.h"
#include "level/ShownCompletion.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Instance.h"
#include "platform/core/RunValue.h"

namespace platform {
class Camera;
class ProgressStore;
class Image;
class Text;
}  // namespace platform

namespace topple {

class RewardOffer;
class StageModel;

class manager : public platform::Cloneable<manager> {
  public:
    manager();
    // The published instance never outlives its component: a later scene sees null, not a dangling pointer.
    ~manager() override;

    static platform::Instance<manager> instance;
    // Piece count of the building template copied last; written by countchilds, read by the start.
    static platform::RunValue<int> buildingparts;
    // Set before a level scene loads to open it on a completion already won (after the player
    // watched that win) instead of a new play; the next start takes it and clears it.
    static platform::RunValue<std::optional<ShownCompletion>> showCompletion;

    // The play this controller runs; the scene owns it and hands it over as it builds.
    LevelSession* session = nullptr;
    // The cannon's component, switched on and off with firing; the scene hands it over.
    platform::Component* cannon = nullptr;
    // What the scene does to each building template before its copy is placed (the piece counter).
    std::function<void(platform::GameObject&)> prepareTemplate;

    // Scene settings.
    platform::GameObject* levelStart = nullptr;  // object with a Text: stage number
    platform::GameObject* levelend = nullptr;    // object with a Text: next stage number
    platform::GameObject* hitcount = nullptr;    // object with a Text: shots used
    platform::GameObject* Starparent = nullptr;  // first three children are the stars
    platform::Image* filledImage = nullptr;      // completion bar
    std::vector<platform::GameObject*> AllBuildings = std::vector<platform::GameObject*>(2, nullptr);
    platform::Transform* buildingParent = nullptr;
    platform::Transform* buildingParent2_1 = nullptr;
    platform::Transform* buildingParent2_2 = nullptr;
    platform::Transform* buildingParent3_1 = nullptr;
    platform::Transform* buildingParent3_2 = nullptr;
    platform::Transform* buildingParent3_3 = nullptr;
    platform::Transform* buildingParent4_1 = nullptr;
    platform::Transform* buildingParent4_2 = nullptr;
    platform::Transform* buildingParent4_3 = nullptr;
    platform::Transform* buildingParent4_4 = nullptr;
    platform::GameObject* playingModel = nullptr;  // the loaded templates, not the copies
    platform::GameObject* playingModel2 = nullptr;
    platform::GameObject* playingModel3 = nullptr;
    platform::GameObject* playingModel4 = nullptr;
    platform::GameObject* canon = nullptr;
    platform::GameObject* levelCompletionPanal = nullptr;
    platform::Text* total_stars = nullptr;
    platform::Text* left_bullets = nullptr;  // written by the display, which follows the session
    platform::GameObject* Settingpanal = nullptr;
    platform::GameObject* Loading = nullptr;
    platform::GameObject* checkedSound = nullptr;
    std::vector<platform::GameObject*> Totalgrounds = std::vector<platform::GameObject*>(4, nullptr);
    platform::GameObject* bullet_end = nullptr;
    platform::GameObject* wash_video = nullptr;
    platform::GameObject* imageVerte = nullptr;
    // Shown instead of play when a building of the stage cannot be placed; its child "Reason"
    // carries a Text that says which.
    platform::GameObject* unplayablePanel = nullptr;
    // Added for this game: the screen that closes the last stage and its star total, the goal
    // label on the bar and the stage card that shows the star shot limits.
    platform::GameObject* gameFinished = nullptr;
    platform::Text* finishedStars = nullptr;
    platform::Text* goalLabel = nullptr;
    platform::GameObject* stageCard = nullptr;
    platform::Text* stageCardText = nullptr;

    void start() override;
    void update() override;
    void onDestroy() override;

    // Controls of the level scene.
    void goback();
    void restartlevel();
    void nextLevel();
    void goToStageSelection();
    void playgame();
    void OpenSetttingPanal();
    void CloseSetttingPanal();
    void setSoundActive();
    void wachVideo();
    void checkBullet0();
    // Plays the stage just completed (or the one on screen) again, whatever "PlayLevel" says now.
    void replaylevel();

    // Completion and stars.
    void checklevelcomplition();
    void FillingImage();
    void SetStarForCompleteion();
    void levelCompleted();
    void destroyallbuilding();

    // The session's values under the names the game has always read them by.
    using PlacedBuilding = LevelSession::PlacedBuilding;
    const std::vector<PlacedBuilding>& placedBuildings() const;
    int leftBullets() const { return session ? session->shotsLeft() : 0; }
    int completionlevelcheckcount() const { return session ? session->threshold() : 0; }
    int totalPieces() const { return totalparts; }
    bool isComplete() const { return iscomplete; }
    // Stars of this level play's completion, or -1 while the stage is not complete.
    int starsAwarded() const { return session ? session->stars() : -1; }
    // The catalogue stage on screen; for a custom stage, the catalogue place whose difficulty it
    // is played with.
    int stageIndex() const;
    // The custom stage on screen, or null when it is a catalogue stage.
    const CustomStage* customStage() const { return custom_ ? &*custom_ : nullptr; }
    // The record on screen: the catalogue's, or one made for the custom stage.
    const StageModel& stageModel() const;
    // The stage this level play loaded.
    int playedStage() const { return playedStage_; }
    // The completion this scene opened on, when it shows a win again rather than a play.
    const std::optional<ShownCompletion>& shownCompletion() const { return shown_; }
    // The settings panel holds the game's time while it shows.
    bool paused() const { return pausedScale_ >= 0; }
    // A ball still flying or a piece still moving: the last shot is still at work.
    bool somethingMoving() const;
    // Why this stage cannot be played (a building it names could not be placed); empty when it can.
    // Such a stage is never won and writes no progress.
    const std::string& unplayableReason() const { return unplayable_; }

    // What the out-of-shots panel can offer: a video ready to show, one on its way (a load
    // outstanding, or one about to follow a video watched or skipped), or none to be had.
    enum class VideoOffer { Ready, Coming, None };
    VideoOffer videoOffer() const;

    // Share of the pieces (percent) that must reach the ground to complete the stage.
    static int completionShare(const StageModel& stage);

  private:
    // A record for the custom stage: its buildings, with its own shots, limits and background.
    static StageModel customRecord(const CustomStage& custom);
    void setCustomStars(platform::ProgressStore& prefs);
    void loadLevel();
    void fitCamera();
    void setCannonEnabled(bool enabled);
    bool rewardedVideoReady() const;
    void computeThreshold();
    void follow(LevelSession::Change change);
    // Shows the out-of-shots panel once the last ball has had its chance to complete the stage.
    platform::Routine watchLastShot();

    bool completed = true;
    bool iscomplete = false;
    int totalparts = 0;
    std::shared_ptr<LevelSession> ownSession_;  // when no scene handed one over
    RewardOffer* adHelper = nullptr;  // on the persistent "AdManager" object, which outlives the scene
    bool watchingLastShot_ = false;
    std::string unplayable_;
    int playedStage_ = 0;
    std::optional<CustomStage> custom_;
    std::optional<StageModel> customModel_;
    std::optional<ShownCompletion> shown_;
    void showAgain();
    float pausedScale_ = -1;  // the time scale to restore on leaving the pause, or -1
    void resume();
    void showGoal();
    void hideStageCard();
};

// The level scene's empty marker component.
class LevelManager : public platform::Cloneable<LevelManager> {};

}  // namespace topple
