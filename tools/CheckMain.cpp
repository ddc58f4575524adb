/*
 * Hands the arguments and standard streams to RunCheck, whose result becomes the exit status.
 */
#include <iostream>

#include "tools/CheckTool.h"

int main(int argc, char** argv) { return RunCheck(argc, argv, std::cout, std::cerr); }
