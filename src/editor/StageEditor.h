// The stage editor in the window: buildings picked from a sheet and dragged along the ground
// (shown red where they may not stand), shots and background set, the stage tried at once,
// proven by the bot in a process of its own (progress and Cancel), saved to the data folder's
// stages/ once proven, the saved stages listed with their stars and a way to play them, and a
// stage file imported from a typed path or a file dropped on the window, its proof checked first.
#pragma once

#include <array>
#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "editor/StageFile.h"
#include "platform/core/Component.h"

namespace platform {
class Button;
class GameObject;
class Image;
class RectTransform;
class Text;
}  // namespace platform

namespace topple {

class StageEditor : public platform::Cloneable<StageEditor> {
  public:
    // Ground x shown at the strip's left and right ends.
    static constexpr float groundLeft = -32.0f;
    static constexpr float groundRight = 62.0f;
    static constexpr int listed = 4;  // saved stages the list shows

    // Scene settings.
    platform::RectTransform* ground = nullptr;      // the strip the buildings stand on
    std::array<platform::Image*, 4> placedViews{};  // one per place, in the strip
    std::array<platform::Text*, 4> placedLabels{};  // their numbers
    platform::Text* shotsLabel = nullptr;
    platform::Text* backgroundLabel = nullptr;
    platform::Text* status = nullptr;
    platform::Image* progressBar = nullptr;         // filled as the bot's shots come
    platform::GameObject* progressPanel = nullptr;  // the bar and the Cancel control
    platform::Button* saveButton = nullptr;
    std::array<platform::Text*, listed> listLabels{};  // "My stages"
    std::array<platform::GameObject*, listed> listButtons{};
    platform::GameObject* importPanel = nullptr;  // the path field and its controls
    platform::Text* importPath = nullptr;

    StageEditor();
    ~StageEditor() override;

    void start() override;
    void update() override;
    void onDestroy() override;

    // Controls.
    void pick(int number);  // adds a building at the first free place on the ground
    void removeLast();
    void shotsUp();
    void shotsDown();
    void nextBackground();
    void tryIt();
    void proveIt();
    void cancelProof();
    void save();
    void playSaved(int index);
    void home();
    void openImport();
    void closeImport();
    void confirmImport();  // imports the file the path field names
    // Reads the file; a proven one joins My stages once its proof replays on this build (checked
    // in a process of its own, as a proof is made), an unproven one or one whose proof does not
    // replay becomes the stage being made, to prove again.
    void importFile(const std::filesystem::path& file);

    const StageFile& draft() const { return draft_; }
    bool proven() const { return draft_.proof.has_value(); }
    bool proving() const { return proof_ != nullptr; }  // a proof or an import's check runs
    bool importOpen() const;
    // Why building `index` may not stand where it is, or empty.
    std::string fault(std::size_t index) const;
    // The data folder's stages/.
    static std::filesystem::path stagesFolder();

  private:
    struct Proof;
    void edited();
    void refresh();
    void refreshList();
    void finishProof();
    void finishImport(int code, bool cancelled, const std::filesystem::path& checked);
    void typeIntoPath();
    float toGround(float screenX) const;

    StageFile draft_;
    std::shared_ptr<Proof> proof_;  // shared only so that the component can be copied as others are
    int dragging_ = -1;
    std::vector<std::filesystem::path> saved_;
    std::string typedPath_;
    std::optional<StageFile> importing_;  // the file whose proof is being checked
};

}  // namespace topple
