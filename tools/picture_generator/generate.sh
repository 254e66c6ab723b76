#!/usr/bin/env bash
# Redraws the committed pictures: the sample shop's grid pictures, frame fronts and temples (the
# paths tools/shop_server/sample/shop.json names) and the bundle's pictures in resources/images.
# Usage: tools/picture_generator/generate.sh [BUILD_DIR]   (default: build/run)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-"$root/build/run"}
. "$root/scripts/env.sh"
export QT_QPA_PLATFORM=offscreen

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DTINGXI_BUILD_TESTS=OFF -DTINGXI_BUILD_BENCH=OFF
fi
cmake --build "$build" --target tingxi-picture-generator
"$build/tools/picture_generator/tingxi-picture-generator" \
  --shop "$root/tools/shop_server/sample" --bundle "$root/resources/images"
