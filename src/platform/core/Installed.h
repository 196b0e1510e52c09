// Owns one service and keeps it installed in an application while it lives: the shape every
// run uses for its services (GameRuntime holds one per service, tests hold their own).
#pragma once

#include <memory>
#include <utility>

#include "platform/core/Application.h"

namespace platform {

template <class T>
class Installed {
  public:
    Installed() = default;
    // A null service installs nothing (the opener has said why in its own error line).
    Installed(Application& app, std::unique_ptr<T> service) : app_(&app), service_(std::move(service)) {
        if (service_) app_->services().install(*service_);
    }
    ~Installed() { reset(); }
    Installed(Installed&& o) noexcept
        : app_(std::exchange(o.app_, nullptr)), service_(std::move(o.service_)) {}
    Installed& operator=(Installed&& o) noexcept {
        if (this != &o) {
            reset();
            app_ = std::exchange(o.app_, nullptr);
            service_ = std::move(o.service_);
        }
        return *this;
    }
    Installed(const Installed&) = delete;
    Installed& operator=(const Installed&) = delete;

    T* get() const { return service_.get(); }
    T& operator*() const { return *service_; }
    T* operator->() const { return service_.get(); }
    explicit operator bool() const { return service_ != nullptr; }

    // Removes the service from the application and closes it.
    void reset() {
        if (service_ && app_) app_->services().remove(*service_);
        service_.reset();
        app_ = nullptr;
    }

  private:
    Application* app_ = nullptr;
    std::unique_ptr<T> service_;
};

}  // namespace platform
