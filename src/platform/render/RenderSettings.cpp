// The one set of render settings of the run.
#include "platform/render/RenderSettings.h"

namespace platform {

RenderSettings& RenderSettings::current() {
    static RenderSettings settings;
    return settings;
}

}  // namespace platform
