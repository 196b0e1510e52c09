// The boot scene, the home screen and the privacy-policy screen.
#pragma once

namespace platform {
class Scene;
}

namespace topple {

void buildBootScene(platform::Scene& scene);
void buildHomeScene(platform::Scene& scene);
void buildPolicyScene(platform::Scene& scene);

}  // namespace topple
