// The one way a missing service is reported.
#include "platform/core/Services.h"

#include <cstdio>
#include <cstdlib>

#include "platform/core/Application.h"

namespace platform {

// Gives the header's lookup the running application's service table, or null without an
// application, so a missing application and a missing service end in the same message and abort.
const Services* Services::running() {
    return Application::exists() ? &Application::current().services() : nullptr;
}

void Services::missing(const char* name) {
    std::fprintf(stderr,
                 "fatal: no %s is installed in this application; the run's owner installs one "
                 "(platform::Installed) before any scene asks for it\n",
                 name);
    std::abort();
}

}  // namespace platform
