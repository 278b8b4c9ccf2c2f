#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run:
# every tool that a test or script calls is named here, so that a fresh
# machine runs every test (the test command fails a test whose tool is
# missing). Idempotent and quiet: apt-get update runs only when a package is
# missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git
  lld  # the linker the build uses when present (cmake/BrevBuildSpeed.cmake)
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libxapian-dev  # bench/engine_bench only: the peer of the engine's finds
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev fonts-dejavu-core
  fonts-liberation  # the forms' design faces: Liberation Sans, Serif and Mono have their widths
  libsqlite3-dev sqlite3
  libpq-dev postgresql
  postgresql-client  # psql and createdb: the workstation tests set up their server database as the README does
  libtiff-dev  # the image control: TIFF pages
  libsane-dev  # the scanner
  libsane1  # SANE's own test device (its test back end, libsane-test) for the scanner tests
  libzip-dev  # dump files of the profile recovery
  zlib1g-dev libpoppler-cpp-dev poppler-utils libcurl4-openssl-dev libpugixml-dev
  libgmime-3.0-dev  # the mail-message component of the e-mail reader
  libmspack-dev  # compiled help files (pages of .CHM files), through its maintained decoder
  fp-utils  # chmcmd: help files compiled at test time
  libsodium-dev
  libssl-dev  # the contact store stand-in: salted password hashes (PBKDF2)
  libasound2-dev  # the launcher's sounds
  wordnet-dev wordnet-base  # WordNet synonyms: the bridge library and its data
  libx11-dev  # the launcher's screen and window dumps
  python3 python3-pyftpdlib python3-openssl openssl  # FTP(S) and HTTP(S) test servers, their certificates
  python3-aiosmtpd  # the SMTP sink of the mail tests
  xdg-utils  # mail through the desktop's mail client, files through the desktop's opener
  file  # the desktop's opener tells a file's type by its content (attachment copies keep numbered names)
  libreoffice-writer-nogui  # the engine's HTML export server (soffice headless)
  libreoffice-calc-nogui  # the readers' office fixtures (tests/fixtures/make_office_fixtures.sh)
  libreoffice-impress-nogui  # the readers' corpus test: a presentation written at test time
  antiword unrtf catdoc  # the readers' corpus test: outside converters of .doc, .rtf and .xls
  zip unzip  # the readers' tests: archives the system's own archiver writes and extracts
  binutils  # nm: the export tests list the libraries' exported symbols
  python3-mutagen  # MP3 reader tests: ID3 tags written at test time
  python3-dbf  # dBASE/FoxPro corpus test: tables written and read back at test time
  qpdf  # the viewer tests: a PDF whose permissions forbid copying its text
  xvfb xauth procps
  openbox x11-utils  # the run command's virtual display: its window manager, and xprop to see it running
  xdotool  # the one real drag between two processes under Xvfb
  acl  # setfacl: the index command's tests share a file with one named user
  valgrind  # bench/index_command_bench: instruction counts of the index command (callgrind)
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
echo "install-deps: installing ${missing[*]}"
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
