// Cells row by row from the top left; the column count follows the constraint.
#include "platform/ui/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace platform {

// Derives a grid from the active children and the constraint, recounted at each call with nothing
// cached. arrange() puts child i at column i % cols and row i / cols, then fits the group's height
// from rows(), which itself builds on columns(). The column count is never below 1, so those
// divisions hold even with no children.
int GridLayoutGroup::columns() const {
    const int n = static_cast<int>(layoutChildren().size());
    const int count = std::max(1, constraintCount);
    switch (constraint) {
        case Constraint::FixedColumnCount:
            return count;
        case Constraint::FixedRowCount:
            // Rounds up: 7 children in 3 rows give (7 + 2) / 3 = 3 columns.
            return std::max(1, (n + count - 1) / count);
        case Constraint::Flexible:
            break;
    }
    const auto* own = gameObject().getComponent<RectTransform>();
    const float width = own ? own->canvasRect().width - padding.left - padding.right : cellSize.x;
    const float step = cellSize.x + spacing.x;
    if (!(step > 0.0f)) return 1;
    // The last column needs no gap after it, hence the extra spacing: 320 wide with cells of 100
    // and gaps of 10 holds 330 / 110 = 3.
    return std::max(1, static_cast<int>(std::floor((width + spacing.x) / step)));
}

int GridLayoutGroup::rows() const {
    const int n = static_cast<int>(layoutChildren().size());
    const int cols = columns();
    return (n + cols - 1) / cols;
}

void GridLayoutGroup::arrange() {
    const auto children = layoutChildren();
    const int cols = columns();
    for (std::size_t i = 0; i < children.size(); ++i) {
        const int col = static_cast<int>(i) % cols, row = static_cast<int>(i) / cols;
        place(*children[i], padding.left + col * (cellSize.x + spacing.x),
              padding.top + row * (cellSize.y + spacing.y), cellSize);
    }
    if (fitContent) {
        const int r = rows();
        fitTo(padding.top + padding.bottom + r * cellSize.y + std::max(0, r - 1) * spacing.y, true);
    }
}

}  // namespace platform
