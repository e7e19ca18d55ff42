// The engine's process-wide state: the score, the message slot, the history of the
// current deal and the random generator. Tests call reset_engine_state.
#pragma once

#include <cstdint>

#include "engine/history.h"

namespace qarn {

struct EngineState {
    int32_t score = 0;
    const char* message = nullptr; // the last refusal, a fixed literal; null when empty
    History history;
    uint32_t rand_state = 1;
};

extern EngineState engine_state;
void reset_engine_state();

} // namespace qarn
