#!/usr/bin/env bash
# Lays out an installation under PREFIX and creates the sample records
# database in the user's data folder when it is missing.
#
#   scripts/install-layout.sh PREFIX [--build DIR] [--recreate-sample] [--no-sample] [--group-shared]
#                             [--shared-data DIR]
#                             [--postgresql [--pg-host H] [--pg-port P] [--pg-database D] [--pg-user U]
#                              [--pg-role R] [--pg-password-file F] [--pg-sslmode M] [--pg-sslrootcert F]]
#
# --postgresql puts the records of every database of the installation and its
# SQL data source on one PostgreSQL database, shared by every workstation laid
# out against it. Server, port, database and login default to PGHOST, PGPORT,
# PGDATABASE and PGUSER (then 127.0.0.1, 5432, brevwin and the user's name);
# the password is only ever read from a file that its owner alone may read
# (--pg-password-file or BREVWIN_PG_PASSWORD_FILE), never given as an option.
# TLS: --pg-sslmode (PGSSLMODE; verify-full checks the server's name and
# certificate) and --pg-sslrootcert (PGSSLROOTCERT, the CA certificate file).
# --pg-role names the group role the programs' sessions act as, so that the
# tables belong to it and every member's login uses them
# (scripts/pg-staff-role.sql makes it; BREVWIN.INI PgRole).
#
# --shared-data DIR puts the data folder (below: DATA) in DIR, a folder every
# workstation of the office reaches (a network mount, or a folder the users
# of one machine share): the image folders of the attachments, the full-text
# engine's databases (MISC/) and, without --postgresql, the records
# themselves. The sample is made there once; a workstation laid out later
# finds it and leaves it alone. BREVWIN.INI keeps the folder ([DATABASE]
# SharedDataFolder), so that laying out again keeps it. A shared data folder
# is always its group's, as with --group-shared: an administrator makes it so
# once (chgrp GROUP DIR && chmod 2770 DIR), or the first layout makes it and
# gives it its user's group; every user who lays out into it must be in
# that group.
#
# PREFIX/
#   DOVRANE/          the program folder: every program and library of DIR/bin
#   DOVRANE/plug_ins/ the PDF viewer's (brevpdfview) plug-in folder, empty at first
#                     (brevpdfview is entered for ".pdf" in the user's file-type table,
#                     $XDG_CONFIG_HOME/brevwin/registry-user.ini)
#   DOVRANE/data  ->  DATA/data   (the standard database as "data" from the program folder)
#   BREVWIN.INI       installation settings (written once; later edits are kept)
#   DOVRANE/BREVWIN.INI -> ../BREVWIN.INI (the programs look for it in both places)
#   DOVRANE/sounds/Standard/  the launcher's standard sound set (written once)
#   DOVRANE/ZIREDAR.OVA       the programs' help file (the launcher's and the search program's topics)
#   DOVRANE/EXCLMTN.ICO       the icon of the search program's message at the limit of chosen folders
#   TMP/              temporary folder of the programs
#   TARQ/, OS.DAZ     the full-text engine's folder and the sign that its index is there
#   TARQ/lib*.so, TARQ/fennick.api  the libraries the engine loads by name from its folder:
#                     the PDF module (with its PDF text library and the viewer plug-in it
#                     installs) and the source bridges (SQL, DMS, mail store, contacts, Notes);
#                     links to DOVRANE's, with or without the sample, as the build lists them
#                     in <build>/installation-engine-folder.txt
#   TARQ/VIEWER32/    the engine's document viewer (a link to DOVRANE/libkvvapi.so)
#   MISC/TARQ/<NAME>/ the engine database of the sample's records database NAME
#                     (MISC -> DATA/MISC with --shared-data)
#   data          ->  DATA/data   (the same database as "..\data" from the program folder)
#   images        ->  DATA/images (image folders, "..\images\<database>")
#
# DATA is $XDG_DATA_HOME/brevwin (~/.local/share/brevwin), or the shared data
# folder: the records live there, never in the source tree or the program folder. Start the programs
# with the program folder as working directory, so that "data", "DATA" and
# "..\data" all name DATA/data.
#
# DATA and everything in it are the owner's alone (folders 0700, files 0600):
# whoever can open a records database reads every record. --group-shared
# shares them with the data folder's group instead (folders 2770, files 0660,
# and SharedWithGroup=1 in BREVWIN.INI so that the programs make new files
# alike); an installation laid out so keeps it. The layout changes the modes
# only of what its own user made (data-folder-modes.sh), which repairs what
# an earlier layout of that user left, and names what another user must
# change. It never opens to the group a file private to its owner that lies
# where another user may have moved it (a folder others may write): it names
# it, with the commands that share it. It reaches every name in the data
# folder without following a link (a member may put one in place of any of
# them): a link in place of data, images or MISC stops it, named.
set -euo pipefail

usage() {
  echo "usage: $0 PREFIX [--build DIR] [--recreate-sample] [--no-sample] [--group-shared] [--shared-data DIR]" >&2
  echo "       [--postgresql [--pg-host H] [--pg-port P] [--pg-database D] [--pg-user U] [--pg-role R]" >&2
  echo "                     [--pg-password-file F] [--pg-sslmode M] [--pg-sslrootcert F]]" >&2
  exit 2
}

source_dir="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=data-folder-modes.sh
. "$source_dir/scripts/data-folder-modes.sh"
build_dir="$source_dir/build"
prefix=""
sample=create
group_shared=0
postgresql=0
pg_host="${PGHOST:-127.0.0.1}"
pg_port="${PGPORT:-5432}"
pg_database="${PGDATABASE:-brevwin}"
pg_user="${PGUSER:-$(id -un)}"
pg_password_file="${BREVWIN_PG_PASSWORD_FILE:-}"
pg_sslmode="${PGSSLMODE:-}"
pg_sslrootcert="${PGSSLROOTCERT:-}"
pg_role=""
shared_data=""
while [ $# -gt 0 ]; do
  case "$1" in
    --build) [ $# -ge 2 ] || usage; build_dir="$2"; shift 2 ;;
    --recreate-sample) sample=recreate; shift ;;
    --no-sample) sample=none; shift ;;
    --group-shared) group_shared=1; shift ;;
    --shared-data) [ $# -ge 2 ] || usage; shared_data="$2"; shift 2 ;;
    --postgresql) postgresql=1; shift ;;
    --pg-host) [ $# -ge 2 ] || usage; pg_host="$2"; shift 2 ;;
    --pg-port) [ $# -ge 2 ] || usage; pg_port="$2"; shift 2 ;;
    --pg-database) [ $# -ge 2 ] || usage; pg_database="$2"; shift 2 ;;
    --pg-user) [ $# -ge 2 ] || usage; pg_user="$2"; shift 2 ;;
    --pg-role) [ $# -ge 2 ] || usage; pg_role="$2"; shift 2 ;;
    --pg-password-file) [ $# -ge 2 ] || usage; pg_password_file="$2"; shift 2 ;;
    --pg-sslmode) [ $# -ge 2 ] || usage; pg_sslmode="$2"; shift 2 ;;
    --pg-sslrootcert) [ $# -ge 2 ] || usage; pg_sslrootcert="$2"; shift 2 ;;
    -*) usage ;;
    *) [ -z "$prefix" ] || usage; prefix="$1"; shift ;;
  esac
done
[ -n "$prefix" ] || usage
# A setting value must stay one line of BREVWIN.INI.
for value in "$pg_host" "$pg_port" "$pg_database" "$pg_user" "$pg_password_file" "$pg_sslmode" "$pg_sslrootcert"; do
  case "$value" in *$'\n'*|*$'\r'*) echo "$0: a PostgreSQL setting holds a line break" >&2; exit 2 ;; esac
done
case "$pg_port" in ''|*[!0-9]*) echo "$0: the PostgreSQL port $pg_port is not a number" >&2; exit 2 ;; esac
case "$pg_role" in *[!A-Za-z0-9_]*) echo "$0: the PostgreSQL role $pg_role is not a plain role name" >&2; exit 2 ;; esac
if [ "$postgresql" = 1 ] && [ -n "$pg_password_file" ]; then
  [ -f "$pg_password_file" ] && [ -O "$pg_password_file" ] ||
    { echo "$0: the password file $pg_password_file is not a file of this user" >&2; exit 1; }
  if [ -n "$(find "$pg_password_file" -maxdepth 0 -perm /077)" ]; then
    echo "$0: the password file $pg_password_file may be read by others; make it owner-only (chmod 600 $pg_password_file)" >&2
    exit 1
  fi
  pg_password_file="$(cd "$(dirname "$pg_password_file")" && pwd)/$(basename "$pg_password_file")"
fi
if [ -n "$pg_sslrootcert" ]; then
  pg_sslrootcert="$(cd "$(dirname "$pg_sslrootcert")" && pwd)/$(basename "$pg_sslrootcert")"
fi
[ -d "$build_dir/bin" ] || { echo "$0: no built programs in $build_dir/bin (run scripts/build.sh first)" >&2; exit 1; }
# The libraries of the engine folder, as the build lists them.
engine_folder_modules="$build_dir/installation-engine-folder.txt"
[ -f "$engine_folder_modules" ] || { echo "$0: no $engine_folder_modules (run scripts/build.sh first)" >&2; exit 1; }
# What is changed or written in the data folder goes through this program
# (data-folder-modes.sh), which follows no link a group member put there.
shared_files="$build_dir/bin/brevsharedfiles"
[ -x "$shared_files" ] || { echo "$0: no $shared_files (run scripts/build.sh first)" >&2; exit 1; }

# The shared data folder kept in the settings of an installation laid out
# before, and its sharing with the group.
if [ -f "$prefix/BREVWIN.INI" ]; then
  if [ -z "$shared_data" ]; then
    kept=$(sed -n 's/^SharedDataFolder=Z:\(.*\)\r\{0,1\}$/\1/p' "$prefix/BREVWIN.INI" | head -n 1)
    [ -z "$kept" ] || shared_data="${kept//\\//}"
  fi
  if grep -q $'^SharedWithGroup=1\r\{0,1\}$' "$prefix/BREVWIN.INI"; then group_shared=1; fi
fi
[ -z "$shared_data" ] || group_shared=1
# The user's own data home (the desktop's entries), and the data folder.
if [ -n "${XDG_DATA_HOME:-}" ] && [ "${XDG_DATA_HOME:0:1}" = / ]; then
  user_data_home="$XDG_DATA_HOME"
elif [ -n "${HOME:-}" ]; then
  user_data_home="$HOME/.local/share"
else
  echo "$0: neither XDG_DATA_HOME nor HOME is set" >&2
  exit 1
fi
if [ -n "$shared_data" ]; then
  case "$shared_data" in *$'\n'*|*$'\r'*) echo "$0: the shared data folder holds a line break" >&2; exit 2 ;; esac
  [ -d "$shared_data" ] || mkdir -p "$shared_data" 2>/dev/null ||
    { echo "$0: $(id -un) may not make the shared data folder $shared_data: an administrator makes it for the" \
        "group of its users with: mkdir -p $shared_data && chgrp GROUP $shared_data && chmod 2770 $shared_data" >&2
      exit 1; }
  # Named without entering it: a folder this user may not enter is named below with what it needs.
  data_root="$(realpath -- "$shared_data")"
else
  data_root="$user_data_home/brevwin"
fi
case "$data_root/" in
  "$source_dir"/*) echo "$0: the data folder $data_root lies in the source tree" >&2; exit 1 ;;
esac
if [ "$group_shared" = 1 ]; then mkdir -p "$data_root"; else (umask 077 && mkdir -p "$data_root"); fi
# The data folder as brevsharedfiles reaches it: named with every link
# resolved, once (the folder is the layout's own choice); from there on it
# follows no link at any level, and a link found on the way stops the run.
data_real=$(realpath -e -- "$data_root")
# Shared data: the group's folder, checked before anything is laid out, then
# the folder (where it is this user's) and what this user made in it before
# made the group's too, in one walk: it knows from the folders as it finds
# them what no one else could have put there, which alone it opens to the
# group (own_file_modes.h).
if [ "$group_shared" = 1 ]; then
  require_group_folder "$data_real" || exit 1
  data_group=$(stat -c %g "$data_real")
  set_own_modes "$data_real" 1 "$data_group"
fi
# The folders the installation uses in the data folder, none of them a link
# (a member may have put one in place of any of them): the image folders
# and, in a shared data folder, the engine databases made where missing.
"$shared_files" check "$data_real" data
"$shared_files" folders "$data_real" ${data_group:+--group "$data_group"} images ${shared_data:+MISC}

mkdir -p "$prefix"
prefix="$(cd "$prefix" && pwd)"
program_dir="$prefix/DOVRANE"
mkdir -p "$program_dir"
# What is made below starts as private as it ends (the group's: set below).
(umask 077 && mkdir -p "$prefix/TMP")

# Programs and the shared libraries they load from their own folder, each
# copied beside its old file under a hidden name and renamed over it: the
# programs of this installation that run while the layout runs again keep
# the files they have open (rewritten in place, a library changes under the
# program that mapped it, and a running program cannot be written at all).
put_programs_in_place() {
  local from="$1" to="$2" entry fresh
  while IFS= read -r -d '' entry; do
    entry="${entry#./}"
    if [ -d "$from/$entry" ] && [ ! -L "$from/$entry" ]; then
      mkdir -p "$to/$entry"
      continue
    fi
    fresh="$(dirname -- "$to/$entry")/.$(basename -- "$entry").layout-$$"
    cp -a -- "$from/$entry" "$fresh" && mv -fT -- "$fresh" "$to/$entry" ||
      { rm -f -- "$fresh"; echo "$0: $to/$entry could not be put in place" >&2; return 1; }
  done < <(cd "$from" && find . -mindepth 1 -print0)
}
put_programs_in_place "$build_dir/bin" "$program_dir"
# The PDF viewer's plug-in folder: the PDF module copies its plug-in there.
mkdir -p "$program_dir/plug_ins"
# PDF files open with the PDF viewer; the PDF module finds it this way.
"$program_dir/brevfiletype" .pdf Brev.PdfDocument "$program_dir/brevpdfview"
# The desktop opens PDF files with it too (View of an attachment version goes
# through the desktop's opener): a desktop entry of the user's, made the
# default for PDF in the user's own mimeapps.list.
register_pdf_viewer_with_desktop() {
  local viewer="$program_dir/brevpdfview" applications
  applications="$user_data_home/applications"
  command -v xdg-mime >/dev/null ||
    { echo "$0: xdg-mime is missing: PDF files are not opened with brevpdfview by the desktop" >&2; return 0; }
  # The desktop's opener takes the program as the entry's first word.
  case "$viewer" in
    *[!A-Za-z0-9/._+-]*)
      echo "$0: $viewer holds a blank or a special character: PDF files are not registered with the desktop" >&2
      return 0 ;;
  esac
  mkdir -p "$applications"
  cat > "$applications/brevwin-brevpdfview.desktop" <<ENTRY
[Desktop Entry]
Type=Application
Name=Brevwin PDF viewer
Exec=$viewer %f
MimeType=application/pdf;
NoDisplay=true
Terminal=false
ENTRY
  xdg-mime default brevwin-brevpdfview.desktop application/pdf ||
    echo "$0: xdg-mime could not make brevpdfview the desktop's PDF viewer" >&2
}
register_pdf_viewer_with_desktop
# The full-text engine's folder: every library the engine loads by name from
# it or from a subfolder of it (the PDF module, the source bridges of SQL
# data, the DMS, the mail store, the contact manager and Notes, the WordNet
# bridge, the document viewer in VIEWER32), and what those load or copy from
# beside themselves (the PDF text library, the viewer plug-in), as the build
# lists them (brev_engine_folder_module). Each is a link to the program
# folder's copy, so that a build laid out again is the one loaded, and the
# engine folder is whole with the sample or without it.
mkdir -p "$prefix/TARQ"
while IFS= read -r module; do
  [ -n "$module" ] || continue
  file=$(basename -- "$module") subfolder=$(dirname -- "$module") up=..
  if [ ! -e "$program_dir/$file" ]; then
    echo "$0: $file was not built: the engine folder lacks it" >&2
    continue
  fi
  if [ "$subfolder" != . ]; then
    mkdir -p "$prefix/TARQ/$subfolder"
    up="../$(printf '%s' "$subfolder" | sed 's|[^/][^/]*|..|g')"
  fi
  ln -sfn "$up/DOVRANE/$file" "$prefix/TARQ/$module"
done < "$engine_folder_modules"

# A link to the data folder; anything else already at that place is kept.
link() {
  local target="$1" name="$2"
  if [ -L "$name" ]; then
    ln -sfn "$target" "$name"
  elif [ -e "$name" ]; then
    echo "$0: $name exists and is not a link; left as it is" >&2
  else
    ln -s "$target" "$name"
  fi
}
link "$data_root/data" "$program_dir/data"
link "$data_root/data" "$prefix/data"
link "$data_root/images" "$prefix/images"
# The engine's databases lie with the image folders they index, where every
# workstation reaches them.
[ -z "$shared_data" ] || link "$data_root/MISC" "$prefix/MISC"
link ../BREVWIN.INI "$program_dir/BREVWIN.INI"

# The programs' help file: Help > Contents, Search for help on... and F1 in
# the launcher and the search program.
cp "$source_dir/help/ZIREDAR.OVA" "$program_dir/ZIREDAR.OVA"
# The icon of the search program's message that the limit of chosen file
# folders is reached, read from the working directory (the program folder).
cp "$source_dir/search/app/pictures/EXCLMTN.ICO" "$program_dir/EXCLMTN.ICO"

# The launcher's standard sound set, written once (a set the site changed is kept).
[ -d "$program_dir/sounds/Standard" ] || "$program_dir/brevsoundset" "$program_dir/sounds/Standard"

# Windows form of the data folder: drive Z: is the root folder "/".
windows_data_root="Z:${data_root//\//\\}"
windows_path() { [ -z "$1" ] || printf 'Z:%s' "${1//\//\\}"; }
# The record stores and the SQL data source: one PostgreSQL database, or a
# SQLite file in each database folder with the others attached.
record_store_settings() {
  if [ "$postgresql" = 1 ]; then
    cat <<EOF
; the records of every database of the installation, told apart by their
; prefixes, on one PostgreSQL database shared by the workstations
RecordStore=PostgreSQL
PgHost=$pg_host
PgPort=$pg_port
PgDatabase=$pg_database
PgUser=$pg_user
PgRole=$pg_role
PgPasswordFile=$(windows_path "$pg_password_file")
PgSslMode=$pg_sslmode
PgSslRootCert=$(windows_path "$pg_sslrootcert")
EOF
  fi
}
sql_source_settings() {
  if [ "$postgresql" = 1 ]; then
    cat <<EOF
Engine=PostgreSQL
Host=$pg_host
Port=$pg_port
Database=$pg_database
Login=$pg_user
Role=$pg_role
PasswordFile=$(windows_path "$pg_password_file")
SslMode=$pg_sslmode
SslRootCert=$(windows_path "$pg_sslrootcert")
EOF
  else
    cat <<EOF
Engine=SQLite
Database=$windows_data_root\\data\\records.db
Attach=$windows_data_root\\data\\general\\records.db;$windows_data_root\\data\\archive\\records.db
EOF
  fi
}
if [ -f "$prefix/BREVWIN.INI" ] && [ "$group_shared" = 1 ]; then
  # An installation laid out before without sharing its data starts sharing it.
  sed -i 's/^SharedWithGroup=0\(\r\{0,1\}\)$/SharedWithGroup=1\1/' "$prefix/BREVWIN.INI"
elif [ ! -f "$prefix/BREVWIN.INI" ]; then
  cat > "$prefix/BREVWIN.INI" <<EOF
[DATABASE]
; 2: a relational back end whose remote paths take "/"
DbType=2
$(record_store_settings)
; direct-access files stay inside this folder
FileStoreRoot=$windows_data_root
; 1: new records files and folders are shared with the owner's group
SharedWithGroup=$group_shared
; the data folder every workstation shares (image folders, engine databases); empty: this user's own
SharedDataFolder=$(windows_path "${shared_data:+$data_root}")

; The SQL tables of every records database, reached by their prefixed names
; on the programs' SQL connections.
[SQL xewcpbd7]
$(sql_source_settings)
EOF
fi

# A machine without a sound card plays the sounds on ALSA's null device, so
# that no sign-on stops at a device that can't be opened; a [SOUND] section
# already there is kept.
if ! grep -qi '^\[SOUND\]' "$prefix/BREVWIN.INI" && ! compgen -G '/dev/snd/pcmC*p' >/dev/null; then
  printf '\n[SOUND]\n; no sound card when laid out: sounds are switched off (Device=default plays them)\nDevice=null\n' \
    >> "$prefix/BREVWIN.INI"
fi

# The sample, then the full-text engine's part of the installation over it:
# the engine folder, OS.DAZ and each records database's engine database
# (MISC/TARQ/<database>), built by the engine's indexing of the sample's
# attachments; one already there is kept unless the sample is recreated.
# Recreated, the sample's records and image folders are replaced together
# (what was there is moved to DATA/sample-replaced-<date>-<time>), and the
# engine databases are built anew from the new image folders.
case "$sample" in
  create)
    "$program_dir/brevsample" "$data_root"
    "$program_dir/brevsample" --engine-databases "$prefix" "$data_root" ;;
  recreate)
    "$program_dir/brevsample" --recreate "$data_root"
    "$program_dir/brevsample" --engine-databases "$prefix" --recreate "$data_root" ;;
  none) ;;
esac
# The installation settings the programs read through "data": the database
# password of the SQL connections. Written once, owner-only (the group reads
# it where the data is shared).
settings="$data_real/data/install.ini"
# Made new: a link a member put at its name, or in place of its folder, is
# refused, never written through.
if [ -d "$data_real/data" ] && { [ ! -e "$settings" ] || [ -L "$settings" ]; }; then
  printf '[Installation]\nFallbackPassword=voziredu\n' |
    "$shared_files" new "$data_real" data/install.ini ${data_group:+"$data_group"}
fi

# The engine databases (MISC) and the temporary folder (TMP) hold the words and
# names of the records' documents: as private as the records, or the group's
# (the data folder's group, which every user of the installation is in).
# The installation's MISC, where it is the layout's link into the shared data
# folder, is walked as the data folder's MISC, never through that link.
"$shared_files" check "$data_real" data images ${shared_data:+MISC}
own_folders=("$(realpath -e -- "$prefix/TMP")")
# A data folder shared with the group was walked before anything was laid
# out, and what the layout and the sample maker made there since is the
# group's from the start.
[ "$group_shared" = 1 ] || own_folders+=("$data_real")
[ -L "$prefix/MISC" ] || [ ! -d "$prefix/MISC" ] || own_folders+=("$(realpath -e -- "$prefix/MISC")")
for folder in "${own_folders[@]}"; do
  set_own_modes "$folder" "$group_shared" "${data_group:-}"
done

echo "installed in $prefix (programs in $program_dir, data in $data_root)"
