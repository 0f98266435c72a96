# The program's folders as layers (docs/architecture.md): a file may include its own
# folder and the folders below it, never one above or beside it. Run as
#   cmake -DROOT=<source tree> -P check_layers.cmake
# Fails naming each include that breaks the order.
cmake_minimum_required(VERSION 3.25)

# Lowest first. A folder not named here may not be included from any of them, except the
# driver library's public header, which the core's binding declares its slots from.
set(layers platform app/ui app/core app/capture app/static_analysis app/instruments app/dynamic_analysis app/shell)
set(allowed_everywhere driver/api/Quorvin2.h)

if(NOT ROOT)
  message(FATAL_ERROR "pass -DROOT=<source tree>")
endif()

# The layer an included path lies in, or the path's first folder when it lies in none.
function(layer_of path out)
  foreach(layer IN LISTS layers)
    string(LENGTH "${layer}/" n)
    string(SUBSTRING "${path}" 0 ${n} head)
    if(head STREQUAL "${layer}/")
      set(${out} "${layer}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  string(REGEX REPLACE "/.*" "" first "${path}")
  set(${out} "${first}" PARENT_SCOPE)
endfunction()

set(faults "")
set(rank 0)
foreach(layer IN LISTS layers)
  list(SUBLIST layers 0 ${rank} below)
  file(GLOB_RECURSE files "${ROOT}/${layer}/*.h" "${ROOT}/${layer}/*.cpp" "${ROOT}/${layer}/*.c")
  foreach(file IN LISTS files)
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*" "\\1" included "${line}")
      # An include without a folder names a neighbour of the file.
      if(NOT included MATCHES "/" OR included IN_LIST allowed_everywhere)
        continue()
      endif()
      layer_of("${included}" target)
      if(target STREQUAL layer OR target IN_LIST below)
        continue()
      endif()
      file(RELATIVE_PATH shown "${ROOT}" "${file}")
      list(APPEND faults "${shown} (${layer}) includes ${included} (${target})")
    endforeach()
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()

list(JOIN layers " < " order)
if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "includes against the layer order ${order}:\n  ${text}")
endif()
message(STATUS "layers hold: ${order}")
