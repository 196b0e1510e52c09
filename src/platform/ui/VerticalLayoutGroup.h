// Stacks child controls from the top down, each at its own height.
#pragma once

#include "platform/ui/LayoutGroup.h"

namespace platform {

class VerticalLayoutGroup : public Cloneable<VerticalLayoutGroup, LayoutGroup> {
  public:
    float spacing = 0;
    bool childControlWidth = true;  // children take the group's width less the padding

    void arrange() override;
};

}  // namespace platform
