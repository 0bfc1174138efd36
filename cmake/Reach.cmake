# The reach check's links: each program is linked once more with section garbage collection,
# and the linker's list of its inputs and of the sections it drops is kept in
# <build>/reach/<program>.gc.txt,
# which the `unreached` test reads (cmake/check_unreached.sh).
#
# skyren_reach_link(<program> [OBJECTS <targets...>] [ROOTS <globs...>])
#   Links <program>_reach from the program's own objects, with every product static library
#   it depends on loaded whole, so that a function of a member nothing pulls in is dropped
#   and named too. OBJECTS adds the objects of other targets (a shared library the program
#   loads), ROOTS keeps the functions matching each glob as if called: a shared library's
#   exports are reached by whoever loads the library.

# The product static libraries a program links, directly or not.
function(skyren_reach_product_libraries program out)
  skyren_linked_targets(${program} linked)
  set(found "")
  foreach(t IN LISTS linked)
    get_target_property(type ${t} TYPE)
    get_target_property(imported ${t} IMPORTED)
    get_target_property(folder ${t} SKYREN_FOLDER)
    if(type STREQUAL "STATIC_LIBRARY" AND NOT imported AND folder
        AND NOT folder MATCHES "^(testsupport|tools|bench)(/|$)")
      list(APPEND found ${t})
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(skyren_reach_link program)
  cmake_parse_arguments(A "" "" "OBJECTS;ROOTS" ${ARGN})
  if(NOT TARGET ${program})
    return()
  endif()
  set(objects $<TARGET_OBJECTS:${program}>)
  foreach(t IN LISTS A_OBJECTS)
    list(APPEND objects $<TARGET_OBJECTS:${t}>)
  endforeach()
  set(reach ${program}_reach)
  add_executable(${reach} ${objects})
  set_target_properties(${reach} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/reach)
  get_target_property(libs ${program} LINK_LIBRARIES)
  target_link_libraries(${reach} PRIVATE ${libs})
  skyren_reach_product_libraries(${program} whole)
  set(options LINKER:--gc-sections LINKER:--print-gc-sections LINKER:--trace LINKER:--whole-archive)
  foreach(lib IN LISTS whole)
    list(APPEND options $<TARGET_FILE:${lib}>)
  endforeach()
  list(APPEND options LINKER:--no-whole-archive)
  foreach(glob IN LISTS A_ROOTS)
    list(APPEND options "LINKER:--export-dynamic-symbol=${glob}")
  endforeach()
  target_link_options(${reach} PRIVATE ${options})
  set(out ${PROJECT_BINARY_DIR}/reach/${program}.gc.txt)
  set_target_properties(${reach} PROPERTIES
    CXX_LINKER_LAUNCHER "sh;${PROJECT_SOURCE_DIR}/cmake/capture_link.sh;${out}")
  set_property(GLOBAL APPEND PROPERTY SKYREN_REACH_REPORTS ${out})
endfunction()
