// A proof is only written once it has been replayed: a play that does not repeat proves nothing.
#include "bot/StageProver.h"

#include <algorithm>

#include "platform/core/BuildId.h"
#include "platform/core/Hash.h"

namespace topple {

namespace {
// Copies field by field and keeps the order. proofShots is its inverse, so a field added to a shot
// must go into both, or a stored proof would replay differently from the play it came from.
std::vector<BotShot> botShots(const std::vector<StageProof::Shot>& list) {
    std::vector<BotShot> shots;
    for (const auto& s : list) shots.push_back({s.frame, s.x, s.y});
    return shots;
}
std::vector<StageProof::Shot> proofShots(const std::vector<BotShot>& list) {
    std::vector<StageProof::Shot> shots;
    for (const auto& s : list) shots.push_back({s.frame, s.x, s.y});
    return shots;
}
}  // namespace

void proposeStars(int allowance, int skilledShots, std::optional<int> aimedShots,
                  std::optional<int> naiveShots, int& three, int& two) {
    // The quarter is rounded up: 4 skilled shots give 4 + 1 = 5, and 5 give 5 + 2 = 7. The
    // allowance must be at least 1, since std::clamp needs its low bound no higher than its high
    // one.
    three = std::clamp(skilledShots + std::max(1, (skilledShots + 3) / 4), 1, allowance);
    // With nobody else winning, the halfway point rounds up: three at 7 and an allowance of 10
    // give 18 / 2 = 9.
    two = aimedShots ? *aimedShots : naiveShots ? *naiveShots : (three + allowance + 1) / 2;
    // An aimed player who wins in fewer shots than the three-star limit is raised to it, so the
    // two limits can be equal.
    two = std::clamp(two, three, allowance);
}

std::string verifyProof(const StageFile& file, const std::filesystem::path& scratch) {
    if (!file.proof) return "it has no proof";
    const StageProof& proof = *file.proof;
    // Checked before the replay, so a proof from another build is refused without playing
    // anything.
    if (proof.build != platform::buildId())
        return "proof: made by another build of topple (" + proof.build.substr(0, 12) + ", this is " +
               platform::buildId().substr(0, 12) + "); prove it again on this build";
    // The replay takes its seed from the proof, not from the caller.
    const BotPlay again = replayShots(file.toCustomStage(), proof.seed, scratch, botShots(proof.shots),
                                      botShots(proof.looks), proof.frames);
    // A win alone is not enough: the final frame and the world's hash must match too.
    if (!again.result.won || again.worldHash != proof.worldHash || again.frames != proof.frames)
        return "proof: its shots do not win the stage as it claims (world " +
               platform::toHex(again.worldHash) + ", the proof says " + platform::toHex(proof.worldHash) +
               "); prove it again";
    return {};
}

StageCheck checkStage(const StageFile& file, std::uint64_t seed, const std::filesystem::path& scratch,
                      const std::function<void(int shot)>& progress) {
    StageCheck check;
    const CustomStage stage = file.toCustomStage();
    // Each play gets its own folder under scratch, so no save carries over into the next.
    check.skilled = playCustomStage(stage, seed, scratch / "skilled", BotPlayer::Skilled, progress);
    check.aimed = playCustomStage(stage, seed, scratch / "aimed", BotPlayer::Aimed);
    check.naive = playCustomStage(stage, seed, scratch / "naive", BotPlayer::Naive);
    check.winnable = check.skilled.result.won && check.skilled.result.shots <= file.shots;
    const auto shotsIfWon = [](const BotPlay& p) {
        return p.result.won ? std::optional(p.result.shots) : std::nullopt;
    };
    // Done before the winnable test, so limits are proposed even for a stage that fails it.
    proposeStars(file.shots, check.skilled.result.shots, shotsIfWon(check.aimed), shotsIfWon(check.naive),
                 check.threeStars, check.twoStars);
    if (!check.winnable) return check;
    check.proof.build = platform::buildId();
    check.proof.seed = seed;
    check.proof.shots = proofShots(check.skilled.shots);
    check.proof.looks = proofShots(check.skilled.looks);
    check.proof.frames = check.skilled.frames;
    check.proof.worldHash = check.skilled.worldHash;
    const BotPlay again = replayShots(stage, seed, scratch / "replay", check.skilled.shots,
                                      check.skilled.looks, check.skilled.frames);
    if (!again.result.won || again.worldHash != check.proof.worldHash) {
        // The proof stays filled in here, so callers must look at winnable before using it.
        check.winnable = false;
        check.problem = "the bot's winning play did not repeat when replayed (won " +
                        std::to_string(again.result.won) + " shots " + std::to_string(again.result.shots) +
                        " frames " + std::to_string(again.frames) + "/" + std::to_string(check.proof.frames) +
                        " first shot frame " + std::to_string(check.proof.shots[0].frame) + ")";
    }
    return check;
}

}  // namespace topple
