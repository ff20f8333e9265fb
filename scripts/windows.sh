#!/usr/bin/env bash
# The Windows build: cross-compiles build-windows/ovelle.exe and the test suites that need no
# window with Debian's mingw-w64, then runs them under Wine in a throw-away prefix, and checks
# the program against the Linux build (scripts/windows_check.py) when build/ovelle exists.
#   scripts/windows.sh           install what is missing, build, test
#   scripts/windows.sh --build   build only
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-windows
deps=$build/deps
build_only=0
[[ ${1:-} == --build ]] && build_only=1

packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev
  wine wine64 googletest nlohmann-json3-dev libcpp-httplib-dev libxxhash-dev libcli11-dev zlib1g-dev
  dpkg-dev tcl make gcc python3 ccache)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "windows.sh: installing ${missing[*]}"
  apt-get update -q >/dev/null
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
fi

# Sources from Debian's source packages, the versions of the Linux build's own packages: SQLite's
# amalgamation (one sqlite3.c, generated from its source tree by a host build) and cpp-httplib's
# single header (the Debian header leaves its code in a Linux library).
source_package() {  # NAME VERSION FOLDER: unpacks the source package NAME into FOLDER
  if ! apt-get source --print-uris -q "$1=$2" >/dev/null 2>&1; then
    # Source packages come from the same mirrors as the binary ones.
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
      >/etc/apt/sources.list.d/ovelle-debian-src.sources
    apt-get update -q >/dev/null
  fi
  rm -rf "$3" && mkdir -p "$3"
  (cd "$3" && apt-get source -q "$1=$2" >/dev/null 2>&1)
  find "$3" -mindepth 1 -maxdepth 1 -type d | head -1
}
sqlite=$deps/sqlite
if [[ ! -f $sqlite/sqlite3.c ]]; then
  tree=$(source_package sqlite3 "$(dpkg-query -W -f='${source:Version}' libsqlite3-dev)" "$deps/sqlite-source")
  mkdir -p "$deps/sqlite-host" "$sqlite"
  (cd "$deps/sqlite-host" && "$tree/configure" -q >/dev/null && make -s sqlite3.c >/dev/null 2>&1)
  cp "$deps/sqlite-host/sqlite3.c" "$deps/sqlite-host/sqlite3.h" "$sqlite/"
  rm -rf "$deps/sqlite-source" "$deps/sqlite-host"
fi
httplib=$deps/httplib
if [[ ! -f $httplib/httplib.h ]]; then
  tree=$(source_package cpp-httplib "$(dpkg-query -W -f='${source:Version}' libcpp-httplib-dev)" "$deps/httplib-source")
  mkdir -p "$httplib"
  cp "$tree/httplib.h" "$httplib/"
  rm -rf "$deps/httplib-source"
fi

cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache -DOVELLE_SQLITE_SOURCE_DIR="$sqlite" -DOVELLE_HTTPLIB_SOURCE_DIR="$httplib" >/dev/null
cmake --build "$build" -j2 --target ovelle ovelle_tests
((build_only)) && exit 0

# A prefix of its own, gone at the end; no Mono or Gecko: nothing here needs them.
prefix=$(mktemp -d /tmp/ovelle-wine.XXXXXX)
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
stop_wine() {
  wineserver -k 2>/dev/null || true
  rm -rf "$prefix"
}
trap stop_wine EXIT
# One server for every wine call below, started before them and detached from this shell.
wineserver -p
wineboot -i >/dev/null 2>&1

# Left out here: suites whose expected texts are Linux paths joined with "/" (the same code joins
# with "\\" on Windows; tests/windows and scripts/windows_check.py check that), and tests that make
# symbolic links, which Wine cannot.
linux_paths='JoinPath.InsertsASeparatorOnlyWhenMissing:LargestFiles.*:LargestFilesCommand.*:CompareSpace.*:PathHistory.*'
linux_paths+=':Dispatch.CommandsWithoutArgumentsAcceptNull:SnapshotCommands.SaveListHistoryDelete'
symlinks='Catalogue.DeleteRemovesALinkItselfNotWhatItPointsTo:Catalogue.ListsSnapshotsByNameAndPassesOverEverythingElse'
symlinks+=':Sweep.DeletesWhatIsNoSnapshotAndSaysSo'
log=$build/ovelle_tests.log
wine "$build/ovelle_tests.exe" --gtest_brief=1 --gtest_filter="-$linux_paths:$symlinks" 2>&1 | tee "$log"
# A crash under Wine can end the run with status 0: its summary line must be there, and no failure.
if ! grep -q '^\[  PASSED  \] [0-9]* test' "$log" || grep -q '^\[  FAILED  \]' "$log"; then
  echo "windows.sh: the Windows test suites failed"
  exit 1
fi
if [[ -x $root/build/ovelle ]]; then
  python3 "$root/scripts/windows_check.py" "$build/ovelle.exe" "$root/build/ovelle"
else
  echo "windows.sh: build/ovelle is missing; the comparison with the Linux build is skipped"
fi
