# What the build's checks ask of the targets: the ones a folder defines, the
# names a link item gives, and what a target stands on through its links.

# Every target defined in <dir> and the folders below it, as a list in <out>.
# A folder that only holds others' folders (search/, whose subsystems the top
# folder adds one by one) is no folder of the build: its targets are those
# defined below it.
function(brev_targets_under dir out)
  if(NOT EXISTS "${dir}/CMakeLists.txt")
    brev_targets_under("${CMAKE_SOURCE_DIR}" all)
    set(found "")
    foreach(target IN LISTS all)
      get_target_property(source_dir ${target} SOURCE_DIR)
      string(FIND "${source_dir}/" "${dir}/" at)
      if(at EQUAL 0)
        list(APPEND found ${target})
      endif()
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
    return()
  endif()
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    brev_targets_under("${subdir}" more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Every target defined in <dir> and the folders below it whose TYPE matches
# <type_pattern>, in <out>.
function(brev_typed_targets_under dir type_pattern out)
  brev_targets_under("${dir}" targets)
  set(found "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "${type_pattern}")
      list(APPEND found ${target})
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The same, those a default build makes (not left out of it) alone.
function(brev_built_targets_under dir type_pattern out)
  brev_typed_targets_under("${dir}" "${type_pattern}" targets)
  set(found "")
  foreach(target IN LISTS targets)
    get_target_property(by_hand ${target} EXCLUDE_FROM_ALL)
    if(NOT by_hand)
      list(APPEND found ${target})
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Every library defined in <dir> and the folders below it, as a list in <out>:
# those of the kinds named after it (STATIC, SHARED, MODULE, OBJECT,
# INTERFACE), by default those that build a library file.
function(brev_libraries_under dir out)
  set(kinds ${ARGN})
  if(NOT kinds)
    set(kinds STATIC SHARED MODULE)
  endif()
  list(JOIN kinds "|" kinds)
  brev_typed_targets_under("${dir}" "^(${kinds})_LIBRARY$" found)
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# A link item may wrap its targets in generator expressions
# ($<LINK_ONLY:name>, $<$<CONFIG:Debug>:name>, $<TARGET_NAME:name> …), which a
# check of links must see through: brev_link_names(<item> <out>) gives every
# word of the item that could name a target, the expressions' keywords and
# conditions included (a check asks `if(TARGET …)` of each, and no target is
# named LINK_ONLY or 1).
function(brev_link_names item out)
  string(REPLACE "::" "%%" words "${item}")
  string(REGEX REPLACE "[$<>:,]" ";" words "${words}")
  string(REPLACE "%%" "::" words "${words}")
  list(REMOVE_ITEM words "")
  set(${out} ${words} PARENT_SCOPE)
endfunction()

# brev_link_items(<target> <out>): the items, as written, of what <target>
# links (LINK_LIBRARIES, INTERFACE_LINK_LIBRARIES) and of its
# BREV_LINKED_BESIDE property (a library always linked beside another that
# its programs link), as a list in <out>.
function(brev_link_items target out)
  set(items "")
  foreach(property IN ITEMS LINK_LIBRARIES INTERFACE_LINK_LIBRARIES BREV_LINKED_BESIDE)
    get_target_property(value ${target} ${property})
    if(value)
      list(APPEND items ${value})
    endif()
  endforeach()
  set(${out} ${items} PARENT_SCOPE)
endfunction()

# brev_linked_targets(<target> <out>): the targets of the tree that <target>
# links directly (brev_link_items), aliases resolved, as a list in <out>.
# Outside packages are left out.
function(brev_linked_targets target out)
  set(found "")
  brev_link_items(${target} items)
  foreach(item IN LISTS items)
    brev_link_names("${item}" names)
    foreach(name IN LISTS names)
      if(TARGET "${name}")
        get_target_property(aliased "${name}" ALIASED_TARGET)
        if(aliased)
          set(name "${aliased}")
        endif()
        get_target_property(imported "${name}" IMPORTED)
        if(NOT imported AND NOT name STREQUAL target)
          list(APPEND found "${name}")
        endif()
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES found)
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# brev_stands_on(<target> <out>): the targets of the tree that <target>
# stands on through its links, direct or through others (brev_linked_targets),
# itself left out, as a list in <out>.
function(brev_stands_on target out)
  set(seen "")
  set(queue "${target}")
  while(queue)
    list(POP_FRONT queue current)
    brev_linked_targets(${current} linked)
    foreach(name IN LISTS linked)
      if(NOT name IN_LIST seen AND NOT name STREQUAL target)
        list(APPEND seen "${name}")
        list(APPEND queue "${name}")
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()
