#!/usr/bin/env bash
# Installs the library from a build directory into a scratch prefix, builds
# the client beside this script against it twice (as a CMake package and
# through pkg-config), and checks that both convert the bundled example
# exactly as the command line does: the same standard output, the same bytes.
# Also compiles the public header on its own with g++ and clang++.
# Usage: check_installed_library.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" --component development >/dev/null

for compiler in g++ clang++; do
  echo '#include <vandrel/vandrel.h>' |
    "$compiler" -std=c++20 -Wall -Wextra -Wpedantic -Werror -fsyntax-only -x c++ \
      -I "$work/prefix/include" -
done
if grep -E '#include "(module|orders|transforms|pipeline|report|library|cli)/' \
    "$work/prefix/include/vandrel/"*.h; then
  echo "the public header reaches into the sources"
  exit 1
fi

cmake -S "$here" -B "$work/cmake-client" -G Ninja -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/cmake-client" >/dev/null

export PKG_CONFIG_PATH="$work/prefix/lib/pkgconfig:$work/prefix/lib/$(gcc -print-multiarch)/pkgconfig"
mkdir -p "$work/pc-client"
# shellcheck disable=SC2046
g++ -Wall -Wextra -Wpedantic -Werror -o "$work/pc-client/convert_with_library" \
  "$here/convert_with_library.cc" $(pkg-config --cflags --libs vandrel)

cd "$work"
cp "$root/examples/demo.mod" "$root/examples/retune-and-swap.ini" .
"$build/vandrel" demo.mod by-command.mod retune-and-swap.ini > command.out
for client in cmake-client pc-client; do
  "$work/$client/convert_with_library" demo.mod retune-and-swap.ini "by-$client.mod" > "$client.out"
  cmp "by-command.mod" "by-$client.mod"
  cmp command.out "$client.out"
done
if cmp -s demo.mod by-command.mod; then
  echo "the example list changed nothing, so the comparison proves nothing"
  exit 1
fi
echo "installed library: header alone, CMake package and pkg-config clients match the command line"
