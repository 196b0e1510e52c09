// The look of a scene's world: background, sky light, sun and shadows. Each scene has its own,
// from the defaults unless its builder sets them; the headless renderer ignores them.
#pragma once

#include "platform/core/Math.h"

namespace platform {

class Scene;

struct RenderSettings {
    // The sky is the main camera's background colour at the top, paling by this share towards
    // white at the bottom; the two colours below stand in when no camera exists.
    float horizonPaling = 0.45f;
    Vector3 skyTop{0.36f, 0.58f, 0.86f};
    Vector3 skyHorizon{0.78f, 0.87f, 0.95f};
    Vector3 ambientSky{0.60f, 0.68f, 0.80f};      // light from above
    Vector3 ambientGround{0.32f, 0.29f, 0.25f};   // light bounced from below
    Vector3 sunDirection{-0.48f, -0.67f, 0.57f};  // direction the light travels: from behind the camera
    Vector3 sunColour{1.0f, 0.95f, 0.86f};
    float sunIntensity = 1.1f;
    float ambientIntensity = 0.55f;
    bool shadows = true;
    float shadowDistance = 60.0f;  // shadows reach this far around what casts them
    // Haze from fogStart metres in front of the camera, full (fogStrength) fogDistance further on.
    float fogStart = 0.0f;
    float fogDistance = 250.0f;
    float fogStrength = 0.6f;

    bool operator==(const RenderSettings&) const = default;

    // The settings of scene, which its builder changes through this reference.
    static RenderSettings& of(Scene& scene);
    // The active scene's: the ones drawn.
    static RenderSettings& current();
};

}  // namespace platform
