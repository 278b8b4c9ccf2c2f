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
