// The settings screen as a player meets it, read from the run report's "ui" section: each control
// shows its setting, stores it at once and puts it in force; it opens from the home screen and
// from the pause panel, and Escape closes it before anything under it.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "level/manager.h"
#include "menus/MenuFocus.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "platform/window/WindowControl.h"
#include "progress/Constantes.h"
#include "progress/GameSettings.h"
#include "support/MenuRun.h"

using namespace topple;
using platform::Key;
using platform::SceneManager;
using topple::test::MenuRun;

namespace {
const std::string screen = "Canvas/Settings/Panel/";

// What the report shows as the caption of the control at path, or the text of the label there.
std::string shownAt(MenuRun& run, const std::string& path) {
    const nlohmann::json ui = run.app().report()["ui"];
    for (const auto& c : ui["controls"])
        if (c["path"] == path) return c["caption"];
    for (const auto& t : ui["texts"])
        if (t["path"] == path) return t["text"];
    return "(not shown)";
}

void pressKey(MenuRun& run, Key key) {
    auto& input = *run.app().system<platform::InputSystem>();
    input.pushKey(key, true);
    run.app().runFrame();
    input.pushKey(key, false);
    run.app().runFrame();
}
}  // namespace

TEST(SettingsScreenTest, EachControlShowsStoresAndAppliesItsSetting) {
    MenuRun run("HomeSene");
    EXPECT_EQ(shownAt(run, screen + "DoneButton"), "(not shown)");
    run.tap("Canvas/SettingsButton");
    ASSERT_EQ(shownAt(run, screen + "DoneButton"), "Done");
    const struct {
        const char* control;
        const char* showing;  // where the value shows: the control's caption or a label beside it
        const char* shows;
        const char* key;  // where it is stored
        int stored;       // as an integer (SOUND_ON: 1 for "true")
    } steps[] = {
        {"EffectsDown", "EffectsValue", "70%", "SETTING_EFFECTS_VOLUME", 70},
        {"EffectsUp", "EffectsValue", "80%", "SETTING_EFFECTS_VOLUME", 80},
        {"EffectsUp", "EffectsValue", "90%", "SETTING_EFFECTS_VOLUME", 90},
        {"EffectsUp", "EffectsValue", "100%", "SETTING_EFFECTS_VOLUME", 100},
        {"EffectsUp", "EffectsValue", "100%", "SETTING_EFFECTS_VOLUME", 100},  // the top holds
        {"MusicDown", "MusicValue", "50%", "SETTING_MUSIC_VOLUME", 50},
        {"MusicUp", "MusicValue", "60%", "SETTING_MUSIC_VOLUME", 60},
        {"FullscreenButton", "FullscreenButton", "On", "SETTING_FULLSCREEN", 1},
        {"FrameCapButton", "FrameCapButton", "30 fps", "SETTING_FPS_CAP", 30},
        {"FrameCapButton", "FrameCapButton", "60 fps", "SETTING_FPS_CAP", 60},
        {"MotionButton", "MotionButton", "On", "SETTING_REDUCE_MOTION", 1},
        {"SoundButton", "SoundButton", "Off", "SOUND_ON", 0},
        {"SoundButton", "SoundButton", "On", "SOUND_ON", 1},
        {"MotionButton", "MotionButton", "Off", "SETTING_REDUCE_MOTION", 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.control) + " -> " + step.shows);
        run.tap(screen + step.control);
        EXPECT_EQ(shownAt(run, screen + step.showing), step.shows);
        if (std::string(step.key) == "SOUND_ON")
            EXPECT_EQ(run.store().getString(step.key, "?"), step.stored ? "true" : "false");
        else
            EXPECT_EQ(run.store().getInt(step.key, -99), step.stored);
    }
    // In force at once: the effects' volume, the window's wishes, the report's settings.
    EXPECT_FLOAT_EQ(run.app().system<platform::AudioSystem>()->effectsVolume(), 1.0f);
    EXPECT_EQ(platform::WindowControl::current().fullscreenWish(), true);
    EXPECT_EQ(platform::WindowControl::current().frameCapWish(), 60);
    const nlohmann::json settings = run.app().report()["settings"];
    EXPECT_EQ(settings["SETTING_EFFECTS_VOLUME"], 100);
    EXPECT_EQ(settings["SETTING_FPS_CAP"], 60);
    EXPECT_EQ(settings["SETTING_FULLSCREEN"], 1);

    // The frame cap goes round: 120, 144, none, the display's rate, 30.
    for (const char* next : {"120 fps", "144 fps", "None", "Display", "30 fps"}) {
        run.tap(screen + "FrameCapButton");
        EXPECT_EQ(shownAt(run, screen + "FrameCapButton"), next);
    }
    run.tap(screen + "DoneButton");
    EXPECT_EQ(shownAt(run, screen + "DoneButton"), "(not shown)");
    // Escape closes it too, and only it: the home screen asks nothing.
    run.tap("Canvas/SettingsButton");
    pressKey(run, Key::Escape);
    EXPECT_EQ(shownAt(run, screen + "DoneButton"), "(not shown)");
    EXPECT_EQ(SceneManager::find("Canvas/QuitQuestion"), nullptr);
}

TEST(SettingsScreenTest, StoredValuesShowAsTheyAreInForceAndTheVolumesStopAtTheirEnds) {
    MenuRun run("HomeSene",
                {{"SETTING_MUSIC_VOLUME", 250}, {"SETTING_EFFECTS_VOLUME", 10}, {"SETTING_FPS_CAP", 90}});
    run.tap("Canvas/SettingsButton");
    EXPECT_EQ(shownAt(run, screen + "MusicValue"), "100%") << "clamped as it is read";
    EXPECT_EQ(shownAt(run, screen + "EffectsValue"), "10%");
    EXPECT_EQ(shownAt(run, screen + "FrameCapButton"), "90 fps");
    EXPECT_FLOAT_EQ(run.app().system<platform::AudioSystem>()->effectsVolume(), 0.1f);
    run.tap(screen + "EffectsDown");
    run.tap(screen + "EffectsDown");
    EXPECT_EQ(shownAt(run, screen + "EffectsValue"), "0%");
    EXPECT_EQ(run.store().getInt("SETTING_EFFECTS_VOLUME", -1), 0);
    run.tap(screen + "FrameCapButton");  // a cap stored by hand starts the round again
    EXPECT_EQ(shownAt(run, screen + "FrameCapButton"), "Display");
}

TEST(SettingsScreenTest, FromThePausePanelEscapeClosesTheScreenFirstAndThePanelShowsTheSoundAsLeft) {
    MenuRun run("MainScene", {{std::string(Constantes::PLAY_LEVEL), 0}});
    manager& level = *manager::instance;
    pressKey(run, Key::Escape);
    ASSERT_TRUE(level.Settingpanal->activeSelf());
    EXPECT_TRUE(level.checkedSound->activeSelf());
    run.tap("Canvas/Settingpanal/Panel/SettingsButton");
    ASSERT_EQ(shownAt(run, screen + "SoundButton"), "On");
    // The pause panel's controls lie under the screen: the keys reach only the screen's.
    for (const platform::Button* b : MenuFocus::reachable()) {
        const std::string path = b->gameObject().path();
        EXPECT_TRUE(path.rfind(screen, 0) == 0 || path.rfind("AdService/", 0) == 0) << path;
    }
    run.tap(screen + "SoundButton");
    EXPECT_EQ(run.store().getString(Constantes::SOUND_ON, "?"), "false");
    pressKey(run, Key::Escape);
    EXPECT_EQ(shownAt(run, screen + "DoneButton"), "(not shown)");
    EXPECT_TRUE(level.Settingpanal->activeSelf()) << "still paused";
    EXPECT_EQ(platform::Time::timeScale(), 0.0f);
    EXPECT_FALSE(level.checkedSound->activeSelf()) << "the switch shows what the screen left";
    pressKey(run, Key::Escape);
    EXPECT_FALSE(level.Settingpanal->activeSelf());
}
