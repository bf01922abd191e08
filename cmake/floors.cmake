# The module's floors. Each floor's sources compile with an include folder of its own,
# made here of links to its own source folders and to those of the floors below it only,
# so that an include of a higher floor is "file not found". There is no src/ include root.
#
# duomatch_floor_include_dir(<name> <folders...>) makes ${CMAKE_BINARY_DIR}/floors/<name>
# with one link per folder and sets DUOMATCH_FLOOR_DIR_<name> to it.

set(DUOMATCH_FLOORS_DIR ${CMAKE_BINARY_DIR}/floors)

function(duomatch_floor_include_dir name)
  set(dir ${DUOMATCH_FLOORS_DIR}/${name})
  file(MAKE_DIRECTORY ${dir})
  # Links of an earlier configuration go first (a folder the floor may no longer see);
  # removing a link never touches the folder it points to.
  file(GLOB stale LIST_DIRECTORIES true ${dir}/*)
  if(stale)
    file(REMOVE ${stale})
  endif()
  foreach(folder IN LISTS ARGN)
    if(folder STREQUAL "duomatch")
      set(target ${CMAKE_SOURCE_DIR}/include/duomatch)
    else()
      set(target ${CMAKE_SOURCE_DIR}/src/${folder})
    endif()
    file(CREATE_LINK ${target} ${dir}/${folder} SYMBOLIC)
  endforeach()
  set(DUOMATCH_FLOOR_DIR_${name} ${dir} PARENT_SCOPE)
endfunction()

# Lowest first: floor name, then the folders it holds. The public header (include/duomatch)
# sits with the host link, which implements it.
set(DUOMATCH_FLOORS engine i18n board items play match host ui scene module)
set(DUOMATCH_FLOOR_engine engine)
set(DUOMATCH_FLOOR_i18n i18n)
set(DUOMATCH_FLOOR_board board)
set(DUOMATCH_FLOOR_items items)
set(DUOMATCH_FLOOR_play scoring clock input)
set(DUOMATCH_FLOOR_match match)
set(DUOMATCH_FLOOR_host host duomatch)
set(DUOMATCH_FLOOR_ui ui)
set(DUOMATCH_FLOOR_scene scene)
set(DUOMATCH_FLOOR_module module)
# Floors beside each other see only the engine below them (board and i18n).
set(DUOMATCH_FLOOR_BELOW_i18n engine)
set(DUOMATCH_FLOOR_BELOW_board engine)

set(seen "")
foreach(floor IN LISTS DUOMATCH_FLOORS)
  if(DEFINED DUOMATCH_FLOOR_BELOW_${floor})
    set(visible ${DUOMATCH_FLOOR_BELOW_${floor}})
  else()
    set(visible ${seen})
  endif()
  list(APPEND visible ${DUOMATCH_FLOOR_${floor}})
  list(REMOVE_DUPLICATES visible)
  duomatch_floor_include_dir(${floor} ${visible})
  list(APPEND seen ${DUOMATCH_FLOOR_${floor}})

  set(floor_sources "")
  foreach(folder IN LISTS DUOMATCH_FLOOR_${floor})
    if(NOT folder STREQUAL "duomatch")
      file(GLOB_RECURSE folder_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp)
      list(APPEND floor_sources ${folder_sources})
    endif()
  endforeach()
  add_library(duomatch_floor_${floor} OBJECT ${floor_sources})
  target_include_directories(duomatch_floor_${floor} PRIVATE ${DUOMATCH_FLOOR_DIR_${floor}})
  target_link_libraries(duomatch_floor_${floor} PRIVATE nlohmann_json::nlohmann_json Threads::Threads)
  target_compile_definitions(duomatch_floor_${floor} PRIVATE
                             DUOMATCH_ASSETS_DIR="${CMAKE_SOURCE_DIR}/assets")
  # The core is position-independent for the JVM binding; nothing replaces its functions
  # at load time, so calls inside it may bind and inline directly as in the executable.
  set_target_properties(duomatch_floor_${floor} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_compile_options(duomatch_floor_${floor} PRIVATE -fno-semantic-interposition)
endforeach()

# What users of the whole core (tools, tests, the binding, fuzz harnesses) include: every
# floor's folders and the public header.
duomatch_floor_include_dir(all ${seen})
# The SDL platform part reads the engine's scene and the text helpers only.
duomatch_floor_include_dir(render engine i18n render)
# The JVM binding: the public header and the engine's log and resources.
duomatch_floor_include_dir(jni engine duomatch jni)
# For users of the renderer's headers (the command line's display plugin interface, the
# renderer's tests): the render folder alone.
duomatch_floor_include_dir(render_api render)
# For the binding's test kit: the jni folder alone (the rest comes with the core).
duomatch_floor_include_dir(jni_api jni)
