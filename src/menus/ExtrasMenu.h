// The way into and out of the two extra launcher scenes: the home screen's Extras control, the
// list of extras and each scene's way back.
#pragma once

#include "platform/core/Component.h"

namespace topple {

class ExtrasMenu : public platform::Cloneable<ExtrasMenu> {
  public:
    static constexpr const char* extrasScene = "ExtrasScene";
    static constexpr const char* rangeScene = "RangeScene";
    static constexpr const char* cupScene = "CupScene";
    static constexpr const char* editorScene = "EditorScene";

    ExtrasMenu();
    void extras();
    void range();
    void cup();
    void editor();
    void home();
};

}  // namespace topple
