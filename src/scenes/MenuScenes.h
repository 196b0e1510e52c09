// The boot scene and the home screen.
#pragma once

namespace platform {
class Scene;
}

namespace topple {

void buildBootScene(platform::Scene& scene);
void buildHomeScene(platform::Scene& scene);

}  // namespace topple
