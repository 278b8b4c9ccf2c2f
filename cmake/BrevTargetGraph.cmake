# What the build's checks ask of the targets: the ones a folder defines, and
# the names a link item gives.

# Every target defined in <dir> and the folders below it, as a list in <out>.
function(brev_targets_under dir out)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    brev_targets_under("${subdir}" more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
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
  brev_targets_under("${dir}" targets)
  set(found "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(${kinds})_LIBRARY$")
      list(APPEND found ${target})
    endif()
  endforeach()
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
