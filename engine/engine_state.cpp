/*
 * Defines the engine's one shared state and resets it by assigning a fresh value.
 */
#include "engine/engine_state.h"

namespace qarn {

EngineState engine_state;

void reset_engine_state() {
    engine_state = EngineState{};
}

} // namespace qarn
