#include "screen/navigation.h"

namespace qarn {

void note_card(Card*, int) {}

void note_pile(Pile*, int, bool) {}

} // namespace qarn
