// OpenGL 3.3 core entry points (no loader: the system's libGL exports them) and small helpers.
// Private to the renderer: nothing outside src/platform/render includes this.
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <SDL2/SDL_opengl.h>

#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace platform::detail {

// Compiles and links a program; 0 with one error line naming `what` on failure.
GLuint buildProgram(const char* what, const char* vertexSource, const char* fragmentSource);

// A mesh with position and normal per vertex, drawn as plain triangles.
struct MeshData {
    std::vector<float> vertices;  // x y z nx ny nz
    void add(const Vector3& p, const Vector3& n) {
        vertices.insert(vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
    }
    int vertexCount() const { return static_cast<int>(vertices.size() / 6); }
};

// Unit meshes: box of edge 1, sphere of diameter 1, cylinder and cone of diameter 1, height 1,
// all centred on the origin.
MeshData unitBox();
MeshData unitSphere(int slices = 24, int stacks = 14);
MeshData unitCylinder(int slices = 28);
MeshData unitCone(int slices = 28);
// Flat-shaded triangles of the convex hull of points; empty when the points span no volume.
MeshData convexHull(const std::vector<Vector3>& points);

}  // namespace platform::detail
