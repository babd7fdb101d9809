# The Debian packages the build, the tests and the demo need.
TESSALY_PACKAGES=(cmake make g++ clang pkg-config qtbase5-dev libhidapi-dev libclang-rt-14-dev fonts-wqy-microhei fonts-dejavu-core xvfb qttranslations5-l10n)

install_missing_packages() {
  local missing=()
  for p in "${TESSALY_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}
