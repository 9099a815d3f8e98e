#!/usr/bin/env bash
# Builds the Debian package in the build folder (cpack -G DEB) and checks it:
# its contents and dependencies, --version from the unpacked files, and a demo
# run offscreen by a user who cannot write beside the program, which must keep
# every file in ~/.local/share/ferolin.
#   scripts/check-package.sh [build folder]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-${FEROLIN_BUILD_DIR:-$here/build}}" && pwd)

fail() { echo "check-package: $*" >&2; exit 1; }
for tool in cpack dpkg-deb dpkg-shlibdeps file sqlite3 setpriv; do
  command -v "$tool" >/dev/null || fail "$tool not found (scripts/install-deps.sh installs it)"
done

rm -f "$build"/ferolin_*.deb
(cd "$build" && cpack -G DEB >cpack.log 2>&1) || { cat "$build/cpack.log" >&2; fail "cpack failed"; }
debs=("$build"/ferolin_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one ferolin_*.deb in $build"
deb=${debs[0]}
echo "== $(basename "$deb")"
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"

contents=$(dpkg-deb --contents "$deb" | awk '{print $NF}')
for f in ./usr/bin/ferolin ./usr/share/ferolin/Styles/iTunes.qss ./usr/share/ferolin/Styles/Vista.qss \
    ./usr/share/applications/ferolin.desktop ./usr/share/icons/hicolor/48x48/apps/ferolin.png \
    ./usr/share/icons/hicolor/scalable/apps/ferolin.svg ./usr/share/man/man1/ferolin.1.gz; do
  grep -qxF "$f" <<<"$contents" || fail "$f missing from the package"
done
depends=$(dpkg-deb --field "$deb" Depends)
for lib in libqt6widgets6 libqt6gui6 libqt6core6 libsqlite3-0 libodbc2; do
  grep -q "\b$lib\b" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
version=$(dpkg-deb --field "$deb" Version)

work=$(mktemp -d "${TMPDIR:-/tmp}/ferolin-package-XXXXXX")
pid=""
cleanup() {
  local rc=$?
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null || true; fi
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
  exit "$rc"
}
trap cleanup EXIT
chmod 755 "$work"
root=$work/root
dpkg-deb -x "$deb" "$root"
exe=$root/usr/bin/ferolin

answer=$("$exe" --version) || fail "--version failed"
[ "$answer" = "Ferolin $version" ] || fail "--version said '$answer', expected 'Ferolin $version'"
echo "== --version: $answer"

# The demo run: as an unprivileged account when this runs as root (for root
# every folder is writable), otherwise with the program's folder made read-only.
home=$work/home
runtime=$work/run
mkdir -p "$home" "$runtime"
chmod 700 "$runtime"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chown nobody "$home" "$runtime"
  # setpriv runs the program itself (no session process in between), so $! is its pid.
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  setpriv --reuid=nobody --regid=nogroup --clear-groups test -w "$root/usr/bin" &&
    fail "$root/usr/bin is writable by nobody"
else
  chmod a-w "$root/usr/bin"
fi

(cd / && exec "${as_user[@]}" env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 \
  QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$runtime" "$exe" --demo) >"$work/demo.log" 2>&1 &
pid=$!

folder=$home/.local/share/ferolin
db=$folder/datos/DEMO.db
access_rows() {
  sqlite3 -readonly "$db" \
    "SELECT COUNT(*) FROM Control_Acceso WHERE Usuario = 'SUPERVISOR' AND Formulario = 'FEROLIN'" \
    2>/dev/null || echo 0
}
rows=0
for _ in $(seq 1 120); do
  kill -0 "$pid" 2>/dev/null || break
  [ -f "$db" ] && rows=$(access_rows)
  [ "$rows" -ge 1 ] && break
  sleep 0.5
done
# A few seconds more on the window: it must still be running then.
[ "$rows" -ge 1 ] && sleep 3
if ! kill -0 "$pid" 2>/dev/null; then
  wait "$pid" && rc=0 || rc=$?
  pid=""
  cat "$work/demo.log" >&2
  fail "ferolin --demo ended early (status $rc)"
fi
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=""
[ "$rows" -ge 1 ] || { cat "$work/demo.log" >&2; fail "no access-log row in $db"; }
[ -f "$folder/datos/KV_ESTADISTICAS.db" ] || fail "the statistics demo database is missing"
echo "== --demo as an unprivileged user: $rows access-log row(s) in $db"

# Nothing of the program's outside its folder (caches of the libraries aside).
stray=$(cd "$home" && find . -mindepth 1 |
  grep -vE '^\./(\.local|\.local/share|\.local/share/ferolin(/.*)?|\.cache(/.*)?)$' || true)
[ -z "$stray" ] || fail "files written outside the program folder: $stray"
(cd "$home" && find . -mindepth 1 | sort)
