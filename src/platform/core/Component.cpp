// Component lifecycle glue: enabling, delayed calls and routines go through the application's scheduler.
#include "platform/core/Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace platform {

// Keeps a behaviour's enabled state and named methods, and leaves delayed calls and routines to
// the application's scheduler, which files them by component. invoke checks the name before
// queueing it, while callMethod runs the method at once. A copy takes the enabled and framed flags
// and the method table, but its owner and lifecycle flags start at their defaults, so it awakes
// afresh once attached. Copied methods act on the copy because each entry receives its component
// as an argument.
Component::Component(const Component& other)
    : enabled_(other.enabled_), framed_(other.framed_), methods_(other.methods_) {}

// The scheduler refers to components, so it must drop this one before the memory goes; a component
// that outlives the application has nothing to withdraw from.
Component::~Component() {
    if (Application::exists()) Application::current().scheduler().forget(*this);
}

Transform& Component::transform() const {
    return owner_->transform();
}

void Component::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    // The flag is already stored, so a component enabled before its scene runs or under an
    // inactive object gets onEnable later, from the object's activation.
    if (!owner_ || !owner_->scene().isRunning() || !owner_->activeInHierarchy()) return;
    if (enabled && !enableNotified_) {
        // Set before the callback, so a setEnabled(false) made inside onEnable still delivers the
        // matching onDisable.
        enableNotified_ = true;
        onEnable();
    } else if (!enabled && enableNotified_) {
        enableNotified_ = false;
        onDisable();
    }
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && owner_ && owner_->activeInHierarchy();
}

bool Component::hasMethod(std::string_view method) const {
    for (const auto& m : methods_)
        if (m.name == method) return true;
    return false;
}

bool Component::callMethod(std::string_view method) {
    // The first match wins, so a second method registered under the same name is not reached.
    for (auto& m : methods_) {
        if (m.name == method) {
            m.call(*this);
            return true;
        }
    }
    Log::error("no method '" + std::string(method) + "' on " + typeName() + " of '" +
               (owner_ ? owner_->path() : std::string("?")) + "'");
    return false;
}

void Component::invoke(std::string_view method, float delaySeconds) {
    if (!hasMethod(method)) {
        Log::error("invoke: no method '" + std::string(method) + "' on " + typeName() + " of '" +
                   (owner_ ? owner_->path() : std::string("?")) + "'");
        return;
    }
    // The due time is absolute: at game time 12.5, a delay of 2 falls due at 14.5. Due calls run
    // before the updates, so even a zero delay asked for in update waits for the next frame.
    Application::current().scheduler().invoke(*this, std::string(method),
                                              Time::timeAsDouble() + static_cast<double>(delaySeconds));
}

void Component::cancelInvoke() {
    Application::current().scheduler().cancelInvokes(*this);
}

bool Component::isInvoking(std::string_view method) const {
    return Application::current().scheduler().isInvoking(*this, method);
}

void Component::startRoutine(Routine routine) {
    // release() gives up this object's hold on the routine, which is the scheduler's from here on.
    Application::current().scheduler().startRoutine(*this, routine.release());
}

void Component::stopAllRoutines() {
    if (Application::exists()) Application::current().scheduler().stopRoutines(*this);
}

std::string Component::typeName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    // If demangling fails, the mangled name is used. A class game::Door comes out as "Door", since
    // the text up to the last "::" is cut.
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    const auto colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

}  // namespace platform
