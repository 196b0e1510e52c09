// Lines of a frame: the ribbons of line renderers, widened to face the camera, and the overlay's
// outlines, drawn after the meshes. Private to the renderer.
#pragma once

#include <vector>

#include "platform/core/Math.h"
#include "platform/render/detail/FramePair.h"
#include "platform/render/detail/Gl.h"

namespace platform {
class LineRenderer;
}

namespace platform::detail {

class LinePass {
  public:
    bool init();
    void release();

    // --- on the engine's thread, into the frame being gathered ---
    void clear();
    void gatherLine(const LineRenderer& line, const Vector3& eye, const Vector3& right, const Vector3& up);
    void addOutline(const Vector3& a, const Vector3& b, const Vector4& colour);
    // With the GL thread idle: the lines gathered are drawn next.
    void handOver() { frames_.handOver(); }
    // With the GL thread idle: whether the lines gathered are exactly those handed over last.
    bool gatheredAsDrawn();

    // --- on the GL thread, the frame handed over last ---
    void draw(const Matrix4& viewProj, int& drawCalls);

  private:
    struct LineVertex {
        float x, y, z;
        float r, g, b, a;
    };
    struct Lines {
        std::vector<LineVertex> ribbons;   // triangles
        std::vector<LineVertex> outlines;  // GL_LINES
    };
    GLuint program_ = 0, vao_ = 0, vbo_ = 0;
    size_t capacity_ = 0;
    FramePair<Lines> frames_;
};

}  // namespace platform::detail
