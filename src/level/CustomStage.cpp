// The run's custom stage, held like the level's other run values.
#include "level/CustomStage.h"

namespace topple {

platform::RunValue<std::optional<CustomStage>> CustomStage::playing;

}  // namespace topple
