# Modes of an installation's data folder, sourced by install-layout.sh (which sets
# shared_files, the build's brevsharedfiles program).
#
# Whoever can open a records database reads every record, so what a user's
# layout made is that user's alone (folders 0700, files 0600), or, where the
# data is shared, the group's of the data folder (folders 2770, which pass
# the group on, files 0660, the installation settings install.ini 0640). A
# layout changes only what its own user made: what another user made is
# theirs (or an administrator's) to change, and a folder that is not the
# group's is named with what it needs. Nor does it give the group what the
# group could not read before, where another user may have moved it in
# (own_file_modes.h): that is named, with the commands that share it.

# Everything under FOLDER that this user made, given the modes above and, when
# SHARED is 1, the group GROUP (a number). FOLDER is named with every link in
# it resolved (realpath): a member of the group may swap any name in a
# shared folder for a link, or a hard link to another's file, so the changes
# are made by brevsharedfiles (the build's, $shared_files), which reaches
# FOLDER from the root folder and every name below it without following a
# link (one on the way to FOLDER stops the run), and changes only a file it
# has checked, on the file opened, to be this user's and to have no other
# name.
set_own_modes() {
  local folder=$1 shared=$2 group=${3:-}
  [ -d "$folder" ] || return 0
  if [ "$shared" = 1 ]; then
    "$shared_files" modes "$folder" "$group"
  else
    "$shared_files" modes "$folder"
  fi
}

# Fails, saying what is needed, unless the shared data folder FOLDER is one
# its group uses: the folder itself 2770 (or this user's, which set_own_modes
# makes so), this user in its group, and the folders every workstation uses
# in it (data, images, MISC) the group's where other users made them. What
# else other users made there outside the group's rules is named and passed
# over: it is theirs to change, and it stops no one's layout. Run before
# anything is laid out.
require_group_folder() {
  local folder=$1 me user group_id group_name mode line
  me=$(id -u) user=$(id -un)
  group_id=$(stat -c %g "$folder") group_name=$(stat -c %G "$folder")
  if [ ! -O "$folder" ] && [ -z "$(find "$folder" -maxdepth 0 -perm -2070)" ]; then
    mode=$(stat -c '%a, owner %U, group %G' "$folder")
    echo "$0: the shared data folder $folder ($mode) is not a folder its users' group shares (2770):" \
      "an administrator makes it one with: chgrp GROUP $folder && chmod 2770 $folder" >&2
    return 1
  fi
  if [ "$me" != 0 ] && ! id -G | tr ' ' '\n' | grep -qx "$group_id"; then
    echo "$0: $user is not in the group $group_name of the shared data folder $folder: an administrator adds" \
      "the user with: usermod -a -G $group_name $user (it counts from the user's next sign-on)," \
      "or gives the folder the users' group with: chgrp -R GROUP $folder" >&2
    return 1
  fi
  local needed=() others=()
  # Folders that are not the group's cannot be read: find's complaint is the
  # list below, not an error of the layout.
  while IFS= read -r line; do
    case "$line" in
      "  $folder/data ("* | "  $folder/images ("* | "  $folder/MISC ("*) needed+=("$line") ;;
      *) others+=("$line") ;;
    esac
  done < <(find "$folder" ! -user "$me" ! -type l \( ! -group "$group_id" -o -type d ! -perm -2070 \
             -o -type f ! -name install.ini ! -perm -0060 -o -type f -name install.ini ! -perm -0040 \) \
             -printf '  %p (owner %u, group %g, mode %m)\n' 2>/dev/null || true)
  local repair="Each of them lays out again with --shared-data $folder, or an administrator runs:"
  repair+=" chgrp -R $group_name $folder && chmod -R g+rwX $folder && find $folder -type d -exec chmod g+s {} +"
  if [ ${#needed[@]} -gt 0 ]; then
    echo "$0: in the shared data folder $folder, what other users made is not the group $group_name's" \
      "(folders 2770, files 0660), and only they may change it:" >&2
    printf '%s\n' "${needed[@]}" >&2
    echo "$repair" >&2
    return 1
  fi
  if [ ${#others[@]} -gt 0 ]; then
    echo "$0: in the shared data folder $folder, what other users made here is not the group $group_name's" \
      "(folders 2770, files 0660); the layout passes it over, and only they may change it:" >&2
    printf '%s\n' "${others[@]:0:10}" >&2
    [ ${#others[@]} -le 10 ] || echo "  and $(( ${#others[@]} - 10 )) more" >&2
    echo "$repair" >&2
  fi
}
