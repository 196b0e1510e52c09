// Runs at creation, before the level start reads the count.
#include "destruction/countchilds.h"

#include "level/manager.h"
#include "platform/core/GameObject.h"

namespace topple {

void countchilds::awake() {
    manager::buildingparts = gameObject().transform().childCount();
}

}  // namespace topple
