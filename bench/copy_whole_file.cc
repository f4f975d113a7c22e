// The least a converter that holds the module in memory can cost: open,
// size, read whole, close; create, write whole, close.
// Usage: copy_whole_file SOURCE OUTPUT
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 3) return 1;
  std::FILE* in = std::fopen(argv[1], "rb");
  if (in == nullptr || std::fseek(in, 0, SEEK_END) != 0) return 1;
  const long size = std::ftell(in);
  std::fseek(in, 0, SEEK_SET);
  char* buffer = static_cast<char*>(std::malloc(static_cast<std::size_t>(size)));
  if (buffer == nullptr) return 1;
  const std::size_t got = std::fread(buffer, 1, static_cast<std::size_t>(size), in);
  std::fclose(in);
  std::FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr) return 1;
  const std::size_t put = std::fwrite(buffer, 1, got, out);
  const bool closed = std::fclose(out) == 0;
  std::free(buffer);
  return put == static_cast<std::size_t>(size) && closed ? 0 : 1;
}
