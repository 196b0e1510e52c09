// The fuzzers run readers only, never an application: the store's link to the running
// application's services is answered with "none", and the log keeps its lines outside any run,
// so no engine beyond the readers is built.
#include <cstdio>
#include <cstdlib>

#include "platform/core/Application.h"
#include "platform/core/Services.h"

namespace platform {

const Services* Services::running() {
    return nullptr;
}

bool Application::exists() {
    return false;
}

Application& Application::current() {
    std::fprintf(stderr, "fuzz: no application runs\n");
    std::abort();
}

bool Application::isDevelopmentBuild() {
    return false;
}

void Services::missing(const char* name) {
    std::fprintf(stderr, "fuzz: no application runs, so there is no %s\n", name);
    std::abort();
}

}  // namespace platform
