// The editor's rules and its one worker: the proof runs `topple stage check --write` in a child
// process (the bot needs a run of the engine of its own), read by a thread that counts the bot's
// shots for the progress bar; the frame only reads what the thread publishes. An import's check is
// the same child without --write.
#include "editor/StageEditor.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "catalogue/HandleStages.h"
#include "level/CustomStage.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/TemporaryFolder.h"
#include "platform/input/Input.h"
#include "platform/storage/ProgressStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace topple {

namespace fs = std::filesystem;
using platform::Log;

// One run of the child process. The frame sets file and write before the thread starts, so they
// need no guard; the atomics are what the two threads share while run() is going. run() fills
// shots, pid, exitCode and done, while cancelled is set and read by the editor's side alone.
struct StageEditor::Proof {
    fs::path file;
    bool write = true;  // prove and write the proof; else check the proof the file has
    std::atomic<int> shots{0};
    std::atomic<bool> done{false};
    // Stays -1 when no child could be started, and is set to -1 when a signal ended the child, so
    // it can't be mistaken for a 0 or 1 the check returned.
    std::atomic<int> exitCode{-1};
    std::atomic<pid_t> pid{0};
    std::atomic<bool> cancelled{false};
    std::thread worker;

    // Destroying a std::thread that is still joinable ends the whole program, hence the join. The
    // signal comes first so that the child ends, its pipe closes and the join returns. The test
    // pid > 0 matters because kill() with 0 would signal the editor's own process group.
    ~Proof() {
        if (!done && pid > 0) kill(pid, SIGTERM);
        if (worker.joinable()) worker.join();
    }

    // Body of the worker thread: starts the child, follows its error output until that closes,
    // then collects the exit code. Each way out sets done, since update() waits for it before
    // finishing the proof.
    void run() {
        int fds[2];
        if (pipe(fds) != 0) {
            done = true;
            return;
        }
        const pid_t child = fork();
        if (child == 0) {
            // The child's error output goes into the pipe the parent reads, and its standard
            // output is thrown away. Once duplicated, the two pipe descriptors are closed so that
            // they don't stay open across the exec.
            dup2(fds[1], STDERR_FILENO);
            const int null = ::open("/dev/null", O_WRONLY);
            if (null >= 0) dup2(null, STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            const std::string path = file.string();
            if (write)
                execl("/proc/self/exe", "topple", "stage", "check", path.c_str(), "--write", "--json",
                      static_cast<char*>(nullptr));
            else
                execl("/proc/self/exe", "topple", "stage", "check", path.c_str(), "--json",
                      static_cast<char*>(nullptr));
            // Reached only when execl failed. _exit skips the exit handlers and buffered output
            // copied from the parent, and 127 is neither 0 nor 1, so it ends up among the
            // failures.
            _exit(127);
        }
        // The parent has to give up its own write end: while that is open, read() below would
        // never report the end of the output, even after the child has gone.
        close(fds[1]);
        if (child < 0) {
            close(fds[0]);
            done = true;
            return;
        }
        // From here on cancelProof() and the destructor have a process to signal.
        pid = child;
        // The check says "skilled bot: shot N" on its error output as the bot fires.
        std::string line;
        char c;
        // Read byte by byte until the write end closes. Text is looked at only when its newline
        // arrives, so an unfinished last line is dropped.
        while (read(fds[0], &c, 1) == 1) {
            if (c != '\n') {
                line += c;
                continue;
            }
            int n = 0;
            // A line "skilled bot: shot 7" sets shots to 7; a line that doesn't begin that way
            // leaves the count as it was.
            if (std::sscanf(line.c_str(), "skilled bot: shot %d", &n) == 1) shots = n;
            line.clear();
        }
        close(fds[0]);
        int status = 0;
        // Reaps the child, which would otherwise remain as a zombie, and tells a normal exit from
        // an end by signal.
        waitpid(child, &status, 0);
        exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // Set last: once the frame sees done, the exit code is already in place.
        done = true;
    }
};

// Registers by name the controls that take no argument. pick() and playSaved() need a number and
// are not among them.
StageEditor::StageEditor() {
    registerMethod("removeLast", &StageEditor::removeLast);
    registerMethod("shotsUp", &StageEditor::shotsUp);
    registerMethod("shotsDown", &StageEditor::shotsDown);
    registerMethod("nextBackground", &StageEditor::nextBackground);
    registerMethod("tryIt", &StageEditor::tryIt);
    registerMethod("proveIt", &StageEditor::proveIt);
    registerMethod("cancelProof", &StageEditor::cancelProof);
    registerMethod("save", &StageEditor::save);
    registerMethod("home", &StageEditor::home);
    registerMethod("openImport", &StageEditor::openImport);
    registerMethod("closeImport", &StageEditor::closeImport);
    registerMethod("confirmImport", &StageEditor::confirmImport);
}

StageEditor::~StageEditor() = default;

// Places the folder beside the progress file: a store at /data/progress gives /data/stages. A
// store without a file falls back to the temporary folder. Nothing is created here; proveIt(),
// save() and importFile() create the folder before they write.
fs::path StageEditor::stagesFolder() {
    const fs::path& store = platform::ProgressStore::current().file();
    const fs::path folder =
        store.empty() ? platform::TemporaryFolder::base() / "topple-stages" : store.parent_path();
    return folder / "stages";
}

void StageEditor::start() {
    draft_.title = "My stage";
    draft_.shots = 1;
    draft_.threeStars = 1;
    draft_.twoStars = 1;
    draft_.difficulty = 52;
    // The stage being made survives a try of it.
    if (const auto& playing = CustomStage::playing.get()) {
        // This takes back whatever stage was being played, one started by playSaved() as well as a
        // tried draft. fromCustomStage() carries no proof, so the stage returns unproven. Clearing
        // playing keeps a later start() from picking it up again.
        draft_ = StageFile::fromCustomStage(*playing);
        CustomStage::playing = std::nullopt;
    }
    refresh();
    refreshList();
}

// When no copy of the component shares the proof, the reset runs ~Proof, which waits for the
// worker thread to end.
void StageEditor::onDestroy() {
    proof_.reset();  // a proof still running is stopped with the editor
}

// Tests in a fixed order and returns the first fault found: the cannon's place, then the reach,
// then the other buildings from the first on. Without a standard ground, or with an index past the
// end, the answer is empty, the same as for a building that stands well.
std::string StageEditor::fault(std::size_t index) const {
    const StageGround* ground = StageGround::standard();
    if (!ground || index >= draft_.buildings.size()) return {};
    const auto area = ground->area(draft_.buildings[index]);
    // The cannon's place is tested with a slack of 0, while the reach and the neighbours are
    // tested with StageGround::slack.
    if (area.overlaps(StageGround::cannonSpace, 0)) return "on the cannon's place";
    if (!area.inside(StageGround::reach, StageGround::slack)) return "out of the cannon's reach";
    for (std::size_t k = 0; k < draft_.buildings.size(); ++k)
        if (k != index && area.overlaps(ground->area(draft_.buildings[k]), StageGround::slack))
            return "overlaps building " + std::to_string(draft_.buildings[k].number);
    return {};
}

// Has to follow each change to the draft's buildings, shots or background: it drops the proof, so
// a proof in draft_ belongs to the stage as it stands, then derives the star limits and difficulty
// and redraws.
void StageEditor::edited() {
    draft_.proof.reset();  // a changed stage is a stage to prove again
    // Placeholder limits until a proof proposes its own from the bots' plays.
    draft_.threeStars = std::clamp(draft_.shots / 3, 1, draft_.shots);
    draft_.twoStars = std::clamp(draft_.shots * 2 / 3, draft_.threeStars, draft_.shots);
    // Indexed by the number of buildings, 0 to 4, without a bounds check. pick() stops at four and
    // StageFile::parse() refuses more, which keeps the index inside the table.
    draft_.difficulty = std::array<int, 5>{0, 0, 52, 104, 326}[draft_.buildings.size()];
    refresh();
}

// Adds the building at a free place near its anchor, joins its allowance to the shots and leaves
// the rest to edited(). Numbers outside 0 to buildingCount - 1 are ignored, as is a pick while a
// proof runs.
void StageEditor::pick(int number) {
    if (proving() || number < 0 || number >= StageGround::buildingCount) return;
    if (draft_.buildings.size() >= 4) {
        if (status) status->text = "Four buildings at most: remove one first";
        return;
    }
    const StageGround* ground = StageGround::standard();
    if (!ground) return;
    // Where the level puts that many buildings, else the nearest free place, in steps of a metre.
    const float anchor = StageGround::anchors(static_cast<int>(draft_.buildings.size()) + 1).back();
    // Added before its place is known, because fault() judges a building by its index in the
    // draft; the loop then moves it in place.
    draft_.buildings.push_back({number, anchor, 0, 0});
    // With an anchor of 10 the places tried are 10, 11, 9, 12, 8 and so on, the right side first.
    // If none is free, the building stays at the last one tried, is drawn red, and tryIt() and
    // proveIt() refuse the stage until it is moved.
    for (float step = 0; step < StageGround::reach.maxX - StageGround::reach.minX; step += 1.0f) {
        bool found = false;
        for (const float x : {anchor + step, anchor - step}) {
            draft_.buildings.back().x = x;
            if ((found = fault(draft_.buildings.size() - 1).empty())) break;
        }
        if (found) break;
    }
    // Its shots join the stage's, as a catalogue stage adds up its buildings' allowances.
    const int allowance = HandleStages::buildings()[static_cast<std::size_t>(number)].bulletNumber;
    // The first building's allowance replaces the draft's shots, later ones add to them:
    // allowances of 3 and then 4 give 3 and then 7. The sum is held to the range 1 to maxShots
    // that StageFile::parse() accepts.
    draft_.shots =
        std::clamp((draft_.buildings.size() == 1 ? 0 : draft_.shots) + allowance, 1, StageFile::maxShots);
    Log::info("editor: placed building " + std::to_string(number) + " at " +
              std::to_string(static_cast<int>(draft_.buildings.back().x)));
    edited();
}

// Takes away the building added last and leaves the shots as they are; edited() works out the
// limits and difficulty for the smaller stage.
void StageEditor::removeLast() {
    if (proving() || draft_.buildings.empty()) return;
    draft_.buildings.pop_back();
    edited();
}

void StageEditor::shotsUp() {
    if (proving()) return;
    draft_.shots = std::min(draft_.shots + 1, StageFile::maxShots);
    edited();
}

// A stage keeps at least one shot: parse() refuses 0, and the clamps in edited() need an upper
// bound of 1 or more.
void StageEditor::shotsDown() {
    if (proving()) return;
    draft_.shots = std::max(draft_.shots - 1, 1);
    edited();
}

void StageEditor::nextBackground() {
    if (proving()) return;
    // Runs through 0 to 3 and back to 0, the range parse() accepts; the label shows it as 1 to 4.
    draft_.background = (draft_.background + 1) % 4;
    edited();
}

// Needs buildings without a fault but no proof. The draft travels to the level in
// CustomStage::playing, which start() reads on the way back.
void StageEditor::tryIt() {
    if (proving() || draft_.buildings.empty()) return;
    for (std::size_t k = 0; k < draft_.buildings.size(); ++k)
        if (!fault(k).empty()) {
            if (status) status->text = "Move the red building first";
            return;
        }
    CustomStage::playing = draft_.toCustomStage();
    platform::SceneManager::loadScene("MainScene");
}

// Writes the draft to a working file and lets a child process prove it. This returns at once:
// update() watches the worker and calls finishProof() when it is done.
void StageEditor::proveIt() {
    if (proving()) return;
    if (draft_.buildings.empty()) {
        if (status) status->text = "Pick a building from the sheet first";
        return;
    }
    for (std::size_t k = 0; k < draft_.buildings.size(); ++k)
        if (!fault(k).empty()) {
            if (status) status->text = "Move the red building first";
            return;
        }
    std::error_code ec;
    // The error is not looked at here: if the folder could not be made, the save below fails and
    // reports it.
    fs::create_directories(stagesFolder(), ec);
    proof_ = std::make_shared<Proof>();
    // The leading dot keeps the working file out of the saved stages, since refreshList() skips
    // such names.
    proof_->file = stagesFolder() / ".proving.json";
    std::string error;
    // Written without any earlier proof, so that a proof found in the file afterwards comes from
    // this run.
    StageFile unproven = draft_;
    unproven.proof.reset();
    if (!unproven.save(proof_->file, error)) {
        Log::error("editor: " + error);
        // Makes proving() false again, which unlocks the controls. No thread has been started yet,
        // so there is nothing to join.
        proof_.reset();
        if (status) status->text = "The stage could not be written for the bot";
        return;
    }
    // The thread gets a plain pointer, not a share: a share released last on the worker would run
    // ~Proof there and make the thread join itself. The pointer stays valid because ~Proof joins
    // before the fields go.
    Proof* proof = proof_.get();
    proof_->worker = std::thread([proof] { proof->run(); });
    Log::info("editor: proving a stage of " + std::to_string(draft_.buildings.size()) + " buildings");
    refresh();
}

// Only marks the proof and signals the child; the clean-up comes through update() and
// finishProof() once the worker has seen the child end. The mark is needed because a child ended
// by a signal gives -1, just as a failed one does.
void StageEditor::cancelProof() {
    if (!proof_) return;
    proof_->cancelled = true;
    if (const pid_t pid = proof_->pid; pid > 0) kill(pid, SIGTERM);
}

void StageEditor::finishProof() {
    // Copied out first, because the reset destroys the Proof. Resetting before the rest makes
    // proving() false, so that refresh() hides the progress panel and leaves the status text
    // alone.
    const int code = proof_->exitCode;
    const bool cancelled = proof_->cancelled;
    const fs::path file = proof_->file;
    proof_.reset();
    // importing_ is filled only while an import's check runs, and so tells the two uses of Proof
    // apart.
    if (importing_) {
        finishImport(code, cancelled, file);
        return;
    }
    std::string text;
    if (cancelled) {
        text = "Proof cancelled";
    } else if (code == 0) {
        std::string error;
        const StageGround* ground = StageGround::standard();
        auto proven = ground ? StageFile::load(file, *ground, error) : std::nullopt;
        if (proven && proven->proof) {
            // The limits, the shots and the proof are taken from the file. Title and author are
            // put back from the draft, because writing them may have replaced invalid bytes.
            proven->title = draft_.title;
            proven->author = draft_.author;
            draft_ = *proven;
            text = "Proven in " + std::to_string(draft_.proof->shots.size()) + " shots: 3 stars at " +
                   std::to_string(draft_.threeStars) + ", 2 at " + std::to_string(draft_.twoStars);
        } else {
            text = "The proof could not be read back";
        }
    } else if (code == 1) {
        text = "The bot could not win it in " + std::to_string(draft_.shots) + " shots";
    } else {
        text = "The proof failed";
    }
    std::error_code ec;
    // The working file goes whatever the outcome; after a success its contents are already in
    // draft_.
    fs::remove(file, ec);
    Log::info("editor: " + text);
    if (status) status->text = text;
    refresh();
}

// Needs a proof in the draft. The file is named after the digest, which leaves out title and
// author, so saving the same stage under a new title replaces the earlier file.
void StageEditor::save() {
    if (!proven()) {
        if (status) status->text = "Prove it before saving";
        return;
    }
    std::error_code ec;
    fs::create_directories(stagesFolder(), ec);
    const fs::path file = stagesFolder() / (draft_.digest() + ".json");
    std::string error;
    if (!draft_.save(file, error)) {
        Log::error("editor: " + error);
        if (status) status->text = "Not saved: the stages folder cannot be written";
        return;
    }
    Log::info("editor: saved " + file.filename().string());
    if (status) status->text = "Saved to My stages";
    refreshList();
}

// The index counts into saved_ as refreshList() last sorted it. The file is read and checked again
// here, so one removed or damaged since then is logged and the editor stays open.
void StageEditor::playSaved(int index) {
    if (proving() || index < 0 || index >= static_cast<int>(saved_.size())) return;
    const StageGround* ground = StageGround::standard();
    std::string error;
    auto file =
        ground ? StageFile::load(saved_[static_cast<std::size_t>(index)], *ground, error) : std::nullopt;
    if (!file) {
        Log::error("editor: " + error);
        return;
    }
    CustomStage::playing = file->toCustomStage();
    platform::SceneManager::loadScene("MainScene");
}

bool StageEditor::importOpen() const {
    return importPanel && importPanel->activeSelf();
}

// Starts with an empty path each time; the underscore stands for the cursor.
void StageEditor::openImport() {
    if (proving() || !importPanel) return;
    typedPath_.clear();
    importPanel->setActive(true);
    if (importPath) importPath->text = "_";
}

void StageEditor::closeImport() {
    if (importPanel) importPanel->setActive(false);
}

void StageEditor::confirmImport() {
    if (typedPath_.empty()) return;
    closeImport();
    // Only the tilde is replaced, the slash after it stays: with HOME at /home/me, "~/a.json"
    // becomes "/home/me/a.json". Without a HOME the path is used as typed.
    std::string path = typedPath_;
    // A path as a shell would take it: "~/" is the home folder.
    if (path.rfind("~/", 0) == 0)
        if (const char* home = std::getenv("HOME"); home && *home) path = std::string(home) + path.substr(1);
    importFile(path);
}

// Three ways out: a file that can't be loaded leaves the draft as it was, an unproven one becomes
// the draft, and a proven one is copied to a working file and checked by a child process, with
// finishImport() taking over afterwards.
void StageEditor::importFile(const fs::path& source) {
    if (proving()) return;
    std::string error;
    const StageGround* ground = StageGround::standard();
    auto file = ground ? StageFile::load(source, *ground, error) : std::nullopt;
    if (!file) {
        Log::error("editor: not imported: " + error);
        if (status) status->text = "Not imported: " + (error.empty() ? source.filename().string() : error);
        return;
    }
    Log::info("editor: importing " + source.filename().string());
    if (!file->proof) {
        draft_ = *file;
        const std::string text = "\"" + draft_.title + "\" has no proof yet: prove it to save it";
        Log::info("editor: " + text);
        if (status) status->text = text;
        refresh();
        return;
    }
    // The copy the check reads is the copy that is kept: what was checked is what is saved.
    std::error_code ec;
    fs::create_directories(stagesFolder(), ec);
    // Kept in a local until the copy is written, so that a failed write leaves proof_ and
    // importing_ as they were.
    auto proof = std::make_shared<Proof>();
    proof->file = stagesFolder() / ".importing.json";
    proof->write = false;
    if (!file->save(proof->file, error)) {
        Log::error("editor: " + error);
        if (status) status->text = "Not imported: the stages folder cannot be written";
        return;
    }
    importing_ = std::move(file);
    proof_ = std::move(proof);
    Proof* running = proof_.get();
    proof_->worker = std::thread([running] { running->run(); });
    refresh();
    // Has to come after refresh(), which puts its own text in the status while proving() holds.
    if (status) status->text = "Checking its proof on this build";
}

// Reached from finishProof() with importing_ filled. It is emptied at once, or the next proof
// would be taken for an import. A cancelled import leaves the draft alone; a failed check replaces
// it with the imported stage, without its proof.
void StageEditor::finishImport(int code, bool cancelled, const fs::path& checked) {
    StageFile file = std::move(*importing_);
    importing_.reset();
    std::error_code ec;
    std::string text;
    if (cancelled) {
        text = "Import cancelled";
    } else if (code == 0) {
        const fs::path kept = stagesFolder() / (file.digest() + ".json");
        // Both names are in the stages folder, so this is a move within one folder; a stage
        // already kept under the same digest is replaced.
        fs::rename(checked, kept, ec);
        text = ec ? "Not imported: the stages folder cannot be written"
                  : "Imported \"" + file.title + "\" to My stages";
        refreshList();
    } else {
        // Offered as the stage being made: one Prove it away from a proof of this build.
        file.proof.reset();
        draft_ = file;
        text = code == 1 ? "The bot cannot win \"" + file.title + "\" in its shots: change it, prove it again"
                         : "Its proof does not replay on this build: prove it again to save it";
    }
    // After a successful rename there is nothing left to remove and the call does nothing. The
    // text was settled before ec is reused.
    fs::remove(checked, ec);
    Log::info("editor: " + text);
    if (status) status->text = text;
    refresh();
}

void StageEditor::typeIntoPath() {
    using platform::Input;
    using platform::Key;
    // The cast lets bytes of 0x80 and up through, which a signed char would hold as negative
    // numbers; control characters and 0x7f are left out.
    for (const char c : Input::typedText())
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f && typedPath_.size() < 4096) typedPath_ += c;
    if (Input::getKeyDown(Key::Backspace) && !typedPath_.empty()) {
        // One character, not one byte, of UTF-8.
        while (!typedPath_.empty() && (static_cast<unsigned char>(typedPath_.back()) & 0xC0) == 0x80)
            typedPath_.pop_back();
        // The loop has dropped the continuation bytes, this drops the lead byte: for C3 A9, A9
        // goes first and then C3.
        if (!typedPath_.empty()) typedPath_.pop_back();
    }
    if (importPath) importPath->text = typedPath_ + "_";
    // Handled last, so that characters typed in the same frame are part of the path.
    if (Input::getKeyDown(Key::Return)) confirmImport();
}

void StageEditor::home() {
    platform::SceneManager::loadScene("HomeSene");
}

// Maps the strip linearly: for a strip at x 100 and 940 wide, a pointer at 570 is halfway, which
// is ground 15. Nothing is clamped, so a pointer beyond the strip gives a ground beyond its ends.
// The caller makes sure the strip is set.
float StageEditor::toGround(float screenX) const {
    const platform::Rect r = ground->screenRect();
    const float t = r.width > 0 ? (screenX - r.x) / r.width : 0;
    return groundLeft + t * (groundRight - groundLeft);
}

// The order matters: a finished proof is closed first, so that a file dropped in the same frame
// can be imported, and dragging comes last, when neither the import panel nor a proof holds the
// editor.
void StageEditor::update() {
    if (proof_) {
        if (progressBar && draft_.shots > 0)
            progressBar->setFillAmount(std::min(1.0f, static_cast<float>(proof_->shots) / draft_.shots));
        if (proof_->done) finishProof();
    }
    using platform::Input;
    // Of several files dropped together the first is taken.
    if (!proving() && !Input::droppedFiles().empty()) {
        closeImport();
        importFile(Input::droppedFiles().front());
    }
    // An open panel takes the frame for itself, so a click on it can't also drag a building behind
    // it.
    if (importOpen()) {
        typeIntoPath();
        return;
    }
    if (!ground || proving()) return;
    const platform::Vector2 pointer = Input::mousePosition();
    if (Input::getMouseButtonDown(0)) {
        dragging_ = -1;
        // No break on a hit: where views overlap, the one with the highest index is dragged.
        for (std::size_t k = 0; k < draft_.buildings.size(); ++k)
            if (placedViews[k] && placedViews[k]->gameObject().activeSelf()) {
                const platform::Rect r =
                    placedViews[k]->gameObject().getComponent<platform::RectTransform>()->screenRect();
                if (pointer.x >= r.x && pointer.x <= r.x + r.width && pointer.y >= r.y &&
                    pointer.y <= r.y + r.height)
                    dragging_ = static_cast<int>(k);
            }
    }
    if (dragging_ >= 0 && Input::getMouseButton(0)) {
        // The building's x follows the pointer itself: ground 15.3 doubles to 30.6, rounds to 31
        // and gives 15.5.
        const float x = std::round(toGround(pointer.x) * 2.0f) / 2.0f;  // half-metre steps
        auto& b = draft_.buildings[static_cast<std::size_t>(dragging_)];
        // A pointer held still must not count as a change, because edited() drops the proof.
        if (x != b.x) {
            b.x = x;
            edited();
        }
    }
    if (Input::getMouseButtonUp(0)) dragging_ = -1;
}

// Redraws the views from draft_ and the proof's state, so it can be called after any change. The
// local ground is the standard footprint data and hides the member of that name, the strip, which
// is why that one is reached through this.
void StageEditor::refresh() {
    const StageGround* ground = StageGround::standard();
    for (std::size_t k = 0; k < placedViews.size(); ++k) {
        platform::Image* view = placedViews[k];
        if (!view) continue;
        const bool shown = k < draft_.buildings.size() && ground && this->ground;
        view->gameObject().setActive(shown);
        if (!shown) continue;
        const auto& b = draft_.buildings[k];
        const auto& f = ground->footprint(b.number);
        // Drawn to the strip's scale: a metre of ground is this many canvas units.
        auto* strip = this->ground;
        // A strip 940 units wide shows 94 metres, so a metre is 10 units.
        const float unit = strip->sizeDelta.x / (groundRight - groundLeft);
        auto* rect = view->gameObject().getComponent<platform::RectTransform>();
        const float width = 2.0f * (ground->area(b).maxX - b.x);
        // Positions count from the strip's middle: at 10 units a metre, ground 15 gives 47 * 10 -
        // 470 = 0 and the left end, -32, gives -470.
        rect->anchoredPosition = {(b.x - groundLeft) * unit - strip->sizeDelta.x * 0.5f,
                                  f.height * unit * 0.5f};
        // Towers taller than the strip are cut at its top.
        const float height = std::clamp(f.height * unit, 6.0f, strip->sizeDelta.y - 24.0f);
        // Replaces the y set above with half the clamped height, so that a tower cut at the top
        // keeps its foot on the ground.
        rect->anchoredPosition.y = height * 0.5f;
        rect->sizeDelta = {std::max(4.0f, width * unit), height};
        // Each building is tested again on each redraw, since moving one can block or free
        // another.
        view->color = fault(k).empty() ? platform::Color{0.30f, 0.62f, 0.86f, 1}
                                       : platform::Color{0.90f, 0.16f, 0.14f, 1};
        if (placedLabels[k]) placedLabels[k]->text = std::to_string(b.number);
    }
    if (shotsLabel) shotsLabel->text = std::to_string(draft_.shots) + " shots";
    if (backgroundLabel) backgroundLabel->text = "Background " + std::to_string(draft_.background + 1);
    if (progressPanel) progressPanel->setActive(proving());
    if (progressBar && !proving()) progressBar->setFillAmount(0);
    if (saveButton) {
        saveButton->interactable = proven() && !proving();
        if (auto* look = saveButton->gameObject().getComponent<platform::Image>())
            look->color = saveButton->interactable ? platform::Color{0.20f, 0.68f, 0.36f, 1}
                                                   : platform::Color{0.55f, 0.60f, 0.58f, 1};
    }
    // Overwrites the status while a proof or check runs, so a caller with a text of its own sets
    // it after this call.
    if (status && proving()) status->text = "Proving: the bot is playing it";
}

// Reads the folder anew and fills the rows. saved_ keeps each stage found, while the rows show the
// first few, so a row's number is also its index for playSaved().
void StageEditor::refreshList() {
    saved_.clear();
    std::error_code ec;
    // With the error code, a folder that doesn't exist yet gives an empty list instead of an
    // exception.
    for (const auto& entry : fs::directory_iterator(stagesFolder(), ec)) {
        const std::string name = entry.path().filename().string();
        // Longer than 5 means there is a name before ".json"; the dot test leaves out the working
        // files of proofs and imports.
        if (entry.is_regular_file(ec) && name.size() > 5 && name[0] != '.' &&
            name.compare(name.size() - 5, 5, ".json") == 0)
            saved_.push_back(entry.path());
    }
    // A directory has no promised order; sorting by path keeps the rows the same from one reading
    // to the next.
    std::sort(saved_.begin(), saved_.end());
    const StageGround* ground = StageGround::standard();
    for (int k = 0; k < listed; ++k) {
        const bool shown = k < static_cast<int>(saved_.size()) && ground;
        if (listButtons[static_cast<std::size_t>(k)])
            listButtons[static_cast<std::size_t>(k)]->setActive(shown);
        platform::Text* label = listLabels[static_cast<std::size_t>(k)];
        if (!label) continue;
        label->text.clear();
        if (!shown) continue;
        std::string error;
        // A file that fails the check keeps its row with a note, so that the rows still match
        // saved_.
        const auto file = StageFile::load(saved_[static_cast<std::size_t>(k)], *ground, error);
        if (!file) {
            label->text = saved_[static_cast<std::size_t>(k)].filename().string() + ": cannot be read";
            continue;
        }
        const int stars = platform::ProgressStore::current().getInt(file->toCustomStage().starsKey(), 0);
        label->text = file->title + "   " + std::to_string(std::clamp(stars, 0, 3)) + "/3 stars";
        Log::info("editor: my stage " + label->text);
    }
}

}  // namespace topple
