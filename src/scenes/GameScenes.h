// Registers every scene of the game with the engine, by the names the game loads them by.
#pragma once

namespace topple {

// The boot scene's name; the program starts there unless told otherwise.
inline constexpr const char* bootSceneName = "Boot";
// The level scene: each of its plays is kept as a replay.
inline constexpr const char* levelSceneName = "MainScene";

void registerGameScenes();

}  // namespace topple
