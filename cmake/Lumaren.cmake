# The layers, bottom to top: a folder (or a library named lumaren_<layer>)
# uses only the layers before it. The layer check (cmake/CheckLayers.cmake,
# test layer_check) reads this list; a new subsystem folder is one more name.
set(LUMAREN_LAYERS
  platform      # lumaren_platform: the platform core, no widgets
  platform_ui   # lumaren_platform_ui: drawn dialogs, geometry, form builder
  data
  codes
  print
  shell
  refdata
  sheet
  documents
  search
  fundreport
  statistics
  sickpay
  network
  exchange
  app
)
# Libraries that must link no widget library and include no widget header.
set(LUMAREN_WIDGET_FREE lumaren_platform lumaren_data lumaren_codes lumaren_refdata_core lumaren_sheet_core lumaren_hu)
set(LUMAREN_WIDGET_LIBRARIES Qt6::Widgets Qt6::PrintSupport Qt6::OpenGLWidgets)

# The check script reads only the lists above.
if(CMAKE_SCRIPT_MODE_FILE)
  return()
endif()

# Project functions: every library and every test is declared through these,
# so that warnings, include rules and the test environment stay the same everywhere.

function(lumaren_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS;RESOURCES" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "lumaren_library(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  add_library(${name} STATIC ${ARG_SOURCES} ${ARG_RESOURCES})
  # Headers are included as "folder/header.h" from the project root.
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  target_compile_options(${name} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  target_compile_definitions(${name} PUBLIC QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)
endfunction()

# A Qt Test program run by CTest on the offscreen platform. A program with a
# skipped case (and no failure) counts as skipped, not passed (cmake/RunQtTest.sh).
# TIMEOUT (seconds) ends a program that hangs: it lies far above what the
# program takes on a machine whose cores are all busy with other work (the
# suite runs with as many tests at once as there are cores), so that only a
# hang reaches it. A program of many child runs or large files gives a larger one.
function(lumaren_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPS" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "lumaren_test(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 900)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  # lumaren_testmounts: the program's own mount namespace and its reaper.
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} lumaren_testsupport lumaren_testmounts Qt6::Test)
  target_compile_options(${name} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  add_test(NAME ${name} COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/RunQtTest.sh $<TARGET_FILE:${name}>)
  # Qt Test ends a test function after 300 s by itself: never before CTest's
  # limit, so that the limit a program is given is the one that holds.
  math(EXPR functionTimeoutMs "${ARG_TIMEOUT} * 1000")
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LUMAREN_SOURCE_DIR=${PROJECT_SOURCE_DIR};LC_ALL=C.UTF-8;QTEST_FUNCTION_TIMEOUT=${functionTimeoutMs}"
    SKIP_RETURN_CODE 77
    TIMEOUT ${ARG_TIMEOUT})
endfunction()

# Writes what the layer check needs to know about the build: every target of
# every layer folder with its sources and link libraries, and the names of the
# widget headers. Called once every folder has been read.
function(_lumaren_write_layer_facts)
  set(out "# Written by cmake/Lumaren.cmake for the layer check.\n")
  set(targets "")
  foreach(layer IN LISTS LUMAREN_LAYERS)
    if(NOT EXISTS "${PROJECT_SOURCE_DIR}/${layer}/CMakeLists.txt")
      continue()
    endif()
    get_property(dirTargets DIRECTORY "${PROJECT_SOURCE_DIR}/${layer}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t IN LISTS dirTargets)
      get_target_property(type ${t} TYPE)
      if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$")
        continue()
      endif()
      list(APPEND targets ${t})
      get_target_property(sources ${t} SOURCES)
      set(files "")
      foreach(f IN LISTS sources)
        if(f MATCHES "\\.(h|cpp)$" AND NOT f MATCHES "^\\$<")
          cmake_path(ABSOLUTE_PATH f BASE_DIRECTORY "${PROJECT_SOURCE_DIR}/${layer}" NORMALIZE OUTPUT_VARIABLE abs)
          cmake_path(RELATIVE_PATH abs BASE_DIRECTORY "${PROJECT_SOURCE_DIR}")
          list(APPEND files "${abs}")
        endif()
      endforeach()
      get_target_property(links ${t} LINK_LIBRARIES)
      if(NOT links)
        set(links "")
      endif()
      string(REGEX REPLACE "\\$<LINK_ONLY:([^>]*)>" "\\1" links "${links}")
      string(APPEND out "set(LUM_${t}_FOLDER \"${layer}\")\n"
                        "set(LUM_${t}_SOURCES \"${files}\")\n"
                        "set(LUM_${t}_LINKS \"${links}\")\n")
    endforeach()
  endforeach()
  # Widget headers: every header of the widget libraries' own include folders.
  set(headers "")
  foreach(lib IN LISTS LUMAREN_WIDGET_LIBRARIES)
    if(NOT TARGET ${lib})
      continue()
    endif()
    string(REPLACE "Qt6::" "Qt" module "${lib}")
    get_target_property(dirs ${lib} INTERFACE_INCLUDE_DIRECTORIES)
    foreach(dir IN LISTS dirs)
      if(dir MATCHES "/${module}$" AND IS_DIRECTORY "${dir}")
        file(GLOB names RELATIVE "${dir}" "${dir}/*")
        list(APPEND headers ${names})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES headers)
  string(APPEND out "set(LUM_TARGETS \"${targets}\")\n"
                    "set(LUM_WIDGET_HEADERS \"${headers}\")\n")
  file(WRITE "${PROJECT_BINARY_DIR}/layer-facts.cmake" "${out}")
endfunction()

cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL _lumaren_write_layer_facts)

# No include and no link goes up the layers (see LUMAREN_LAYERS above).
add_test(NAME layer_check
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DFACTS=${PROJECT_BINARY_DIR}/layer-facts.cmake
          -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake)
# The layer check catches every form of an upward include (cmake/CheckLayersTest.cmake).
add_test(NAME layer_check_faults
  COMMAND ${CMAKE_COMMAND} -DWORK_DIR=${PROJECT_BINARY_DIR}/layer-check-faults
          -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayersTest.cmake)
