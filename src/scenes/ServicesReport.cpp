// Times are left out: the same seed and input give the same section, whenever the run.
#include "scenes/ServicesReport.h"

#include "platform/services/GamesService.h"

namespace topple {

// Turns the state of the games service into one JSON object without changing the service. The
// three lists are built first, in the order the service gives them, and then moved into the
// result. An empty list stays in the report as an empty array, so the keys are the same for every
// run.
nlohmann::json servicesReport(const platform::GamesService& games) {
    nlohmann::json replies = nlohmann::json::array();
    // Any status other than Success is written as "failed", so the report does not tell kinds of
    // failure apart.
    for (auto status : games.signInReplies())
        replies.push_back(status == platform::GamesService::SignInStatus::Success ? "success" : "failed");
    nlohmann::json achievements = nlohmann::json::array();
    for (const auto& a : games.achievementStates())
        achievements.push_back(
            {{"name", a.info.name}, {"ids", a.info.ids}, {"percent", a.percent}, {"unlocked", a.unlocked()}});
    nlohmann::json scores = nlohmann::json::array();
    for (const auto& s : games.scores())
        scores.push_back({{"leaderboard", s.leaderboardId}, {"score", s.score}});
    const auto& review = games.reviewActivity();
    // The rating is optional: without one the key is still written, with null, which keeps "no
    // rating" distinct from a number.
    const auto rating = games.rating();
    return {{"signedIn", games.isAuthenticated()},
            {"signInRequests", games.signInRequests()},
            {"signInReplies", std::move(replies)},
            {"achievements", std::move(achievements)},
            {"scores", std::move(scores)},
            {"review",
             {{"requests", review.requests},
              {"failedRequests", review.failedRequests},
              {"launches", review.launches},
              {"dialoguesShown", review.dialoguesShown},
              {"rating", rating ? nlohmann::json(*rating) : nlohmann::json(nullptr)}}}};
}

}  // namespace topple
