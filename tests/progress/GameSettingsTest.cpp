// The settings as stored and as the game takes them: defaults, clamps and values passed over.
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/storage/ProgressStore.h"
#include "progress/GameSettings.h"

using topple::GameSettings;

// Puts a single value into a fresh in-memory store, has the game read its settings from it and
// compares the result with the row's expected numbers. A row also says whether the read must log
// exactly one line starting with "settings: " or none. The effects volume is checked once more in
// the JSON form, under the same key it is stored by.
TEST(GameSettingsTest, BadValuesAreClampedOrPassedOverWithOneLineEach) {
    const struct {
        std::string_view key;
        // Ignored when text is set, so the 0 beside "loud" is never stored.
        int stored;        // an integer, or
        const char* text;  // text where a number belongs
        int effects, music, fps;
        bool line;
    } cases[] = {
        {"", 0, nullptr, 80, 60, -1, false},  // nothing stored: the defaults (the display's rate)
        {GameSettings::EFFECTS_VOLUME, 35, nullptr, 35, 60, -1, false},
        {GameSettings::EFFECTS_VOLUME, 250, nullptr, 100, 60, -1, true},
        {GameSettings::MUSIC_VOLUME, -4, nullptr, 80, 0, -1, true},
        {GameSettings::MUSIC_VOLUME, 0, "loud", 80, 60, -1, true},
        {GameSettings::FPS_CAP, 144, nullptr, 80, 60, 144, false},
        {GameSettings::FPS_CAP, 0, nullptr, 80, 60, 0, false},  // no cap
        {GameSettings::FPS_CAP, -7, nullptr, 80, 60, -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + (c.text ? c.text : std::to_string(c.stored)));
        auto store = platform::ProgressStore::openInMemory();
        if (!c.key.empty()) {
            if (c.text)
                store->setString(c.key, c.text);
            else
                store->setInt(c.key, c.stored);
        }
        // Emptied after the store is filled, so that only lines logged from the read onwards are
        // counted.
        platform::Log::clear();
        const GameSettings s = GameSettings::read(*store);
        EXPECT_EQ(s.effectsVolume, c.effects);
        EXPECT_EQ(s.musicVolume, c.music);
        EXPECT_EQ(s.fpsCap, c.fps);
        int lines = 0;
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test.
        for (const auto& l : platform::Log::lines()) lines += l.text.rfind("settings: ", 0) == 0 ? 1 : 0;
        EXPECT_EQ(lines, c.line ? 1 : 0);
        EXPECT_EQ(s.toJson()[std::string(GameSettings::EFFECTS_VOLUME)], c.effects);
    }
}
