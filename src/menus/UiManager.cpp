// The home screen's operations. Sign-in replies arrive frames later on the main thread, maybe
// after the player has left: they always set the run's flag, and show controls only if the
// screen that asked is still there.
#include "menus/UiManager.h"

#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/services/GamesService.h"
#include "platform/services/ReviewClient.h"
#include "platform/storage/ProgressStore.h"
#include "progress/Constantes.h"

namespace topple {

// Routes the home screen's controls to scene loads, the games service's screens, the quit question
// and the rating request. On start it shows the service controls at once if the run is already
// connected, or else sends a sign-in whose reply shows them; after that it decides whether to ask
// for a rating. The connected flag and the two values here are static, so a screen opened again
// carries on from what an earlier one left. Scene objects are optional and tested before use.
platform::RunValue<bool> UiManager::alreadyCalled{false};
platform::RunValue<bool> UiManager::stageWonThisRun{false};

UiManager::UiManager() {
    registerMethod("SetLevels", &UiManager::SetLevels);
    registerMethod("SignIn", &UiManager::SignIn);
    registerMethod("AuthenticateUserIos", &UiManager::AuthenticateUserIos);
    registerMethod("goToStageSelection", &UiManager::goToStageSelection);
    registerMethod("openStageList", &UiManager::openStageList);
    registerMethod("goToPolicy", &UiManager::goToPolicy);
    registerMethod("BestScore", &UiManager::BestScore);
    registerMethod("showRanking", &UiManager::showRanking);
    registerMethod("showAchievements", &UiManager::showAchievements);
    registerMethod("requestFunction", &UiManager::requestFunction);
    registerMethod("askToQuit", &UiManager::askToQuit);
    registerMethod("quitGame", &UiManager::quitGame);
    registerMethod("stayInGame", &UiManager::stayInGame);
}

// Written out by hand, so a new scene reference has to be added here or clones lose it. self_ is
// left out on purpose of the list: a clone sharing it would keep the original's handle alive and
// draw replies to the wrong screen.
UiManager::UiManager(const UiManager& other)
    : Cloneable(other),
      AllLevels(other.AllLevels),
      loading(other.loading),
      bestScoreButton(other.bestScoreButton),
      achievmentButton(other.achievmentButton),
      quitQuestion(other.quitQuestion) {}

void UiManager::askToQuit() {
    if (quitQuestion) quitQuestion->setActive(true);
}

void UiManager::quitGame() {
    platform::Log::info("home: the player quit");
    platform::Application::current().quit();
}

void UiManager::stayInGame() {
    if (quitQuestion) quitQuestion->setActive(false);
}

void UiManager::start() {
    configureGamesService();
    // Menu0Script adds nothing on the launch that creates CURRENT_LEVEL, so a count above 4 is
    // first met on the sixth launch.
    if (!alreadyCalled && platform::ProgressStore::current().getInt(Constantes::NUMBER_LAUNCH, 0) > 4 &&
        stageWonThisRun) {
        startRoutine(requireRate());
        // Set when the routine starts, not when it succeeds: a request that ends in an error is
        // not repeated by a later start().
        alreadyCalled = true;
    }
}

void UiManager::configureGamesService() {
    if (!Constantes::isConnectedToGamesService) {
        SignIn();
        return;
    }
    showServiceControls();
}

void UiManager::SignIn() {
    // The local games service is the social back end from the start: there is nothing to
    // activate, so the sign-in request is the whole of it.
    std::weak_ptr<UiManager*> screen = self_;
    // The reply captures a weak handle instead of this. Once the component and its self_ are gone,
    // lock() gives null and no dead pointer is followed.
    platform::GamesService::current().signIn([screen](platform::GamesService::SignInStatus status) {
        if (status != platform::GamesService::SignInStatus::Success) return;
        Constantes::isConnectedToGamesService = true;
        if (auto alive = screen.lock()) (*alive)->showServiceControls();
    });
}

// Unlike SignIn, this checks the connected flag itself, so a repeated press sends no second
// request once connected.
void UiManager::AuthenticateUserIos() {
    if (Constantes::isConnectedToGamesService) {
        showServiceControls();
        return;
    }
    std::weak_ptr<UiManager*> screen = self_;
    platform::GamesService::current().authenticate([screen](bool success) {
        if (!success) return;
        Constantes::isConnectedToGamesService = true;
        if (auto alive = screen.lock()) (*alive)->showServiceControls();
    });
}

void UiManager::showServiceControls() {
    if (bestScoreButton) bestScoreButton->setActive(true);
    if (achievmentButton) achievmentButton->setActive(true);
}

void UiManager::PlaytheGame(int no) {
    auto& store = platform::ProgressStore::current();
    // Stages up to and including the frontier may be played: with 3 stored, 3 passes and 4 returns
    // with nothing changed. A missing key counts as 0.
    if (store.getInt(Constantes::CURRENT_LEVEL, 0) < no) return;
    if (loading) loading->setActive(true);
    store.setInt(Constantes::PLAY_LEVEL, no);
    platform::SceneManager::loadScene("MainScene");
}

void UiManager::goToStageSelection() {
    Constantes::FROM_HOME = true;
    platform::SceneManager::loadScene("LevelsScene");
    if (loading) loading->setActive(true);
    auto& store = platform::ProgressStore::current();
    store.setInt(Constantes::PLAY_LEVEL, store.getInt(Constantes::CURRENT_LEVEL, 0));
    platform::SceneManager::loadScene("MainScene");
}

void UiManager::openStageList() {
    Constantes::FROM_HOME = true;
    platform::SceneManager::loadScene("LevelsScene");
}

void UiManager::goToPolicy() {
    platform::SceneManager::loadScene("PolicyScene");
}

void UiManager::BestScore() {
    platform::GamesService::current().showLeaderboardsUI();
}

void UiManager::showRanking() {
    platform::Log::info("showRanking");
    platform::GamesService::current().showLeaderboardUI(Constantes::leaderboard);
}

void UiManager::showAchievements() {
    platform::GamesService::current().showAchievementsUI();
}

void UiManager::requestFunction() {
    // Skips the launch count, the win and alreadyCalled that start() checks, and leaves
    // alreadyCalled as it was.
    startRoutine(requireRate(true));
}

platform::Routine UiManager::requireRate(bool askedByPlayer) {
    platform::ReviewClient client;  // kept by the routine while it runs
    platform::ReviewClient::Request request = client.requestReviewFlow();
    co_await request.operation;
    // The error is only read once the operation has been awaited, and info() only after the error
    // is known to be 0.
    if (request.error() != 0) co_return;  // silent: the store had nothing to offer
    platform::ReviewClient::ReviewInfo info = request.info();
    // Has to be set before the launch, which receives this info.
    info.askedByPlayer = askedByPlayer;
    const platform::AsyncOperation launch = client.launchReviewFlow(info);
    // Waiting here keeps client alive until the flow ends; its outcome is not examined.
    co_await launch;
}

}  // namespace topple
