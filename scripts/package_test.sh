#!/usr/bin/env bash
# Builds the Debian package from the build folder and checks it as a user would get it: its
# description reads cleanly, lintian finds nothing a user would see, apt can resolve its
# dependencies, it holds the program and everything installed beside it, the desktop entry
# validates, and the installed program runs a scan. Unpacks into a scratch root; under CI
# (CI=true) it also installs the package into the machine with apt-get and removes it.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")

rm -f "$build"/ovelle_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/ovelle_*.deb)
echo "package: $(basename "$deb") ($(du -h "$deb" | cut -f1)), depends: $(dpkg-deb --field "$deb" Depends)"

# The description as `apt show` prints it: a CMake list in its text would show as "; " at a line's start.
if dpkg-deb --field "$deb" Description | grep -q ';'; then
  dpkg-deb --field "$deb" Description
  echo "the package description carries a list separator"
  exit 1
fi

# Debian's own checks. Errors and warnings fail the test: among them is what a user sees of the
# package (the description `apt show` prints, the change log, the manual page). The one error
# left, no-copyright-file, waits for the project to name its licence; it is printed, not fatal.
lintian --tag-display-limit 0 --fail-on error,warning "$deb" 2>&1 | grep -v 'running with root privileges' |
  tee "$build/lintian.txt" || true
if grep -v '^E: ovelle: no-copyright-file$' "$build/lintian.txt" | grep -q '^[EW]: '; then
  echo "lintian found errors or warnings in $deb"
  exit 1
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
apt-get install --simulate --no-install-recommends "$deb" >"$scratch/apt.txt" ||
  { cat "$scratch/apt.txt"; echo "apt cannot install $deb"; exit 1; }

root="$scratch/root"
dpkg-deb -x "$deb" "$root"
for f in usr/bin/ovelle usr/share/applications/ovelle.desktop usr/share/icons/hicolor/scalable/apps/ovelle.svg \
         usr/share/icons/hicolor/48x48/apps/ovelle.png usr/share/icons/hicolor/256x256/apps/ovelle.png \
         usr/share/man/man1/ovelle.1.gz usr/share/bash-completion/completions/ovelle \
         usr/lib/systemd/user/ovelle-snapshot@.service usr/lib/systemd/user/ovelle-snapshot@.timer \
         usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/ovelle/libovelle-{window,server,fleet}.so; do
  [ -e "$root/$f" ] || { echo "missing from the package: /$f"; exit 1; }
done
grep -qx 'ExecStart=/usr/bin/ovelle scan --save $OVELLE_SCAN_OPTIONS %f' "$root/usr/lib/systemd/user/ovelle-snapshot@.service" ||
  { echo "the snapshot service does not run /usr/bin/ovelle"; exit 1; }
desktop-file-validate "$root/usr/share/applications/ovelle.desktop"
zcat "$root/usr/share/man/man1/ovelle.1.gz" | grep -q '^\.TH OVELLE 1'
bash -n "$root/usr/share/bash-completion/completions/ovelle"

run_installed() {
  local ovelle=$1
  "$ovelle" --version
  mkdir -p "$scratch/tree/sub" "$scratch/data"
  head -c 5000 /dev/zero >"$scratch/tree/sub/file"
  XDG_DATA_HOME="$scratch/data" "$ovelle" scan "$scratch/tree" --save
  XDG_DATA_HOME="$scratch/data" "$ovelle" --json snapshots | grep -q '"size": 5000'
  # The fleet module is found where the package put it: the push gets as far as the network.
  if XDG_DATA_HOME="$scratch/data" "$ovelle" push --to postgresql://nobody@127.0.0.1:1/none 2>"$scratch/push.txt" ||
     grep -q 'module' "$scratch/push.txt"; then
    cat "$scratch/push.txt"; echo "the installed program did not load its fleet module"; exit 1
  fi
  rm -rf "$scratch/data"
}
run_installed "$root/usr/bin/ovelle"

if [ "${CI:-}" = true ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y -qq "$deb" >/dev/null
  run_installed /usr/bin/ovelle
  apt-get remove -y -qq ovelle >/dev/null
fi
echo "package test: passed"
