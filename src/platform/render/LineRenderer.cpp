// World-space points of a line renderer.
#include "platform/render/LineRenderer.h"

#include <string>

#include "platform/core/FieldVisitor.h"
#include "platform/core/GameObject.h"

namespace platform {

void LineRenderer::inspect(FieldVisitor& v) {
    v.readOnly("points", std::to_string(positions.size()));
    v.field("width", width);
    v.field("colour", colour);
    v.field("useWorldSpace", useWorldSpace);
}

std::vector<Vector3> LineRenderer::worldPositions() const {
    // World-space points come back as a plain copy. Local ones go through the object's transform
    // on each call, so the line follows the object as it moves and positions itself stays
    // unchanged.
    if (useWorldSpace) return positions;
    std::vector<Vector3> out;
    out.reserve(positions.size());
    for (const Vector3& p : positions) out.push_back(transform().transformPoint(p));
    return out;
}

}  // namespace platform
