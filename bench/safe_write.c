/* The least a converter that holds the module in memory and never leaves a
 * half-written output can cost: open, fstat, read whole, close; a temporary
 * file in the output's directory, write whole, fchmod, close, rename over the
 * output. With --sync the data is flushed to the disk before the rename, as
 * a replacement in place needs.
 * Usage: safe_write SOURCE OUTPUT [--sync] */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static int write_all(int fd, const char *bytes, size_t size) {
  while (size > 0) {
    const ssize_t put = write(fd, bytes, size);
    if (put <= 0) return 0;
    bytes += put;
    size -= (size_t)put;
  }
  return 1;
}

int main(int argc, char **argv) {
  if (argc < 3 || argc > 4 || (argc == 4 && strcmp(argv[3], "--sync") != 0)) return 1;
  const int in = open(argv[1], O_RDONLY | O_CLOEXEC);
  struct stat source;
  if (in < 0 || fstat(in, &source) != 0) return 2;
  const size_t size = (size_t)source.st_size;
  char *bytes = malloc(size > 0 ? size : 1);
  size_t got = 0;
  while (bytes != NULL && got < size) {
    const ssize_t n = read(in, bytes + got, size - got);
    if (n <= 0) return 3;
    got += (size_t)n;
  }
  close(in);
  if (bytes == NULL) return 3;

  const size_t length = strlen(argv[2]);
  char *temp = malloc(length + sizeof ".XXXXXX");
  if (temp == NULL) return 3;
  memcpy(temp, argv[2], length);
  memcpy(temp + length, ".XXXXXX", sizeof ".XXXXXX");
  const int out = mkstemp(temp);
  if (out < 0) return 6;
  const int ok = write_all(out, bytes, size) && fchmod(out, source.st_mode & 07777) == 0 &&
                 (argc == 3 || fsync(out) == 0);
  if (close(out) != 0 || !ok || rename(temp, argv[2]) != 0) {
    unlink(temp);
    return 6;
  }
  free(temp);
  free(bytes);
  return 0;
}
