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
