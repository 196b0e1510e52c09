// Render settings live with their scene, so one scene's sky never carries into the next.
#include "platform/render/RenderSettings.h"

#include "platform/core/Application.h"
#include "platform/core/Scene.h"

namespace platform {

RenderSettings& RenderSettings::of(Scene& scene) {
    return scene.values().get<RenderSettings>();
}

RenderSettings& RenderSettings::current() {
    return of(Application::current().activeScene());
}

}  // namespace platform
