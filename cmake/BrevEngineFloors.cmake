# The engine's headers are included by their file paths
# ("engine/query/find/rlist.h"). Each floor of the engine (frame, readers,
# query, api) has an include root of its own that holds that floor alone, so
# a floor's library shows its own headers and, through its links, those of
# the floors below; an include that runs up finds nothing.
set(BREV_ENGINE_FLOORS ${CMAKE_BINARY_DIR}/engine_floors)
foreach(floor frame readers query api)
  file(MAKE_DIRECTORY ${BREV_ENGINE_FLOORS}/${floor}/engine)
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/engine/${floor} ${BREV_ENGINE_FLOORS}/${floor}/engine/${floor} SYMBOLIC)
endforeach()

# Inside query each folder is a part that stands the same way:
#   brev_query_part(<folder> SOURCES <files...>)
# makes ombrel_query_<folder> of the folder's sources, with an include root
# that holds that folder alone, linked to the libraries of the floors that
# its floor, engine/query/<folder>, stands on (cmake/floors.txt); an include
# that runs up inside query finds nothing either.
function(brev_query_part folder)
  cmake_parse_arguments(PART "" "" "SOURCES" ${ARGN})
  set(root ${BREV_ENGINE_FLOORS}/query_${folder})
  file(MAKE_DIRECTORY ${root}/engine/query)
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/engine/query/${folder} ${root}/engine/query/${folder} SYMBOLIC)
  add_library(ombrel_query_${folder} STATIC ${PART_SOURCES})
  target_include_directories(ombrel_query_${folder} PUBLIC ${root})
  brev_floor_links(engine/query/${folder} below)
  target_link_libraries(ombrel_query_${folder} PUBLIC ${below})
endfunction()
