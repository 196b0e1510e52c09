// The game's two music themes, synthesised from notes: each is a whole number of bars long and
// every note that rings past the end goes on at the start, so the theme loops without a seam.
#pragma once

#include <vector>

namespace soundgen {

// The screens' theme: slow, soft chords, a plucked tune and a bass (about 69 s).
std::vector<float> menuTheme(int rate);
// The stage theme: quicker, with drums, a running bass and an arpeggio (about 65 s).
std::vector<float> stageTheme(int rate);

}  // namespace soundgen
