// Walks a component's fields by name, so tools (the developer overlay) can show and edit them
// without knowing the component's class.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/Math.h"

namespace platform {

class FieldVisitor {
  public:
    virtual ~FieldVisitor() = default;
    // Each call may change the value it is given (an overlay edit).
    virtual void field(std::string_view name, bool& value) = 0;
    virtual void field(std::string_view name, int& value) = 0;
    virtual void field(std::string_view name, float& value) = 0;
    virtual void field(std::string_view name, std::string& value) = 0;
    virtual void field(std::string_view name, Vector3& value) = 0;
    // Colours and other four-component values.
    virtual void field(std::string_view name, Vector4& value) = 0;
    // A value shown but not edited.
    virtual void readOnly(std::string_view name, std::string_view value) = 0;
};

}  // namespace platform
