# The layer check's own test: a small tree of two layers (platform below
# sheet) and a widget-free library, with one planted fault per case; the check
# must pass the clean tree and fail each fault, naming the file.
#   cmake -DWORK_DIR=<empty folder> -P cmake/CheckLayersTest.cmake
cmake_minimum_required(VERSION 3.25)

set(check "${CMAKE_CURRENT_LIST_DIR}/CheckLayers.cmake")
file(REMOVE_RECURSE "${WORK_DIR}")

# Writes the tree with `line` as the one include of platform/clock.cpp and
# runs the check over it; `expect` is PASS or a text the failure must hold.
function(check_case title line expect)
  set(src "${WORK_DIR}/src")
  file(REMOVE_RECURSE "${src}")
  file(WRITE "${src}/platform/clock.h" "#pragma once\n")
  file(WRITE "${src}/platform/clock.cpp" "#include \"platform/clock.h\"\n${line}\n")
  file(WRITE "${src}/sheet/save.h" "#pragma once\n#include \"platform/clock.h\"\n")
  file(WRITE "${src}/sheet/save.cpp" "#include <sheet/save.h>\n#include <QString>\n")
  file(WRITE "${src}/tests/support/workfolder.h" "#pragma once\n")
  file(WRITE "${WORK_DIR}/facts.cmake"
    "set(LUM_lumaren_platform_FOLDER \"platform\")\n"
    "set(LUM_lumaren_platform_SOURCES \"platform/clock.h;platform/clock.cpp\")\n"
    "set(LUM_lumaren_platform_LINKS \"Qt6::Core\")\n"
    "set(LUM_lumaren_sheet_FOLDER \"sheet\")\n"
    "set(LUM_lumaren_sheet_SOURCES \"sheet/save.h;sheet/save.cpp\")\n"
    "set(LUM_lumaren_sheet_LINKS \"lumaren_platform;Qt6::Widgets\")\n"
    "set(LUM_TARGETS \"lumaren_platform;lumaren_sheet\")\n"
    "set(LUM_WIDGET_HEADERS \"QWidget;QLabel\")\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${src} -DFACTS=${WORK_DIR}/facts.cmake -P ${check}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(expect STREQUAL "PASS")
    if(NOT rc EQUAL 0)
      message(SEND_ERROR "${title}: the check failed a clean tree:\n${out}")
    endif()
  elseif(rc EQUAL 0)
    message(SEND_ERROR "${title}: the check passed `${line}`:\n${out}")
  else()
    string(FIND "${out}" "${expect}" at)
    if(at LESS 0)
      message(SEND_ERROR "${title}: the check failed without saying \"${expect}\":\n${out}")
    endif()
  endif()
endfunction()

check_case("clean" "#include <QString>" PASS)
check_case("system header with a slash" "#include <sys/types.h>" PASS)
check_case("upward, quoted" "#include \"sheet/save.h\"" "platform/clock.cpp (layer platform): #include sheet/save.h is from layer sheet")
check_case("upward, angle brackets" "#include <sheet/save.h>" "platform/clock.cpp (layer platform): #include sheet/save.h is from layer sheet")
check_case("upward, spaced" "  #  include   <sheet/save.h>" "#include sheet/save.h is from layer sheet")
check_case("test code, angle brackets" "#include <tests/support/workfolder.h>" "library code includes test or benchmark code")
check_case("widget header" "#include <QWidget>" "#include <QWidget> is a widget header")

file(REMOVE_RECURSE "${WORK_DIR}")
