# Shared environment for building, testing and running: pinned fonts and locale, headless Qt.
export LANG=C.UTF-8
export LC_ALL=C.UTF-8
if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -d "${XDG_RUNTIME_DIR}" ]; then
  export XDG_RUNTIME_DIR="${TMPDIR:-/tmp}/tingxi-runtime-$(id -u)"
  mkdir -p "$XDG_RUNTIME_DIR"
fi
chmod 0700 "$XDG_RUNTIME_DIR"
# Qt WebEngine's sandbox refuses to run as root.
export QTWEBENGINE_DISABLE_SANDBOX=1
