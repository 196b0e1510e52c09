// Marks the cup of the drag-to-launch scene; it has no data or behaviour of its own.
#pragma once

#include "platform/core/Component.h"

namespace topple {

class Cup : public platform::Cloneable<Cup> {};

}  // namespace topple
