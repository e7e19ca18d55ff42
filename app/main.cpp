/*
 * Hands the command line to qarn_main and returns its exit status.
 */
#include "app/entry.h"

int main(int argc, char** argv) { return qarn::qarn_main(argc, argv); }
