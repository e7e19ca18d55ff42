#include "app/entry.h"

namespace qarn {

int qarn_main(int, char**) { return 0; }

} // namespace qarn
