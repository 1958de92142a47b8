# Debian packages the build and the tests need; sourced by ./run and ./test.
# Real package names only: a virtual one (provided by another) never shows as
# installed, and every start would run apt-get again.
DEPS=(cmake g++ make ccache qt6-base-dev qt6-serialport-dev libqt6sql6-sqlite libgtest-dev libgmock-dev
      fonts-wine qt6-translations-l10n qt6-base-private-dev)
# The CI's sanitizer build (.ci/sanitize) also needs clang and its sanitizer runtimes.
if [ -n "${SANITIZER_DEPS:-}" ]; then
  DEPS+=(clang libclang-rt-14-dev)
fi
ensure_deps() {
  local missing=()
  for p in "${DEPS[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" = 0 ]; then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
  else
    echo "Pacchetti mancanti. Eseguire:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
}
