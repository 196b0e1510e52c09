// The ad service's own canvas, kept across scene loads above every scene's canvas. The advert
// is honestly the game's own: a tower of blocks that a ball knocks down while the video runs.
#include "platform/services/AdOverlay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/services/AdService.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace platform {

namespace {
// Draws the adverts by polling: once per frame update reads the service's banner and video state
// and sets the canvas to match, building the canvas on the first frame that needs it. Taps go the
// other way, as the two buttons call back into the service and the next update shows the result.
// No animation state is kept here, since each position is worked out afresh from the fraction of
// the video that has run. build and update share the order of blocks_, with the tower row by row
// and the ball last.
constexpr float referenceWidth = 600.0f, referenceHeight = 1000.0f;
// The standard 320 x 50 banner at 1.5 canvas units per unit of the banner size. With no fill
// its place stays kept and empty for the rest of the run: the screen never moves under a finger.
constexpr float bannerScale = 1.5f;

// Gives the object its RectTransform. With both anchors on one point there is nothing to stretch
// between, so size is the real size in canvas units and position is the offset from that point of
// the parent.
RectTransform& place(GameObject& o, Vector2 anchor, Vector2 position, Vector2 size) {
    auto& r = o.addComponent<RectTransform>();
    r.anchorMin = r.anchorMax = anchor;
    r.anchoredPosition = position;
    r.sizeDelta = size;
    return r;
}

// A coloured rectangle. hit is false for decoration so that a tap falls through to the button or
// backdrop behind it.
GameObject& box(Scene& scene, const char* name, Transform& parent, Vector2 anchor, Vector2 position,
                Vector2 size, Color colour, bool hit = false) {
    GameObject& o = scene.createObject(name, &parent);
    place(o, anchor, position, size);
    auto& image = o.addComponent<Image>();
    image.color = colour;
    image.raycastTarget = hit;
    return o;
}

// Centred text that ignores taps, so a caption lying on a button does not take the button's tap.
// The returned Text lets update rewrite the caption later.
Text& words(Scene& scene, const char* name, Transform& parent, Vector2 anchor, Vector2 position, Vector2 size,
            const std::string& text, int fontSize, Color colour) {
    GameObject& o = scene.createObject(name, &parent);
    place(o, anchor, position, size);
    auto& t = o.addComponent<Text>(text);
    t.fontSize = fontSize;
    t.color = colour;
    t.alignment = TextAnchor::MiddleCenter;
    t.raycastTarget = false;
    return t;
}
}  // namespace

AdOverlay::AdOverlay() = default;

void AdOverlay::build(AdService& service) {
    Scene& scene = SceneManager::persistentScene();
    GameObject& root = scene.createObject("AdService");
    auto& canvas = root.addComponent<Canvas>();
    canvas.sortingOrder = 1000;  // above every scene's interface
    canvas.scaleMode = Canvas::ScaleMode::Expand;
    canvas.referenceResolution = {referenceWidth, referenceHeight};
    canvas.ignoreBottomInset = true;
    root.addComponent<RectTransform>().stretch();
    root_ = &root;
    Transform& top = root.transform();

    // The banner: a house advert for the game, clickable like a real one.
    const Color night{0.10f, 0.13f, 0.24f, 1}, gold{1.0f, 0.80f, 0.18f, 1}, white{1, 1, 1, 1};
    GameObject& banner = box(scene, "Banner", top, {0.5f, 0}, {0, 25 * bannerScale},
                             {320 * bannerScale, 50 * bannerScale}, night, true);
    banner.addComponent<Button>().onClick.addListener([&service] { service.clickBanner(); });
    Transform& b = banner.transform();
    box(scene, "Brick1", b, {0, 0.5f}, {30, -12}, {22, 22}, {0.86f, 0.42f, 0.26f, 1});
    box(scene, "Brick2", b, {0, 0.5f}, {54, -12}, {22, 22}, {0.92f, 0.62f, 0.30f, 1});
    box(scene, "Brick3", b, {0, 0.5f}, {42, 12}, {22, 22}, {0.80f, 0.34f, 0.24f, 1});
    words(scene, "Title", b, {0.5f, 0.5f}, {30, 10}, {360, 36}, "TOPPLE: 400 stages to knock down", 22,
          white);
    words(scene, "Note", b, {0.5f, 0.5f}, {30, -20}, {360, 24}, "House advert of this game", 15, gold);
    banner.setActive(false);
    banner_ = &banner;

    // The full-screen video. Its backdrop takes every tap, so nothing of the game under it reacts.
    GameObject& video = scene.createObject("Video", &top);
    video.addComponent<RectTransform>().stretch();
    auto& shade = video.addComponent<Image>();
    shade.color = {0.05f, 0.06f, 0.11f, 1};
    Transform& v = video.transform();
    words(scene, "Label", v, {0.5f, 1}, {0, -40}, {360, 30}, "Advert: Topple, this game", 20, gold);
    headline_ = &words(scene, "Headline", v, {0.5f, 1}, {0, -110}, {560, 60}, "Knock it down!", 44, white);
    GameObject& stage = box(scene, "Stage", v, {0.5f, 0.5f}, {0, 20}, {480, 440}, {0.50f, 0.70f, 0.92f, 1});
    Transform& s = stage.transform();
    box(scene, "Ground", s, {0.5f, 0}, {0, 30}, {480, 60}, {0.36f, 0.56f, 0.34f, 1});
    const Color brick[3] = {{0.86f, 0.42f, 0.26f, 1}, {0.92f, 0.62f, 0.30f, 1}, {0.80f, 0.34f, 0.24f, 1}};
    for (int row = 0; row < 6; ++row)
        for (int col = 0; col < 3; ++col)
            blocks_.push_back(&box(scene, "Block", s, {0.5f, 0}, {60.0f + 44.0f * col, 82.0f + 44.0f * row},
                                   {42, 42}, brick[(row + col) % 3]));
    blocks_.push_back(&box(scene, "Ball", s, {0.5f, 0}, {-200, 300}, {36, 36}, {0.15f, 0.15f, 0.18f, 1}));
    box(scene, "Track", v, {0.5f, 0}, {0, 190}, {480, 14}, {0.25f, 0.27f, 0.34f, 1});
    GameObject& bar = box(scene, "Progress", v, {0.5f, 0}, {0, 190}, {480, 14}, gold);
    progress_ = bar.getComponent<Image>();
    progress_->type = Image::Type::Filled;
    progress_->fillMethod = Image::FillMethod::Horizontal;
    countdown_ = &words(scene, "Countdown", v, {0.5f, 0}, {0, 140}, {560, 50}, "", 32, white);
    GameObject& close = box(scene, "Close", v, {1, 1}, {-60, -44}, {100, 56}, {0.30f, 0.32f, 0.40f, 1}, true);
    close.addComponent<Button>().onClick.addListener([&service] { service.closeVideo(); });
    close_ = &words(scene, "Text", close.transform(), {0.5f, 0.5f}, {0, 0}, {100, 56}, "Skip", 24, white);
    video.setActive(false);
    video_ = &video;
}

void AdOverlay::update(AdService& service) {
    const BannerView* banner = service.bannerOnScreen();
    const BannerView* placed = service.bannerPlaced();
    const bool open = service.videoShowing();
    if (!root_ && !placed && !open) return;
    if (!root_) build(service);

    banner_->setActive(banner != nullptr);
    if (placed) {
        auto* r = banner_->getComponent<RectTransform>();
        const float w = static_cast<float>(placed->size().width) * bannerScale;
        const float h = static_cast<float>(placed->size().height) * bannerScale;
        const bool bottom = placed->position() == AdPosition::Bottom;
        r->anchorMin = r->anchorMax = {0.5f, bottom ? 0.0f : 1.0f};
        r->anchoredPosition = {0, bottom ? h / 2 : -h / 2};
        r->sizeDelta = {w, h};
        // The scenes' interfaces lay out above the banner's place from the moment it is asked
        // for, so nothing moves when the ad arrives, and it covers none of their controls.
        Canvas::setBottomInset(0);
        Canvas::setBanner(r->screenRect());
    } else {
        Canvas::setBanner(std::nullopt);
        Canvas::setBottomInset(0);
    }

    video_->setActive(open);
    if (!open) return;
    const double length = std::max(0.001, service.settings().videoSeconds);
    const double left = service.videoSecondsLeft();
    const bool playing = service.videoPlaying();
    const float t = playing ? static_cast<float>(std::clamp(1.0 - left / length, 0.0, 1.0)) : 1.0f;
    progress_->setFillAmount(t);
    if (playing) {
        const int seconds = static_cast<int>(std::ceil(left));
        countdown_->text = left > 0 ? "Reward in " + std::to_string(seconds) + " s" : "Reward earned";
        close_->text = left > 0 ? "Skip" : "Close";
        headline_->text = left > 0 ? "Knock it down!" : "Down it goes!";
    } else {
        countdown_->text = "Topple: 400 stages, all on this machine";
        close_->text = "Close";
        headline_->text = "Play Topple";
    }
    // The ball flies in during the first third; the tower then falls, top rows first, into a
    // pile of rubble on the ground.
    const size_t ballIndex = blocks_.size() - 1;
    auto* ball = blocks_[ballIndex]->getComponent<RectTransform>();
    const float flight = std::min(1.0f, t * 3.0f);
    ball->anchoredPosition = {-200 + 220 * flight, 300 - 220 * flight + 200 * flight * (1 - flight)};
    for (size_t k = 0; k < ballIndex; ++k) {
        const int row = static_cast<int>(k) / 3, col = static_cast<int>(k) % 3;
        const float fall = std::clamp((t - 0.33f - 0.05f * static_cast<float>(5 - row)) * 2.5f, 0.0f, 1.0f);
        const float x0 = 60.0f + 44.0f * static_cast<float>(col),
                    y0 = 82.0f + 44.0f * static_cast<float>(row);
        const int slot = static_cast<int>(k);
        const float x1 =
            -40.0f + 44.0f * static_cast<float>(slot % 6) + 22.0f * static_cast<float>((slot / 6) % 2);
        const float y1 = 82.0f + 42.0f * static_cast<float>(2 - slot / 6);
        auto* r = blocks_[k]->getComponent<RectTransform>();
        r->anchoredPosition = {x0 + (x1 - x0) * fall, y0 + (y1 - y0) * fall + 60.0f * fall * (1 - fall)};
    }
}

}  // namespace platform
