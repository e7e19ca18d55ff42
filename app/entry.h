// The entry point: command-line options, finding and reading the configuration,
// the listings and the start of play. Returns the exit status.
#pragma once

namespace qarn {

int qarn_main(int argc, char** argv);

} // namespace qarn
