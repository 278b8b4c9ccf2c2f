# brev_version_info(<target> FILE_VERSION a.b.c.d [PRODUCT_VERSION v]
#                   [LANGUAGE 0409] [CODE_PAGE 1252] [STRINGS "Name=Value" ...])
# puts a version block (platform/versioninfo) into the target's file.
function(brev_version_info target)
  cmake_parse_arguments(V "" "FILE_VERSION;PRODUCT_VERSION;LANGUAGE;CODE_PAGE" "STRINGS" ${ARGN})
  if(NOT V_FILE_VERSION)
    message(FATAL_ERROR "brev_version_info(${target}): FILE_VERSION is required")
  endif()
  if(NOT V_PRODUCT_VERSION)
    set(V_PRODUCT_VERSION ${V_FILE_VERSION})
  endif()
  if(NOT V_LANGUAGE)
    set(V_LANGUAGE 0409)
  endif()
  if(NOT V_CODE_PAGE)
    set(V_CODE_PAGE 1252)
  endif()
  set(arguments --file-version ${V_FILE_VERSION} --product-version ${V_PRODUCT_VERSION}
    --translation ${V_LANGUAGE}:${V_CODE_PAGE})
  foreach(entry IN LISTS V_STRINGS)
    list(APPEND arguments --string "${entry}")
  endforeach()
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}_version_block.c)
  add_custom_command(OUTPUT ${source}
    COMMAND version_block_tool ${source} ${arguments}
    DEPENDS version_block_tool
    COMMENT "Version block of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${source})
endfunction()
