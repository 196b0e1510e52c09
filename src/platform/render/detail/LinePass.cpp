// Gathering and drawing the lines of a frame.
#include "platform/render/detail/LinePass.h"

#include <algorithm>
#include <cstring>

#include "platform/render/LineRenderer.h"
#include "platform/render/detail/Shaders.h"

namespace platform::detail {

// Collects a frame's lines as coloured vertices and draws them from one shared vertex buffer.
// Camera-facing ribbons are built as triangles and outlines as plain line pairs, both gathered
// into one half of `frames_` while draw reads the other. The buffer gets its storage in draw,
// which needs init to have succeeded.
bool LinePass::init() {
    program_ = buildProgram("line", shaders::lineVertex, shaders::lineFragment);
    if (!program_) return false;
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex), nullptr);
    glEnableVertexAttribArray(1);
    // The colour follows the three position floats, so this offset and the stride must change
    // together with LineVertex.
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(LineVertex),
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glBindVertexArray(0);
    return true;
}

void LinePass::release() {
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
    if (program_) glDeleteProgram(program_);
    // Zeroed names make a second release harmless, since GL ignores deleting buffer or array 0.
    program_ = vao_ = vbo_ = 0;
}

void LinePass::clear() {
    // Only the half being gathered is emptied; the drawn one may still be in use. The vectors keep
    // their memory for the next frame.
    frames_.gathering().ribbons.clear();
    frames_.gathering().outlines.clear();
}

void LinePass::gatherLine(const LineRenderer& line, const Vector3& eye, const Vector3& right,
                          const Vector3& up) {
    const std::vector<Vector3> points = line.worldPositions();
    if (points.size() < 2) return;
    const Vector4 c = line.colour;
    const float half = line.width * 0.5f;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const Vector3 a = points[i], b = points[i + 1];
        Vector3 along = b - a;
        // A segment this short has no usable direction to widen across.
        if (glm::length(along) < 1e-6f) continue;
        // Widen across the segment, facing the camera.
        Vector3 side = glm::cross(along, eye - (a + b) * 0.5f);
        // The cross product vanishes when the segment points straight at the eye. The camera's up
        // stands in, and its right when the segment runs along up as well, so normalize never gets
        // a zero vector.
        if (glm::length(side) < 1e-6f) side = glm::cross(along, up);
        if (glm::length(side) < 1e-6f) side = right;
        // Half the width goes to each side: a width of 0.2 moves the corners 0.1 either way.
        side = glm::normalize(side) * half;
        const LineVertex v0{a.x - side.x, a.y - side.y, a.z - side.z, c.r, c.g, c.b, c.a};
        const LineVertex v1{a.x + side.x, a.y + side.y, a.z + side.z, c.r, c.g, c.b, c.a};
        const LineVertex v2{b.x + side.x, b.y + side.y, b.z + side.z, c.r, c.g, c.b, c.a};
        const LineVertex v3{b.x - side.x, b.y - side.y, b.z - side.z, c.r, c.g, c.b, c.a};
        std::vector<LineVertex>& ribbons = frames_.gathering().ribbons;
        // Two triangles sharing the diagonal v0 to v2, six vertices a segment: four distinct
        // points give 18.
        ribbons.insert(ribbons.end(), {v0, v1, v2, v0, v2, v3});
    }
}

void LinePass::addOutline(const Vector3& a, const Vector3& b, const Vector4& colour) {
    std::vector<LineVertex>& outlines = frames_.gathering().outlines;
    // GL_LINES reads vertices in twos, so both ends must be added together.
    outlines.push_back({a.x, a.y, a.z, colour.r, colour.g, colour.b, colour.a});
    outlines.push_back({b.x, b.y, b.z, colour.r, colour.g, colour.b, colour.a});
}

bool LinePass::gatheredAsDrawn() {
    const auto same = [](const std::vector<LineVertex>& a, const std::vector<LineVertex>& b) {
        // Compares bytes, so order counts and even 0.0 against -0.0 is a difference. Empty vectors
        // are settled first, as their data may be null.
        return a.size() == b.size() &&
               (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(LineVertex)) == 0);
    };
    const Lines& a = frames_.gathering();
    const Lines& b = frames_.drawn();
    return same(a.ribbons, b.ribbons) && same(a.outlines, b.outlines);
}

void LinePass::draw(const Matrix4& viewProj, int& drawCalls) {
    const auto& [ribbons, outlines] = frames_.drawn();
    // Leaves before any GL state is touched.
    if (ribbons.empty() && outlines.empty()) return;
    glUseProgram(program_);
    glUniformMatrix4fv(glGetUniformLocation(program_, "uViewProj"), 1, GL_FALSE, &viewProj[0][0]);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const size_t total = ribbons.size() + outlines.size();
    if (total > capacity_) {
        // Counted in vertices and at least doubled, so that slowly growing line counts rarely
        // reallocate: from 100, a total of 130 makes 200 and a total of 250 makes 250. The null
        // data only reserves room; the uploads below fill it.
        capacity_ = std::max(total, capacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_ * sizeof(LineVertex)), nullptr,
                     GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ribbons.size() * sizeof(LineVertex)),
                    ribbons.data());
    // Outlines sit right behind the ribbons, which is why their draw call starts at vertex
    // ribbons.size().
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(ribbons.size() * sizeof(LineVertex)),
                    static_cast<GLsizeiptr>(outlines.size() * sizeof(LineVertex)), outlines.data());
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // A ribbon has no back: whichever way its corners wind on screen (a view that mirrors the
    // world turns them), it shows.
    const bool culling = glIsEnabled(GL_CULL_FACE);
    glDisable(GL_CULL_FACE);
    if (!ribbons.empty()) {
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(ribbons.size()));
        ++drawCalls;
    }
    // Outlines come after the ribbons, which are thus still drawn under the caller's depth
    // setting.
    if (!outlines.empty()) {
        glDisable(GL_DEPTH_TEST);  // outlines show through what hides them
        glDrawArrays(GL_LINES, static_cast<GLint>(ribbons.size()), static_cast<GLsizei>(outlines.size()));
        ++drawCalls;
    }
    glDisable(GL_BLEND);
    // Culling returns only if it was on before; blending is switched off whatever it was.
    if (culling) glEnable(GL_CULL_FACE);
}

}  // namespace platform::detail
