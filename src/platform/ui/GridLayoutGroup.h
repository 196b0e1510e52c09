// Lays child controls out in cells of one size, row by row from the top left.
#pragma once

#include "platform/ui/LayoutGroup.h"

namespace platform {

class GridLayoutGroup : public Cloneable<GridLayoutGroup, LayoutGroup> {
  public:
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    Vector2 cellSize{100.0f, 100.0f};
    Vector2 spacing{0.0f, 0.0f};
    Constraint constraint = Constraint::Flexible;  // Flexible: as many columns as the width holds
    int constraintCount = 2;                       // at least 1

    void arrange() override;
    // Columns and rows for the current children and width.
    int columns() const;
    int rows() const;
};

}  // namespace platform
