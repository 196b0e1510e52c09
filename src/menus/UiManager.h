// The home screen ("HomeSene"): signs the player in to the games service, shows its leaderboard
// and achievements controls once signed in, leads into play, the stage list and the policy, and
// from the sixth launch on asks once per run for a rating.
#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/core/RunValue.h"

namespace platform {
class GameObject;
class Transform;
}  // namespace platform

namespace topple {

class UiManager : public platform::Cloneable<UiManager> {
  public:
    // The rating prompt has started in this run; never reset within it.
    static platform::RunValue<bool> alreadyCalled;
    // A stage has been won in this run: the prompt waits for it, so that nobody is asked to rate
    // a game before having played it.
    static platform::RunValue<bool> stageWonThisRun;

    platform::Transform* AllLevels = nullptr;          // set in the scene, unused
    platform::GameObject* loading = nullptr;           // shown when a stage is about to start
    platform::GameObject* bestScoreButton = nullptr;   // the leaderboard control, hidden until signed in
    platform::GameObject* achievmentButton = nullptr;  // the achievements control, hidden until signed in
    platform::GameObject* quitQuestion = nullptr;      // "Quit Topple?", hidden until asked

    UiManager();
    UiManager(const UiManager& other);

    // Signs in (or, when signed in already, shows the two controls), then starts the rating
    // prompt on the first visit of a run whose launch count is above 4.
    void start() override;

    void SetLevels() {}
    // Asks the games service to sign the player in; a success sets the run's flag and shows
    // the two controls. A failure leaves both as they are, to be asked again on the next visit.
    void SignIn();
    // Plays stage index `no` if it is not beyond the furthest unlocked stage; else nothing.
    void PlaytheGame(int no);
    // Requests the stage list and then the level scene on the furthest unlocked stage: the later
    // request is the scene that remains, and FROM_HOME stays true.
    void goToStageSelection();
    // The stage list itself, for the Stages control; its back control returns here.
    void openStageList();
    void goToPolicy();
    // The service's screen of every leaderboard, and of the total-stars leaderboard.
    void BestScore();
    void showRanking();
    void showAchievements();
    // The Quit control and Escape ask first; Quit ends the run as closing the window does, Stay
    // takes the question away.
    void askToQuit();
    void quitGame();
    void stayInGame();
    // Starts the rating prompt now, whether or not it ran before in this run.
    void requestFunction();

  private:
    void configureGamesService();
    // The same sign-in through the engine's generic social interface; nothing in the game calls
    // it, it is reachable by name.
    void AuthenticateUserIos();
    // Requests a review flow and, without error, launches it; resumes on the main thread. Asked
    // by the player (the Rate control), a rating already given is shown, to change.
    platform::Routine requireRate(bool askedByPlayer = false);
    void showServiceControls();
    // A reply that arrives after this screen is gone sets the flag but touches no control.
    std::shared_ptr<UiManager*> self_ = std::make_shared<UiManager*>(this);
};

}  // namespace topple
