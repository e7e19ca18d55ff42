#include "config/game_records.h"

namespace qarn {

PileRule::~PileRule() = default;

} // namespace qarn
