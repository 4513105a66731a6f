# Areas and the layers between them.
#
# Every area of the tree is one static library that links only the areas it may use:
#
#   shell → sdk/facade → sdk/{account, ads, purchases, analytics} → sdk/foundation → platform
#   platform: base ← dispatch ← system ← ui ← {vendors, engine}
#
# An area's headers are reachable only through a staged include directory of its own,
# build/include/<target>/, which holds one link at the area's path (build/include/orvane_base/
# platform/base → platform/base). No target has the repository root on its include path, so a
# file sees the headers of its own area and of the areas its target links, and nothing else:
# an include of a higher area does not compile. Paths stay "platform/base/Json.h",
# "sdk/foundation/log/KVLogUtils.h".
#
# orvane_add_area(<folder> [DEPS <target>...] [PRIVATE_DEPS <target>...])
#   Makes the library orvane_<last component of folder> for <folder> (below the calling
#   directory), stages its headers, links DEPS publicly (what its headers need and what it may
#   include) and PRIVATE_DEPS privately (third-party libraries its sources alone use), then adds
#   the folder, whose CMakeLists.txt lists the sources with
#   target_sources(orvane_<name> PRIVATE ...) and its tests with orvane_add_test.
#
# A new area (sdk/account, sdk/ads, sdk/purchases, sdk/facade, shell): make the folder with its
# first sources and a CMakeLists.txt listing them, then add one line to the parent's list, lowest
# first, naming what it may use; for instance in sdk/CMakeLists.txt
#   orvane_add_area(account DEPS orvane_foundation)
#   orvane_add_area(facade DEPS orvane_account orvane_ads orvane_purchases orvane_analytics)
# and in the top-level CMakeLists.txt, after sdk,
#   orvane_add_area(shell DEPS orvane_facade orvane_engine)
# and add it to the orvane_sdk umbrella when it is an SDK area. A library needs at least one
# source, so an area is declared with its first file, not before. Inside an area, folders use
# only the folders listed before them in the area's CMakeLists.txt (scripts/check-tree checks it).
function(orvane_add_area folder)
  cmake_parse_arguments(A "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  get_filename_component(leaf "${folder}" NAME)
  set(target "orvane_${leaf}")
  file(RELATIVE_PATH path "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/${folder}")

  set(stage "${PROJECT_BINARY_DIR}/include/${target}")
  get_filename_component(parent "${stage}/${path}" DIRECTORY)
  file(MAKE_DIRECTORY "${parent}")
  file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${path}" "${stage}/${path}" SYMBOLIC)

  add_library(${target} STATIC)
  target_include_directories(${target} PUBLIC "${stage}")
  target_link_libraries(${target} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
  add_subdirectory(${folder})
endfunction()

# orvane_add_interface(<target> HEADERS <file>... [DEPS <target>...])
#   A header-only interface of a higher area that lower areas may include: an INTERFACE library
#   whose staged include directory holds links to the named headers alone (paths relative to the
#   calling directory), so the rest of that area stays out of reach. DEPS are what the headers
#   need. The area itself links the interface and sees the same headers through its own stage.
function(orvane_add_interface target)
  cmake_parse_arguments(A "" "" "HEADERS;DEPS" ${ARGN})
  set(stage "${PROJECT_BINARY_DIR}/include/${target}")
  foreach(header IN LISTS A_HEADERS)
    file(RELATIVE_PATH path "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/${header}")
    get_filename_component(parent "${stage}/${path}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${path}" "${stage}/${path}" SYMBOLIC)
  endforeach()
  add_library(${target} INTERFACE)
  target_include_directories(${target} INTERFACE "${stage}")
  target_link_libraries(${target} INTERFACE ${A_DEPS})
endfunction()
