#!/usr/bin/env bash
# Installs the build into a scratch prefix and builds a tiny host against it twice: with
# find_package(Quillmark) and with pkg-config. Both hosts must run and call the library.
set -euo pipefail
build=$1; src=$2; scratch=$build/test-scratch/install
rm -rf "$scratch"; mkdir -p "$scratch"
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null

expect="false 当前系统没有安装打印机！ 月报"
check() {
  out=$(LD_LIBRARY_PATH="$scratch/prefix/lib" "$1")
  if [ "$out" != "$expect" ]; then echo "$1 printed: $out (expected: $expect)"; exit 1; fi
}

cmake -S "$src/tests/host/tiny" -B "$scratch/cmake-host" -G Ninja \
  -DCMAKE_PREFIX_PATH="$scratch/prefix" >/dev/null
cmake --build "$scratch/cmake-host" >/dev/null
check "$scratch/cmake-host/tiny_host"

export PKG_CONFIG_PATH="$scratch/prefix/lib/pkgconfig"
g++ -std=c++20 -fPIC "$src/tests/host/tiny/main.cpp" -o "$scratch/pc_host" $(pkg-config --cflags --libs quillmark)
check "$scratch/pc_host"
echo "install test: both hosts ran"
