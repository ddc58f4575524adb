#include "tests/reliability/SampleCopy.h"

#include "platform/files/ExecutablePath.h"

SampleCopy::SampleCopy() : StartedIn(std::filesystem::current_path()) {
  std::filesystem::copy(std::string(BONARIX_TEST_DATA) + "/../sample", Dir.Path(),
                        std::filesystem::copy_options::recursive);
  // The profile names its region directories relative to the folder the program runs in.
  std::filesystem::current_path(Dir.Path());
  SetExecutablePathForTests(Dir.File("bonarix"));
}

SampleCopy::~SampleCopy() {
  SetExecutablePathForTests(std::string());
  std::error_code ignored;
  std::filesystem::current_path(StartedIn, ignored);
}
