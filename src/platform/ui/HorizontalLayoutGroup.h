// Lines child controls up from the left, each at its own width.
#pragma once

#include "platform/ui/LayoutGroup.h"

namespace platform {

class HorizontalLayoutGroup : public Cloneable<HorizontalLayoutGroup, LayoutGroup> {
  public:
    float spacing = 0;
    bool childControlHeight = true;  // children take the group's height less the padding

    void arrange() override;
};

}  // namespace platform
