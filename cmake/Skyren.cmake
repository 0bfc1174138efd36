# Helpers shared by every folder's CMakeLists.txt.
#
# skyren_library(<name> [SHARED] [DEPS <targets...>])
#   A library from every *.cpp directly in the current folder. Headers are included from
#   the source root: #include "core/fixed_math.h".
#
# skyren_tests(<name> [DEPS <targets...>])
#   <name>_tests from tests/*.cpp, registered test by test with CTest. Tests run without a
#   display (DISPLAY is cleared for them). Files in tests/x11/*.cpp form <name>_x11_tests,
#   labelled x11, which the test command runs under xvfb-run.
#
# skyren_benchmark(<name> <source> [DEPS <targets...>])
#   A Google Benchmark program; CTest runs it once with a minimal time, as a smoke test.
#
# Libraries and test programs are built with precompiled headers (the standard library, and
# GoogleTest for the tests), and in unity batches unless SKYREN_UNITY is OFF. A file that
# cannot share a batch with its neighbours sets SKIP_UNITY_BUILD_INCLUSION in its folder.
# skyren_library records each library's folder, read by the layering check.

option(SKYREN_UNITY "Build libraries and tests in unity batches with precompiled headers" ON)

set(SKYREN_PCH_STD <algorithm> <array> <cstdint> <cstdio> <cstdlib> <cstring> <functional>
  <map> <memory> <string> <string_view> <vector>)

function(skyren_speed_up target)
  target_precompile_headers(${target} PRIVATE ${ARGN})
  skyren_unity(${target})
endfunction()

function(skyren_unity target)
  if(SKYREN_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # In a batch every source is an included file to the compiler, so a class of a source's
    # anonymous namespace used as a base (a test fixture) reads as a header's mistake. The
    # warning stays on for the builds without batches.
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
  endif()
endfunction()

# Libraries and test programs with the same compiler options share one precompiled header
# each, made once by a holder target: sixty copies of it took half of a build's disk and a
# good part of its time. A target that brings options of its own (a toolkit's definitions)
# makes its own.
function(skyren_shared_pch holder kind)
  if(NOT TARGET ${holder})
    add_library(${holder} OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch_holder.cpp)
    if(kind STREQUAL "TESTS")
      target_link_libraries(${holder} PRIVATE GTest::gtest GTest::gmock)
      # The test programs are position-independent executables.
      set_target_properties(${holder} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
      target_compile_options(${holder} PRIVATE -fPIE)
      target_precompile_headers(${holder} PRIVATE ${SKYREN_PCH_STD} <gtest/gtest.h> <gmock/gmock.h>)
    else()
      target_precompile_headers(${holder} PRIVATE ${SKYREN_PCH_STD})
      skyren_reach_sections(${holder})
    endif()
  endif()
endfunction()

function(skyren_speed_up_shared target kind)
  if(kind STREQUAL "TESTS")
    set(holder skyren_pch_tests)
  else()
    set(holder skyren_pch_library)
  endif()
  skyren_shared_pch(${holder} ${kind})
  target_precompile_headers(${target} REUSE_FROM ${holder})
  skyren_unity(${target})
endfunction()

function(skyren_library name)
  cmake_parse_arguments(A "SHARED;OWN_PCH" "" "DEPS;SOURCES" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  list(APPEND srcs ${A_SOURCES})
  if(NOT srcs)
    # A folder without sources yet: an interface library keeps its dependents linking.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    if(A_DEPS)
      target_link_libraries(${name} INTERFACE ${A_DEPS})
    endif()
    skyren_register_folder(${name})
    return()
  endif()
  if(A_SHARED)
    add_library(${name} SHARED ${srcs})
  else()
    add_library(${name} STATIC ${srcs})
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  if(A_DEPS)
    target_link_libraries(${name} PUBLIC ${A_DEPS})
  endif()
  skyren_reach_sections(${name})
  if(A_OWN_PCH OR A_SHARED)
    skyren_speed_up(${name} ${SKYREN_PCH_STD})
  else()
    skyren_speed_up_shared(${name} LIBRARY)
  endif()
  skyren_register_folder(${name})
endfunction()

# A function a section of its own: the reach check's link (cmake/Reach.cmake) drops each one
# no program calls and names it.
function(skyren_reach_sections target)
  target_compile_options(${target} PRIVATE -ffunction-sections)
endfunction()

# The layering check reads which folder each library of the tree comes from.
function(skyren_register_folder name)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set_property(TARGET ${name} PROPERTY SKYREN_FOLDER ${folder})
  set_property(GLOBAL APPEND PROPERTY SKYREN_LIBRARIES ${name})
endfunction()

function(skyren_tests name)
  if(NOT SKYREN_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(srcs)
    add_executable(${name}_tests ${srcs})
    target_include_directories(${name}_tests PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name}_tests PRIVATE ${A_DEPS} GTest::gtest_main GTest::gmock)
    target_compile_definitions(${name}_tests PRIVATE
      SKYREN_SOURCE_DIR="${PROJECT_SOURCE_DIR}" SKYREN_BINARY_DIR="${PROJECT_BINARY_DIR}")
    skyren_speed_up_shared(${name}_tests TESTS)
    # The time limit only ends a test that hangs: the heaviest tests (every type flown
    # through the reference book's drills) take minutes on a small, loaded machine.
    gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "DISPLAY=" TIMEOUT 900)
  endif()
  file(GLOB x11srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/x11/*.cpp)
  if(x11srcs)
    add_executable(${name}_x11_tests ${x11srcs})
    target_include_directories(${name}_x11_tests PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name}_x11_tests PRIVATE ${A_DEPS} platform_ui_testing GTest::gtest_main GTest::gmock)
    target_compile_definitions(${name}_x11_tests PRIVATE
      SKYREN_SOURCE_DIR="${PROJECT_SOURCE_DIR}" SKYREN_BINARY_DIR="${PROJECT_BINARY_DIR}")
    skyren_speed_up_shared(${name}_x11_tests TESTS)
    # Window tests share one X server: a window of one test could cover the capture of
    # another, so they run one at a time. Mesa's software OpenGL draws on the calling thread
    # (LP_NUM_THREADS=0): its worker threads, alive at exit, crash the leak checker's tracer.
    gtest_discover_tests(${name}_x11_tests DISCOVERY_MODE PRE_TEST
      PROPERTIES LABELS x11 TIMEOUT 900 RESOURCE_LOCK x11_display ENVIRONMENT LP_NUM_THREADS=0)
  endif()
endfunction()

function(skyren_benchmark name source)
  if(NOT SKYREN_BENCH)
    return()
  endif()
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  add_executable(${name} ${source})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark)
  if(SKYREN_TESTS)
    add_test(NAME ${name}.smoke COMMAND ${name} --benchmark_min_time=0.001)
    set_tests_properties(${name}.smoke PROPERTIES LABELS bench ENVIRONMENT "DISPLAY=" TIMEOUT 600)
  endif()
endfunction()

# The targets of the build a target links, directly or not, and the target itself.
function(skyren_linked_targets target out)
  set(seen "")
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo t)
    if(NOT TARGET ${t} OR t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(deps ${t} INTERFACE_LINK_LIBRARIES)
    else()
      get_target_property(deps ${t} LINK_LIBRARIES)
    endif()
    if(deps)
      list(APPEND todo ${deps})
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Writes <build>/layers.txt, a line per library: its folder, then the folders of every library
# of the tree it depends on, directly or not. The layering check compares the includes of
# each folder with it.
function(skyren_write_layers)
  get_property(libs GLOBAL PROPERTY SKYREN_LIBRARIES)
  set(out "")
  foreach(lib IN LISTS libs)
    get_target_property(folder ${lib} SKYREN_FOLDER)
    skyren_linked_targets(${lib} seen)
    set(below "")
    foreach(t IN LISTS seen)
      get_target_property(f ${t} SKYREN_FOLDER)
      if(f AND NOT f STREQUAL folder)
        list(APPEND below ${f})
      endif()
    endforeach()
    list(REMOVE_DUPLICATES below)
    list(JOIN below " " below)
    string(APPEND out "${folder}: ${below}\n")
  endforeach()
  file(WRITE ${PROJECT_BINARY_DIR}/layers.txt "${out}")
endfunction()

# Copies the assets folder next to a program, where FindAssetsDir looks first.
function(skyren_copy_assets target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/assets $<TARGET_FILE_DIR:${target}>/assets
    VERBATIM)
endfunction()

# Tests that fly or draw the sample world generated beside the program (tools/worldgen),
# with its fonts and the computer pilots' programs.
function(skyren_program_data_tests target)
  if(TARGET ${target})
    target_compile_definitions(${target} PRIVATE SKYREN_DRIVERS_DIR="${PROJECT_SOURCE_DIR}/data/drivers"
      SKYREN_WORLD_DIR="${SKYREN_PROGRAM_DIR}" SKYREN_FONTS_DIR="${SKYREN_PROGRAM_DIR}/SUPPORT")
  endif()
endfunction()
