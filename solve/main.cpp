/*
 * Passes the command line to solve_main, whose result becomes the exit status.
 */
#include "solve/solve_main.h"

int main(int argc, char** argv) {
    return qarn::solve_main(argc, argv);
}
