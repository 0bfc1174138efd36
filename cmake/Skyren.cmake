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

function(skyren_library name)
  cmake_parse_arguments(A "SHARED" "" "DEPS;SOURCES" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  list(APPEND srcs ${A_SOURCES})
  if(NOT srcs)
    # A folder without sources yet: an interface library keeps its dependents linking.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    if(A_DEPS)
      target_link_libraries(${name} INTERFACE ${A_DEPS})
    endif()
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
    gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "DISPLAY=" TIMEOUT 300)
  endif()
  file(GLOB x11srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/x11/*.cpp)
  if(x11srcs)
    add_executable(${name}_x11_tests ${x11srcs})
    target_include_directories(${name}_x11_tests PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name}_x11_tests PRIVATE ${A_DEPS} GTest::gtest_main GTest::gmock)
    target_compile_definitions(${name}_x11_tests PRIVATE
      SKYREN_SOURCE_DIR="${PROJECT_SOURCE_DIR}" SKYREN_BINARY_DIR="${PROJECT_BINARY_DIR}")
    # Window tests share one X server: a window of one test could cover the capture of
    # another, so they run one at a time.
    gtest_discover_tests(${name}_x11_tests DISCOVERY_MODE PRE_TEST
      PROPERTIES LABELS x11 TIMEOUT 300 RESOURCE_LOCK x11_display)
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
