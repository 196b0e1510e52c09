// GLSL 330 sources of the renderer.
#pragma once

namespace platform::detail::shaders {

// Instanced lit meshes. Per vertex: position, normal. Per instance: model matrix (2-5),
// normal matrix rows (6-8), colour (9), params (10: roughness, self-lit, -, -).
inline constexpr const char* litVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 iModel;
layout(location = 6) in vec3 iN0;
layout(location = 7) in vec3 iN1;
layout(location = 8) in vec3 iN2;
layout(location = 9) in vec4 iColour;
layout(location = 10) in vec4 iParams;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColour;
out vec4 vParams;
out vec4 vLight;
void main() {
    vec4 world = iModel * vec4(aPos, 1.0);
    vWorld = world.xyz;
    vNormal = mat3(iN0, iN1, iN2) * aNormal;
    vColour = iColour;
    vParams = iParams;
    vLight = uLightViewProj * world;
    gl_Position = uViewProj * world;
}
)";

// Shades litVertex's outputs, matched by name. uSunDir must have unit length, as it is never
// normalised here, and uFogDistance must not be zero. Points outside the shadow map count as lit,
// and surfaces turned from the sun skip the lookup. The depth bias grows from 0.0008 facing the
// sun to 0.0033 edge-on, against surfaces shadowing themselves. With uShadowShare 0.5, lookups
// stay in the quarter of the map at its corner. Fog also covers self-lit surfaces and is squared
// to come in gently: halfway through its distance it has a quarter of uFogStrength. A self-lit
// albedo of 1.0 becomes 1.2, then about 1.02 after the shoulder, so it still reaches white.
inline constexpr const char* litFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColour;
in vec4 vParams;
in vec4 vLight;
uniform vec3 uEye;
uniform vec3 uSunDir;      // towards the sun
uniform vec3 uSunColour;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uFogColour;
uniform float uFogStart;
uniform float uFogDistance;
uniform float uFogStrength;
uniform sampler2DShadow uShadow;
uniform int uShadows;
uniform float uShadowShare;  // of the map's side drawn this frame, from its corner
out vec4 fragColour;

float shadowAt(vec3 n) {
    if (uShadows == 0) return 1.0;
    vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float slope = 1.0 - max(dot(n, uSunDir), 0.0);
    float bias = 0.0008 + 0.0025 * slope;
    // One filtered tap: the compare is itself bilinear, so the edge stays soft. Each further
    // tap cost a software rasteriser about a fifth of the pieces' shading.
    return texture(uShadow, vec3(p.xy * uShadowShare, p.z - bias));
}

void main() {
    vec3 albedo = vColour.rgb;  // linear already: the renderer converts each instance's colour
    float selfLit = vParams.y;
    vec3 colour = albedo * 1.2;
    // Fully self-lit surfaces (painted scenery, much of the screen) skip the lighting and its
    // shadow taps: on a software rasteriser that is most of a frame's cost.
    if (selfLit < 0.999) {
        vec3 n = normalize(vNormal);
        float roughness = clamp(vParams.x, 0.05, 1.0);
        // Sky light from above, ground bounce from below, darker in creases facing down.
        vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
        float sun = max(dot(n, uSunDir), 0.0);
        float shadow = sun > 0.0 ? shadowAt(n) : 1.0;
        vec3 v = normalize(uEye - vWorld);
        vec3 h = normalize(v + uSunDir);
        float shininess = mix(96.0, 6.0, roughness);
        float specular = pow(max(dot(n, h), 0.0), shininess) * (1.0 - roughness) * 0.6 * sun;
        // A soft rim keeps silhouettes readable against the sky.
        float edge = 1.0 - max(dot(n, v), 0.0);
        float rim = edge * edge * edge * 0.12;
        vec3 lit = albedo * (ambient + uSunColour * sun * shadow) + uSunColour * specular * shadow + rim * uAmbientSky;
        colour = mix(lit, colour, selfLit);
    }
    float fog = clamp((length(uEye - vWorld) - uFogStart) / uFogDistance, 0.0, 1.0);
    colour = mix(colour, uFogColour, fog * fog * uFogStrength);
    // Filmic-ish shoulder, then back to sRGB.
    colour = colour / (1.0 + colour * 0.15);
    fragColour = vec4(pow(colour, vec3(1.0 / 2.2)), vColour.a);
}
)";

// Takes position and model matrix at the same locations as litVertex, so one instance layout
// serves both programs; the matrix fills locations 2 to 5, and the normals at 1 are not needed.
// uLightViewProj must be the matrix the lit pass is given: litFragment compares the depth stored
// here with one it works out from its own copy, and differing matrices would put shadows in the
// wrong place.
inline constexpr const char* shadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 2) in mat4 iModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * iModel * vec4(aPos, 1.0); }
)";

// Empty because only depth is wanted: with no write to gl_FragDepth, the fixed pipeline stores the
// fragment's own depth. Keeping it free of discard and depth writes also lets the depth test run
// before shading.
inline constexpr const char* shadowFragment = R"(#version 330 core
void main() {}
)";

// A triangle that covers the screen at the far plane, for passes that work pixel by pixel;
// vScreen is the pixel's place on screen, -1 to 1 each way.
inline constexpr const char* screenVertex = R"(#version 330 core
out vec2 vScreen;
void main() {
    vScreen = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
    gl_Position = vec4(vScreen, 0.9999, 1.0);
}
)";

// The sky behind everything, on the screen-covering triangle: the horizon colour where the
// view ray is level, the top colour from halfway up.
inline constexpr const char* skyFragment = R"(#version 330 core
in vec2 vScreen;
uniform mat4 uInverseViewProj;
uniform vec3 uTop;
uniform vec3 uHorizon;
out vec4 fragColour;
void main() {
    vec4 near = uInverseViewProj * vec4(vScreen, -1.0, 1.0);
    vec4 far = uInverseViewProj * vec4(vScreen, 1.0, 1.0);
    float up = normalize(far.xyz / far.w - near.xyz / near.w).y;
    float t = smoothstep(-0.02, 0.5, up);
    fragColour = vec4(mix(uHorizon, uTop, t), 1.0);
}
)";

// The cached backdrop, colour and depth, pixel for pixel.
inline constexpr const char* backdropFragment = R"(#version 330 core
uniform sampler2D uColour;
uniform sampler2D uDepth;
out vec4 fragColour;
void main() {
    ivec2 at = ivec2(gl_FragCoord.xy);
    fragColour = texelFetch(uColour, at, 0);
    gl_FragDepth = texelFetch(uDepth, at, 0).r;
}
)";

// Unlit coloured lines and ribbons: position and colour per vertex.
inline constexpr const char* lineVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColour;
uniform mat4 uViewProj;
out vec4 vColour;
void main() {
    vColour = aColour;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Writes the interpolated vertex colour untouched, with no fog, shoulder or sRGB conversion, so
// callers must supply values already fit for the framebuffer. litFragment differs: a fully
// self-lit linear 0.5 without fog leaves it as about 0.76, while 0.5 given here stays 0.5. Alpha
// passes through as well, and has a visible effect only if blending is on when the lines are
// drawn.
inline constexpr const char* lineFragment = R"(#version 330 core
in vec4 vColour;
out vec4 fragColour;
void main() { fragColour = vColour; }
)";

}  // namespace platform::detail::shaders
