// A UI control placed in screen pixels, for tests whose canvas has one unit per pixel.
#pragma once

#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Rect.h"
#include "platform/core/Scene.h"
#include "platform/ui/RectTransform.h"

namespace topple::testing {

// A child of parent with its bottom-left corner at (r.x, r.y) from the parent's bottom left,
// r.width x r.height pixels.
inline platform::GameObject& pixelControl(platform::GameObject& parent, const std::string& name,
                                          platform::Rect r) {
    platform::GameObject& o = parent.scene().createObject(name, &parent.transform());
    auto& rt = o.addComponent<platform::RectTransform>();
    rt.anchorMin = rt.anchorMax = {0, 0};
    rt.pivot = {0, 0};
    rt.anchoredPosition = {r.x, r.y};
    rt.sizeDelta = {r.width, r.height};
    return o;
}

}  // namespace topple::testing
