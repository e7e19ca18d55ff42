#include "engine/records.h"

namespace qarn {

bool record_result(const std::string&, bool, int32_t, int32_t, StatsRecord*) {
    return true;
}

} // namespace qarn
