#include <iostream>

#include "tools/ExportTool.h"

int main(int argc, char** argv) {
  // The CSV is written in large blocks; C stdio need not see it.
  std::ios::sync_with_stdio(false);
  return RunExport(argc, argv, std::cout, std::cerr);
}
