// Shader building and the meshes of the renderer's shapes.
#include "platform/render/detail/Gl.h"

#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"

namespace platform::detail {
namespace {
// Builds shader programs and makes the triangle meshes of the basic shapes and of convex hulls.
// Shader building reports failure by logging the driver's message and returning 0, with nothing
// left allocated. The mesh functions make no GL calls: they list separate triangles, three
// vertices each with its own normal, wound counter-clockwise as seen from outside. The unit shapes
// are centred on the origin and measure one unit across, so a model matrix's scale is directly
// their size.
GLuint compile(const char* what, GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        Log::error(std::string("renderer: shader '") + what + "' does not compile: " + log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

constexpr float pi = 3.14159265f;
}  // namespace

// Both stages are compiled before either is checked, so errors in both are logged in one run.
GLuint buildProgram(const char* what, const char* vertexSource, const char* fragmentSource) {
    GLuint vs = compile(what, GL_VERTEX_SHADER, vertexSource);
    GLuint fs = compile(what, GL_FRAGMENT_SHADER, fragmentSource);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // GL only marks an attached shader for deletion, so the program keeps what it needs and the
    // shaders go when it does.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        Log::error(std::string("renderer: shader '") + what + "' does not link: " + log);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// Corners are repeated for each face, 36 vertices in all, because each face needs its own flat
// normal.
MeshData unitBox() {
    MeshData m;
    const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vector3& n : normals) {
        // Two axes across the face, chosen so that (u, v, n) is right-handed: counter-clockwise outside.
        const Vector3 u = std::abs(n.y) > 0.5f ? Vector3(1, 0, 0) * n.y : glm::cross(Vector3(0, 1, 0), n);
        // For n = (1, 0, 0), u is (0, 0, -1) and v comes out as (0, 1, 0), so u cross v gives n
        // again. The top and bottom take u from the x axis, as crossing the y axis with itself
        // would give zero.
        const Vector3 v = glm::cross(n, u);
        const Vector3 c = n * 0.5f;
        const Vector3 p00 = c - u * 0.5f - v * 0.5f, p10 = c + u * 0.5f - v * 0.5f;
        const Vector3 p11 = c + u * 0.5f + v * 0.5f, p01 = c - u * 0.5f + v * 0.5f;
        m.add(p00, n), m.add(p10, n), m.add(p11, n);
        m.add(p00, n), m.add(p11, n), m.add(p01, n);
    }
    return m;
}

// A point on the sphere of radius 1 is its own normal; halving it gives the position at radius
// 0.5. Each slice yields 2 * (stacks - 1) triangles, so 16 slices and 8 stacks make 224.
MeshData unitSphere(int slices, int stacks) {
    MeshData m;
    auto at = [&](int i, int j) {
        const float theta = pi * static_cast<float>(j) / static_cast<float>(stacks);  // from the top
        const float phi = 2 * pi * static_cast<float>(i) / static_cast<float>(slices);
        return Vector3(std::sin(theta) * std::cos(phi), std::cos(theta), -std::sin(theta) * std::sin(phi));
    };
    for (int j = 0; j < stacks; ++j)
        for (int i = 0; i < slices; ++i) {
            const Vector3 a = at(i, j), b = at(i, j + 1), c = at(i + 1, j + 1), d = at(i + 1, j);
            // In the top row a and d meet at the pole, and in the bottom row b and c do, so the
            // triangle that would have no area is left out there.
            if (j > 0) m.add(a * 0.5f, a), m.add(b * 0.5f, b), m.add(d * 0.5f, d);
            if (j < stacks - 1) m.add(d * 0.5f, d), m.add(b * 0.5f, b), m.add(c * 0.5f, c);
        }
    return m;
}

// The rim points are added once with the outward normal for the side and again with a vertical one
// for the caps, which keeps the side smooth and the rim sharp.
MeshData unitCylinder(int slices) {
    MeshData m;
    for (int i = 0; i < slices; ++i) {
        const float a0 = 2 * pi * static_cast<float>(i) / static_cast<float>(slices);
        const float a1 = 2 * pi * static_cast<float>(i + 1) / static_cast<float>(slices);
        const Vector3 n0(std::cos(a0), 0, -std::sin(a0)), n1(std::cos(a1), 0, -std::sin(a1));
        const Vector3 b0 = n0 * 0.5f - Vector3(0, 0.5f, 0), b1 = n1 * 0.5f - Vector3(0, 0.5f, 0);
        const Vector3 t0 = b0 + Vector3(0, 1, 0), t1 = b1 + Vector3(0, 1, 0);
        m.add(b0, n0), m.add(b1, n1), m.add(t1, n1);
        m.add(b0, n0), m.add(t1, n1), m.add(t0, n0);
        m.add(Vector3(0, 0.5f, 0), {0, 1, 0}), m.add(t0, {0, 1, 0}), m.add(t1, {0, 1, 0});
        m.add(Vector3(0, -0.5f, 0), {0, -1, 0}), m.add(b1, {0, -1, 0}), m.add(b0, {0, -1, 0});
    }
    return m;
}

MeshData unitCone(int slices) {
    MeshData m;
    const Vector3 apex(0, 0.5f, 0);
    for (int i = 0; i < slices; ++i) {
        const float a0 = 2 * pi * static_cast<float>(i) / static_cast<float>(slices);
        const float a1 = 2 * pi * static_cast<float>(i + 1) / static_cast<float>(slices);
        const Vector3 r0(std::cos(a0), 0, -std::sin(a0)), r1(std::cos(a1), 0, -std::sin(a1));
        const Vector3 b0 = r0 * 0.5f - Vector3(0, 0.5f, 0), b1 = r1 * 0.5f - Vector3(0, 0.5f, 0);
        // The side leans by radius over height (0.5 / 1): its normal tilts up by that much.
        const Vector3 n0 = glm::normalize(r0 + Vector3(0, 0.5f, 0)),
                      n1 = glm::normalize(r1 + Vector3(0, 0.5f, 0));
        // The tip has no single normal, so each slice gives it the average of its two side
        // normals.
        m.add(b0, n0), m.add(b1, n1), m.add(apex, glm::normalize(n0 + n1));
        m.add(Vector3(0, -0.5f, 0), {0, -1, 0}), m.add(b1, {0, -1, 0}), m.add(b0, {0, -1, 0});
    }
    return m;
}

// Fewer than four points give an empty mesh, as does a hull without usable faces, so callers must
// accept one with no vertices.
MeshData convexHull(const std::vector<Vector3>& points) {
    MeshData m;
    if (points.size() < 4) return m;
    btConvexHullComputer hull;
    hull.compute(&points[0].x, sizeof(Vector3), static_cast<int>(points.size()), 0, 0);
    const auto vertex = [&](int i) {
        const btVector3& v = hull.vertices[i];
        return Vector3(static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z()));
    };
    // The average of a convex hull's corners lies within it, which makes it a reference for
    // telling outside from inside.
    Vector3 centre(0.0f);
    for (int i = 0; i < hull.vertices.size(); ++i) centre += vertex(i);
    if (hull.vertices.size() > 0) centre /= static_cast<float>(hull.vertices.size());
    for (int f = 0; f < hull.faces.size(); ++f) {
        std::vector<Vector3> polygon;
        const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
        const btConvexHullComputer::Edge* e = first;
        do {
            polygon.push_back(vertex(e->getSourceVertex()));
            e = e->getNextEdgeOfFace();
        } while (e != first && polygon.size() < 256);
        if (polygon.size() < 3) continue;
        // Each cross product is as long as twice its triangle's area, so slivers hardly sway the
        // sum. A unit square gives two vectors of length 1 and a sum of length 2.
        Vector3 normal(0.0f);
        for (size_t i = 1; i + 1 < polygon.size(); ++i)
            normal += glm::cross(polygon[i] - polygon[0], polygon[i + 1] - polygon[0]);
        // A face with almost no area has no dependable direction, and normalising a zero vector
        // would give NaNs.
        if (glm::length(normal) < 1e-12f) continue;
        normal = glm::normalize(normal);
        // Point the normal away from the hull's middle, whichever way the face was wound.
        Vector3 faceCentre(0.0f);
        for (const Vector3& p : polygon) faceCentre += p;
        faceCentre /= static_cast<float>(polygon.size());
        if (glm::dot(normal, faceCentre - centre) < 0) {
            normal = -normal;
            // The corners are reversed along with the normal, otherwise the winding would disagree
            // with it and back-face culling would hide the face.
            std::reverse(polygon.begin(), polygon.end());
        }
        // A fan from the first corner covers the face because it is convex: five corners give
        // triangles 0-1-2, 0-2-3 and 0-3-4.
        for (size_t i = 1; i + 1 < polygon.size(); ++i)
            m.add(polygon[0], normal), m.add(polygon[i], normal), m.add(polygon[i + 1], normal);
    }
    return m;
}

}  // namespace platform::detail
