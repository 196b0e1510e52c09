// Layout of the level scene's heads-up display at the 600 x 1000 portrait reference. Panels are
// overlays that take every tap behind them; the card, badges and labels take none.
#include "scenes/MainSceneHud.h"

#include <string>

#include "bot/planner/ShotHint.h"
#include "catalogue/HandleStages.h"
#include "destruction/ImpactRelay.h"
#include "level/OutOfShotsPanel.h"
#include "level/WatchReplay.h"
#include "level/manager.h"
#include "menus/BackKey.h"
#include "menus/SettingsScreen.h"
#include "menus/TapGuard.h"
#include "platform/core/Scene.h"
#include "platform/render/LineRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "progress/Constantes.h"
#include "scenes/SceneKit.h"
#include "scenes/SettingsLayout.h"
#include "scenes/UnplayableStagePanel.h"

namespace topple::hud {

using namespace platform;

namespace {
// Lays out everything drawn over the play: the top bar, stage card, hint control, ribbon, dialogs
// and loading cover. buildHud is the entry and calls the other builders in drawing order, since a
// later sibling draws over an earlier one. Each builder stores the parts that change during play
// in the manager, the ImpactRelay or the ShotHint, which work on them afterwards through those
// pointers. Taps travel the other way: a button holds a target and the name of a method on it. The
// shot counter alone follows the LevelSession, through a subscription.
const Color ink{0.12f, 0.14f, 0.20f, 1}, paper{1, 1, 1, 1}, shade{0.05f, 0.07f, 0.12f, 0.62f};
const Color go{0.20f, 0.68f, 0.36f, 1}, warn{0.90f, 0.42f, 0.22f, 1}, blue{0.22f, 0.48f, 0.86f, 1};
const Color gold{1.0f, 0.80f, 0.18f, 1}, grey{0.45f, 0.48f, 0.56f, 1}, slate{0.32f, 0.36f, 0.44f, 1};

// A picture that is only looked at: taps go through it to the play behind.
GameObject& seeThrough(GameObject& o) {
    // This changes the one object it is given, not its children, so each picture inside another
    // needs its own call. The object is handed back so that the call can wrap kit::panel in place.
    if (auto* image = o.getComponent<Image>()) image->raycastTarget = false;
    return o;
}

// A panel in the middle of a full-screen shade; returns the panel.
Transform& dialog(Scene& scene, const std::string& name, Transform& root, Vector2 size,
                  GameObject*& shadeOut) {
    // The cover is the outer object and the panel its child, so switching the cover off hides the
    // shade, the panel and all its controls together. Callers put their controls on the returned
    // panel but keep the cover as the thing to show and hide.
    GameObject& cover = kit::overlay(scene, name, root, shade);
    shadeOut = &cover;
    // The name "Panel" is relied on: buildHintCount finds the completion dialog's panel by it.
    return kit::panel(scene, "Panel", cover.transform(), {0.5f, 0.5f}, {0, 0}, size, paper).transform();
}

// The hint control at the foot of the screen under the HUD's root, with its arc.
ShotHint& buildHintControl(platform::Scene& scene, platform::Transform& root) {
    // The holder and the arc are made at the scene's root, not on the canvas, because the arc is a
    // line drawn in the world; its width of 0.6 is therefore in metres, unlike the button's sizes.
    // The H-key style of access does not go through the button: KeyAim's askHint looks up the
    // ShotHint by type, so one must exist in the scene.
    platform::GameObject& holder = scene.createObject("ShotHint");
    auto& hint = holder.addComponent<ShotHint>();
    platform::GameObject& arcObject = scene.createObject("HintArc");
    auto& line = arcObject.addComponent<platform::LineRenderer>();
    line.width = 0.6f;
    line.colour = {1.0f, 1.0f, 1.0f, 0.7f};
    hint.arc = &line;
    // The control sits under the play area, clear of the cannon and the buildings.
    kit::button(scene, root,
                {.name = "HintButton",
                 .caption = "Hint",
                 .anchor = {1, 0},
                 .position = {-90, 60},
                 .size = {150, 64},
                 .colour = {0.55f, 0.42f, 0.85f, 1},
                 .target = &hint,
                 .method = "showHint"});
    return hint;
}

// The count of hints used, on the completion panel (built before).
void buildHintCount(platform::Scene& scene, const manager& level, ShotHint& hint) {
    // The label goes on a panel that another builder makes, so this must run after
    // buildCompletionPanel. Run earlier, it finds no cover, returns quietly and leaves usedLabel
    // unset. At y -62 and 24 high the label covers -74 to -50, which just fits between the "Shots
    // used" row, ending at -50, and the Next button, starting at -81.
    platform::GameObject* cover = level.levelCompletionPanal;
    platform::Transform* panel = cover ? cover->transform().find("Panel") : nullptr;
    if (!panel) return;
    hint.usedLabel = &kit::label(scene, *panel,
                                 {.name = "HintsUsed",
                                  .text = "Hints used: 0",
                                  .position = {0, -62},
                                  .size = {300, 24},
                                  .fontSize = 20,
                                  .colour = {0.35f, 0.37f, 0.45f, 1}});
}
}  // namespace

// The bar is 580 wide, so its contents must stay within 290 either side of the middle. From the
// left they take: star and total up to -175, current stage -154 to -106, goal bar -100 to 60, next
// stage 66 to 114, shots 137 to 213, pause 222 to 278. The gaps are small, so widening one part
// means moving its neighbours.
void buildTopBar(Scene& scene, Transform& root, manager& level) {
    GameObject& bar = kit::panel(scene, "TopBar", root, {0.5f, 1}, {0, -46}, {580, 72}, paper);
    Transform& top = bar.transform();
    kit::star(scene, "StarIcon", top, {-250, 0}, 34, gold);
    // The texts "0", "1" and "2" in this bar are only what the labels are built with; the manager
    // gets pointers to them so that it can write the real values.
    level.total_stars = &kit::label(scene, top,
                                    {.name = "TotalStars",
                                     .text = "0",
                                     .position = {-205, 0},
                                     .size = {60, 40},
                                     .fontSize = 24,
                                     .colour = ink,
                                     .alignment = TextAnchor::MiddleLeft});
    GameObject& start = kit::panel(scene, "LevelStart", top, {0.5f, 0.5f}, {-130, 0}, {48, 48}, blue);
    kit::label(scene, start.transform(), {.name = "Number", .text = "1", .size = {48, 48}, .fontSize = 22});
    // child(0) is the "Number" label because it is the first thing put in the badge. A picture or
    // caption added to the badge before it would take its place, and the manager would be handed
    // the wrong object. The "LevelEnd" badge below depends on the same order.
    level.levelStart = &start.transform().child(0)->gameObject();
    // The goal: the bar fills as pieces reach the ground, and says how many fell of how many.
    kit::panel(scene, "BarBack", top, {0.5f, 0.5f}, {-20, 0}, {160, 28}, {0.82f, 0.84f, 0.88f, 1});
    // The fill has exactly the place and size of "BarBack" and is made after it, so the grey shows
    // wherever the fill is cut away. With a horizontal fill, an amount of 0.5 shows 80 of the 160
    // units.
    GameObject& fill = kit::panel(scene, "BarFill", top, {0.5f, 0.5f}, {-20, 0}, {160, 28}, go);
    auto& fillImage = *fill.getComponent<Image>();
    fillImage.type = Image::Type::Filled;
    fillImage.fillMethod = Image::FillMethod::Horizontal;
    // A stage opens with nothing fallen, so the bar starts empty instead of showing the full green
    // image until the first update.
    fillImage.setFillAmount(0.0f);
    level.filledImage = &fillImage;
    // Made after the fill so that the count stays readable on top of the green as it grows.
    level.goalLabel = &kit::label(scene, top,
                                  {.name = "Goal",
                                   .text = "0 / 0",
                                   .position = {-20, 0},
                                   .size = {160, 28},
                                   .fontSize = 18,
                                   .colour = ink});
    GameObject& next =
        kit::panel(scene, "LevelEnd", top, {0.5f, 0.5f}, {90, 0}, {48, 48}, {0.6f, 0.64f, 0.72f, 1});
    kit::label(scene, next.transform(), {.name = "Number", .text = "2", .size = {48, 48}, .fontSize = 22});
    level.levelend = &next.transform().child(0)->gameObject();
    GameObject& shots = kit::panel(scene, "Shots", top, {0.5f, 0.5f}, {175, 0}, {76, 60}, ink);
    kit::label(scene, shots.transform(),
               {.name = "Caption",
                .text = "SHOTS",
                .position = {0, 17},
                .size = {76, 20},
                .fontSize = 13,
                .colour = {0.75f, 0.80f, 0.90f, 1}});
    // The manager keeps the Text itself here, while levelStart and levelend keep the label's
    // GameObject; the types of the fields decide which is stored.
    level.left_bullets = &kit::label(
        scene, shots.transform(),
        {.name = "LeftBullets", .text = "0", .position = {0, -7}, .size = {76, 40}, .fontSize = 26});
    // The shots left follow the session, whoever changed them: the start, the cannon, a reward.
    if (LevelSession* play = level.session)
        play->subscribe([play, label = level.left_bullets](LevelSession::Change change) {
            if (change == LevelSession::Change::Shots) label->text = std::to_string(play->shotsLeft());
        });
    // The same method is called by the Escape key's action in buildMainScene, so the button and
    // the key open the pause panel alike.
    kit::button(scene, top,
                {.name = "SettingsButton",
                 .caption = "||",
                 .position = {250, 0},
                 .size = {56, 56},
                 .colour = slate,
                 .target = &level,
                 .method = "OpenSetttingPanal"});
}

// The card hangs below the top bar: the bar ends 82 units under the screen's top edge, and the
// card, 84 high and centred at 140, covers 98 to 182. It lies over the play, so its image lets
// taps through and a shot can still be aimed there.
void buildStageCard(Scene& scene, Transform& root, manager& level) {
    GameObject& card =
        seeThrough(kit::panel(scene, "StageCard", root, {0.5f, 1}, {0, -140}, {470, 84}, {1, 1, 1, 0.92f}));
    kit::label(scene, card.transform(),
               {.name = "Title",
                .text = "Few shots, more stars",
                .position = {0, 18},
                .size = {450, 34},
                .fontSize = 22,
                .colour = grey});
    level.stageCardText = &kit::label(scene, card.transform(),
                                      {.name = "Limits",
                                       .text = "",
                                       .position = {0, -16},
                                       .size = {450, 34},
                                       .fontSize = 24,
                                       .colour = ink});
    // The limits text is still empty at this point, so the card starts hidden and is handed to the
    // manager to show.
    card.setActive(false);
    level.stageCard = &card;
}

// The white edge is the larger panel showing round the smaller one: 440 x 130 behind 428 x 118
// leaves 6 units on each side. Changing one size without the other makes the edge uneven.
void buildCompletionPicture(Scene& scene, Transform& root, manager& level) {
    // A ribbon across the middle of the play: a white edge round a green band, a star at each end.
    GameObject& verte =
        seeThrough(kit::panel(scene, "ImageVerte", root, {0.5f, 0.62f}, {0, 0}, {440, 130}, paper));
    Transform& v = verte.transform();
    // The band needs its own seeThrough, since the call on the ribbon behind it does not reach its
    // children.
    seeThrough(kit::panel(scene, "Band", v, {0.5f, 0.5f}, {0, 0}, {428, 118}, go));
    kit::star(scene, "StarLeft", v, {-170, 0}, 70, gold);
    kit::star(scene, "StarRight", v, {170, 0}, 70, gold);
    kit::label(scene, v, {.name = "Text", .text = "Stage clear!", .size = {280, 100}, .fontSize = 44});
    level.imageVerte = &verte;
}

// Builds the pause dialog. The SettingsScreen is passed in because one button here opens it, so
// that component must already exist; the other buttons act on the manager. A method is named by a
// string that the compiler does not check against the target, so a method renamed there has to be
// renamed here as well.
void buildSettingsPanel(Scene& scene, Transform& root, manager& level, SettingsScreen& settings) {
    GameObject* cover = nullptr;
    Transform& s = dialog(scene, "Settingpanal", root, {440, 620}, cover);
    kit::label(scene, s,
               {.name = "Title",
                .text = "Paused",
                .anchor = {0.5f, 1},
                .position = {0, -50},
                .size = {400, 60},
                .fontSize = 40,
                .colour = ink});
    // This button has no caption of its own, because the text must sit right of the check box;
    // both are added as children below.
    auto& sound = kit::button(scene, s,
                              {.name = "SoundButton",
                               .position = {0, 160},
                               .size = {320, 70},
                               .colour = {0.9f, 0.91f, 0.94f, 1},
                               .target = &level,
                               .method = "setSoundActive"});
    kit::label(scene, sound.gameObject().transform(),
               {.name = "Caption",
                .text = "Sound",
                .position = {30, 0},
                .size = {220, 60},
                .fontSize = 30,
                .colour = ink,
                .alignment = TextAnchor::MiddleLeft});
    // The box and the tick lie on top of the button and take no taps, so a press on them counts as
    // a press on the button. The tick is 30 wide in a box of 44, leaving a margin of 7.
    GameObject& box = seeThrough(kit::panel(scene, "Box", sound.gameObject().transform(), {0.5f, 0.5f},
                                            {-110, 0}, {44, 44}, colors::white));
    // Whether this object is active is what shows sound as on or off. buildHud's closed callback
    // sets it again from Constantes after the settings screen has been used.
    level.checkedSound =
        &seeThrough(kit::panel(scene, "checkedSound", box.transform(), {0.5f, 0.5f}, {0, 0}, {30, 30}, go));
    kit::button(scene, s,
                {.name = "SettingsButton",
                 .caption = "Settings",
                 .position = {0, 75},
                 .size = {320, 64},
                 .colour = slate,
                 .target = &settings,
                 .method = "open"});
    kit::button(scene, s,
                {.name = "RestartButton",
                 .caption = "Restart",
                 .position = {0, -10},
                 .size = {320, 64},
                 .colour = warn,
                 .target = &level,
                 .method = "restartlevel"});
    kit::button(scene, s,
                {.name = "StagesButton",
                 .caption = "Stages",
                 .position = {0, -95},
                 .size = {320, 64},
                 .colour = blue,
                 .target = &level,
                 .method = "goToStageSelection"});
    // Two half-width buttons share this row: 156 wide and centred at -82 and 82, they span -160 to
    // -4 and 4 to 160, so their outer edges line up with the 320-wide buttons above.
    kit::button(scene, s,
                {.name = "HomeButton",
                 .caption = "Home",
                 .position = {-82, -210},
                 .size = {156, 64},
                 .colour = grey,
                 .target = &level,
                 .method = "goback"});
    kit::button(scene, s,
                {.name = "CloseButton",
                 .caption = "Resume",
                 .position = {82, -210},
                 .size = {156, 64},
                 .colour = go,
                 .target = &level,
                 .method = "CloseSetttingPanal"});
    cover->setActive(false);
    // The manager gets the cover, not the panel. buildMainScene's inPlay test asks whether this
    // object is active to decide whether the arrow keys aim or walk the controls, and Escape reads
    // it to choose between pausing and resuming.
    level.Settingpanal = cover;
}

// The title and hint hang from the panel's top edge, while the buttons are placed from its middle.
// The distance between the two groups therefore depends on the panel's height, which matters
// because this panel can close up when the video row is hidden.
void buildOutOfShotsPanel(Scene& scene, Transform& root, manager& level) {
    GameObject* cover = nullptr;
    Transform& e = dialog(scene, "BulletEnd", root, {440, 470}, cover);
    kit::label(scene, e,
               {.name = "Title",
                .text = "Out of shots",
                .anchor = {0.5f, 1},
                .position = {0, -56},
                .size = {400, 60},
                .fontSize = 40,
                .colour = warn});
    Text& hint = kit::label(scene, e,
                            {.name = "Hint",
                             .text = "",
                             .anchor = {0.5f, 1},
                             .position = {0, -112},
                             .size = {420, 56},
                             .fontSize = 21,
                             .colour = ink});
    auto& restart = kit::button(scene, e,
                                {.name = "RestartButton",
                                 .caption = "Restart",
                                 .position = {0, 50},
                                 .size = {320, 70},
                                 .colour = blue,
                                 .target = &level,
                                 .method = "restartlevel"});
    // The row below Restart is the watch-video control's; it shows only while a video is ready,
    // and the panel closes up round it otherwise.
    GameObject& video = kit::button(scene, e,
                                    {.name = "WatchVideoButton",
                                     .caption = "+5 shots (video)",
                                     .position = {0, -35},
                                     .size = {320, 70},
                                     .colour = go,
                                     .target = &level,
                                     .method = "wachVideo"})
                            .gameObject();
    // Hidden until a video is known to be ready; the manager holds the button so that it can be
    // shown then.
    video.setActive(false);
    level.wash_video = &video;
    auto& stages = kit::button(scene, e,
                               {.name = "StagesButton",
                                .caption = "Stages",
                                .position = {-82, -135},
                                .size = {156, 64},
                                .colour = slate,
                                .target = &level,
                                .method = "goToStageSelection"});
    auto& home = kit::button(scene, e,
                             {.name = "HomeButton",
                              .caption = "Home",
                              .position = {82, -135},
                              .size = {156, 64},
                              .colour = grey,
                              .target = &level,
                              .method = "goback"});
    // OutOfShotsPanel receives the controls on either side of the video row as two lists: Restart
    // above it, Stages and Home below. A button added to this dialog should be entered in the list
    // for its side, so the layout code knows about it. The full layout puts Restart at 15 to 85,
    // the video at -70 to 0 and the last row at -167 to -103.
    auto& offer = cover->addComponent<OutOfShotsPanel>();
    offer.level = &level;
    offer.hint = &hint;
    offer.panel = e.gameObject().getComponent<RectTransform>();
    offer.above = {restart.rectTransform()};
    offer.below = {stages.rectTransform(), home.rectTransform()};
    // Restart lies close to the middle of the screen, where a player may still be tapping to shoot
    // when this dialog appears, so the guard is needed here too.
    cover->addComponent<TapGuard>();
    cover->setActive(false);
    level.bullet_end = cover;
}

void buildCompletionPanel(Scene& scene, Transform& root, manager& level) {
    GameObject* cover = nullptr;
    Transform& d = dialog(scene, "LevelCompletionPanal", root, {460, 600}, cover);
    kit::label(scene, d,
               {.name = "Title",
                .text = "Stage complete!",
                .anchor = {0.5f, 1},
                .position = {0, -56},
                .size = {420, 60},
                .fontSize = 40,
                .colour = go});
    // Star places, the middle one larger and raised. The controller lights the first r children
    // of Starparent, so they are ordered middle, left, right: one star sits in the middle and two
    // stay centred, as in the stage list.
    struct Place {
        const char* name;
        Vector2 at;
        float size;
    };
    // The array's order is the order in which stars are earned, not their order on screen. Sorting
    // it from left to right would make a single star light up on the left.
    const Place places[3] = {
        {"StarMiddle", {0, 14}, 104}, {"StarLeft", {-110, 0}, 88}, {"StarRight", {110, 0}, 88}};
    // Empty places first, so the earned stars draw over them.
    for (const Place& p : places)
        kit::star(scene, std::string("Slot") + p.name, d, {p.at.x, p.at.y + 70}, p.size,
                  {0.85f, 0.86f, 0.9f, 1});
    // Starparent must hold the three stars and nothing else, because its children are counted.
    // That is why the empty places are put on the panel. Its centre is at y 70, so the middle
    // star, at 14 inside it, lands at 84, the same height as its slot at 14 + 70.
    GameObject& stars = scene.createObject("Starparent", &d);
    kit::rect(stars, {0.5f, 0.5f}, {0, 70}, {360, 110});
    // All three start dark, leaving only the empty places visible until the result is known and
    // the earned ones are switched on.
    for (const Place& p : places)
        kit::star(scene, p.name, stars.transform(), p.at, p.size, gold).gameObject().setActive(false);
    level.Starparent = &stars;
    kit::label(scene, d,
               {.name = "ShotsCaption",
                .text = "Shots used",
                .position = {-80, -30},
                .size = {200, 40},
                .fontSize = 24,
                .colour = ink,
                .alignment = TextAnchor::MiddleRight});
    // The caption is right-aligned in a box ending at x 20 and the number left-aligned in one
    // starting at 30, so they read as one line with a 10-unit gap, however many digits there are.
    // The manager stores this label's GameObject rather than its Text.
    level.hitcount = &kit::label(scene, d,
                                 {.name = "HitCount",
                                  .text = "0",
                                  .position = {70, -30},
                                  .size = {80, 40},
                                  .fontSize = 28,
                                  .colour = ink,
                                  .alignment = TextAnchor::MiddleLeft})
                          .gameObject();
    kit::button(scene, d,
                {.name = "NextButton",
                 .caption = "Next stage",
                 .position = {0, -112},
                 .size = {320, 62},
                 .colour = go,
                 .target = &level,
                 .method = "nextLevel"});
    kit::button(scene, d,
                {.name = "ReplayButton",
                 .caption = "Replay",
                 .position = {82, -184},
                 .size = {156, 56},
                 .colour = blue,
                 .target = &level,
                 .method = "replaylevel"});
    // Watching shows the play just won again, as it was played.
    auto& watcher = d.gameObject().addComponent<WatchReplay>();
    // The target is the WatchReplay component on this panel, not the manager, which handles the
    // dialog's other buttons.
    kit::button(scene, d,
                {.name = "WatchButton",
                 .caption = "Watch it",
                 .position = {-82, -184},
                 .size = {156, 56},
                 .colour = blue,
                 .target = &watcher,
                 .method = "watch"});
    kit::button(scene, d,
                {.name = "StagesButton",
                 .caption = "Stages",
                 .position = {-82, -248},
                 .size = {156, 56},
                 .colour = slate,
                 .target = &level,
                 .method = "goToStageSelection"});
    kit::button(scene, d,
                {.name = "HomeButton",
                 .caption = "Home",
                 .position = {82, -248},
                 .size = {156, 56},
                 .colour = grey,
                 .target = &level,
                 .method = "goback"});
    // A tap meant as a shot, landing as the panel appears, must not restart or leave the stage.
    cover->addComponent<TapGuard>();
    cover->setActive(false);
    // buildHintCount reads this pointer to reach the panel, so it has to be set before that call
    // in buildHud.
    level.levelCompletionPanal = cover;
}

// Shown in place of a next stage once the last one is done, so it offers the stage list, a replay
// and home, but no way forward. Both the stage total and the highest star total are worked out
// from HandleStages::stageCount, so a changed catalogue needs no edit here.
void buildFinishedPanel(Scene& scene, Transform& root, manager& level) {
    GameObject* cover = nullptr;
    Transform& f = dialog(scene, "GameFinished", root, {480, 520}, cover);
    kit::label(scene, f,
               {.name = "Title",
                .text = "You finished the game!",
                .anchor = {0.5f, 1},
                .position = {0, -60},
                .size = {460, 60},
                .fontSize = 36,
                .colour = go});
    kit::label(scene, f,
               {.name = "Hint",
                .text = "All " + std::to_string(HandleStages::stageCount) + " stages cleared",
                .anchor = {0.5f, 1},
                .position = {0, -110},
                .size = {460, 40},
                .fontSize = 24,
                .colour = ink});
    kit::star(scene, "StarIcon", f, {-64, 70}, 64, gold);
    level.finishedStars = &kit::label(scene, f,
                                      {.name = "TotalStars",
                                       .text = "0",
                                       .position = {42, 70},
                                       .size = {140, 64},
                                       .fontSize = 48,
                                       .colour = ink,
                                       .alignment = TextAnchor::MiddleLeft});
    // A stage gives at most three stars, hence the factor: with 400 stages the line reads "stars
    // of 1200". The number of stars earned is a separate label above it, since that one changes.
    kit::label(scene, f,
               {.name = "Of",
                .text = "stars of " + std::to_string(HandleStages::stageCount * 3),
                .position = {0, 20},
                .size = {400, 30},
                .fontSize = 22,
                .colour = grey});
    kit::button(scene, f,
                {.name = "StagesButton",
                 .caption = "Stage list",
                 .position = {0, -60},
                 .size = {340, 70},
                 .colour = blue,
                 .target = &level,
                 .method = "goToStageSelection"});
    kit::button(scene, f,
                {.name = "ReplayButton",
                 .caption = "Replay",
                 .position = {-87, -160},
                 .size = {166, 64},
                 .colour = go,
                 .target = &level,
                 .method = "replaylevel"});
    kit::button(scene, f,
                {.name = "HomeButton",
                 .caption = "Home",
                 .position = {87, -160},
                 .size = {166, 64},
                 .colour = grey,
                 .target = &level,
                 .method = "goback"});
    cover->addComponent<TapGuard>();
    cover->setActive(false);
    level.gameFinished = cover;
}

// Unlike the dialogs' shade, which lets 38 percent of the play show through, this cover has an
// alpha of 1 and hides everything behind it. It must stay the last thing built on the canvas to
// lie over every panel.
void buildLoading(Scene& scene, Transform& root, manager& level) {
    GameObject& loading = kit::overlay(scene, "Loading", root, {0.08f, 0.10f, 0.16f, 1});
    kit::label(scene, loading.transform(),
               {.name = "Text", .text = "Loading...", .size = {400, 80}, .fontSize = 40});
    loading.setActive(false);
    level.Loading = &loading;
}

// The notice shares the foot of the screen with the hint button and is drawn over part of it: it
// reaches from 18 to 62 units above the bottom edge, the button from 28 to 92. Being see-through,
// it leaves the button usable.
void buildDevNotice(Scene& scene, Transform& root, ImpactRelay& relay) {
    GameObject& notice = seeThrough(
        kit::panel(scene, "DevNotice", root, {0.5f, 0}, {0, 40}, {560, 44}, {0.10f, 0.10f, 0.12f, 0.85f}));
    kit::label(scene, notice.transform(),
               {.name = "Text",
                .text = "DEV: W throw mode, balls break nothing (W: back)",
                .size = {540, 40},
                .fontSize = 19,
                .colour = warn});
    notice.setActive(false);
    // The relay, not the manager, holds the notice, because the throw mode it reports belongs to
    // the relay.
    relay.ModeNotice = &notice;
}

// Needs a manager whose session is already set and a scene that already holds the level's BackKey;
// buildMainScene calls it last for that reason. The order of the calls below sets what covers
// what, and some builders use what earlier ones stored, so they cannot be moved freely.
void buildHud(Scene& scene, manager& level, ImpactRelay& relay) {
    Transform& root = kit::canvas(scene, "Canvas").transform();
    // The settings screen opens from the pause panel and lies over it, Escape closing it first;
    // as it goes, the panel's sound switch shows what the screen left.
    auto& settings = root.gameObject().addComponent<SettingsScreen>();
    // checkedSound is still unset when this callback is stored, as buildSettingsPanel fills it in
    // further down. It is read through the manager when the screen closes, which is why the
    // manager is captured and not the pointer.
    settings.closed = [&level] {
        if (level.checkedSound) level.checkedSound->setActive(Constantes::getSoundOn());
    };
    buildTopBar(scene, root, level);
    buildStageCard(scene, root, level);
    // The hint control is built early so that the dialogs cover its button, but its count belongs
    // on the completion panel. That is why the reference is kept and buildHintCount runs
    // separately, after that panel exists.
    ShotHint& hint = buildHintControl(scene, root);
    buildDevNotice(scene, root, relay);
    buildCompletionPicture(scene, root, level);
    buildSettingsPanel(scene, root, level, settings);
    buildOutOfShotsPanel(scene, root, level);
    buildCompletionPanel(scene, root, level);
    buildHintCount(scene, level, hint);
    buildFinishedPanel(scene, root, level);
    buildUnplayableStagePanel(scene, level, root);
    // Built after the pause dialog so that it lies on top when opened from there. The BackKey
    // passed in is the one buildMainScene put on the camera, giving the settings screen access to
    // the level's own Escape handling.
    buildSettingsScreen(scene, root, settings, scene.findObjectOfType<BackKey>());
    buildLoading(scene, root, level);
}

}  // namespace topple::hud
