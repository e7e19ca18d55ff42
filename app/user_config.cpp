#include "app/user_config.h"

namespace qarn {

void save_settings(const Theme*, const GameRule*) {}

} // namespace qarn
