#!/usr/bin/env bash
# The browser page's suites: builds the site and the single file (the web
# preset) and runs the WebAssembly build against the native tool and the
# module player, then the page in headless Chromium, served and from disk.
# Installs nothing; it needs emscripten, chromium, node and `npm ci` in web/
# (.ci/run brings them).
# The native tool and the case generator are taken from VANDREL_BINARY and
# MAKE_WEB_CASES when set (ctest sets them), else built with the dev preset.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${VANDREL_BINARY:-}" ] || [ -z "${MAKE_WEB_CASES:-}" ]; then
  [ -f build/dev/CMakeCache.txt ] || cmake --preset dev
  cmake --build --preset dev --parallel 4 --target vandrel make_web_cases
  export VANDREL_BINARY="$PWD/build/dev/vandrel" MAKE_WEB_CASES="$PWD/build/dev/tests/make_web_cases"
fi

cmake --preset web
cmake --build --preset web --parallel 4
echo "Site: build/web/site ($(stat -c %s build/web/site/vandrel_web.wasm) bytes of wasm," \
     "$(stat -c %s build/web/site/repair/vandrel_repair.wasm) of the repair's);" \
     "one file: build/web/vandrel.html ($(stat -c %s build/web/vandrel.html) bytes)"

cd web
node --test test/conversion.test.mjs test/orders_form.test.mjs test/pattern_view.test.mjs test/page.test.mjs test/modules.test.mjs \
  test/repair.test.mjs test/size.test.mjs
