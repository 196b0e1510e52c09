// The stage editor's scene, reached from the extras ("Make a stage").
#pragma once

namespace platform {
class Scene;
}

namespace topple {

void buildEditorScene(platform::Scene& scene);

}  // namespace topple
