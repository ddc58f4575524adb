/*
 * Hands the command line and the standard streams to RunDb.
 */
#include <iostream>

#include "tools/DbTool.h"

int main(int argc, char** argv) { return RunDb(argc, argv, std::cout, std::cerr); }
