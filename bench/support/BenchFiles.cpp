/*
 * Writes a benchmark's input file in one go and reads files back in blocks.
 */
#include "bench/support/BenchFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

long RawRead(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return -1;
  static char buffer[1 << 16];
  long total = 0;
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) total += n;
  close(fd);
  return total;
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  // fclose comes first so that the file is closed even after a short write.
  return std::fclose(out) == 0 && written;
}
