# The seam check, run by CTest as a script:
#   cmake -DSOURCE_DIR=<tree> -P check_seams.cmake
#
# A seam is a setter through which a lower layer reaches code above it: a function named
# Set...Lookup, Hooks, Sink, Effects, Services, Seams, Provider, Loader, Listener, Handler
# or Backend. Tests fill seams with fakes; the program must install the real one, or the
# game runs on the do-nothing default while its tests pass.
#
# Lists every seam that only tests call (files under a tests/ folder or testsupport/; no
# call in the product's own .cpp files, which leave out tests/, testsupport/, tools/ and
# bench/), and fails on each one whose declaration does not say why the program needs
# none: a comment line holding "The program installs none" in the same paragraph as the
# declaration (no blank line between them).

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<tree> -P check_seams.cmake")
endif()

set(suffixes "Lookup|Hooks|Sink|Effects|Services|Seams|Provider|Loader|Listener|Handler|Backend")
set(seam_re "Set[A-Z][A-Za-z]*(${suffixes})")

file(GLOB_RECURSE all_files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.cpp ${SOURCE_DIR}/*.h)
set(files "")
foreach(f IN LISTS all_files)
  # Build trees and hidden folders are no part of the source.
  if(f MATCHES "^build" OR f MATCHES "(^|/)\\." OR f MATCHES "/build/")
    continue()
  endif()
  list(APPEND files ${f})
endforeach()

# Every seam name the sources mention.
set(seams "")
foreach(f IN LISTS files)
  file(READ ${SOURCE_DIR}/${f} text)
  string(REGEX MATCHALL "${seam_re}" found "${text}")
  list(APPEND seams ${found})
endforeach()
list(REMOVE_DUPLICATES seams)
list(SORT seams)

# Whether a line (of a .cpp file) calls the seam: not a comment, not its definition.
function(line_calls line seam out)
  set(${out} FALSE PARENT_SCOPE)
  string(STRIP "${line}" s)
  if(s MATCHES "^//" OR s MATCHES "^\\*")
    return()
  endif()
  if(line MATCHES "(void|bool|int|auto)[ \t]+([A-Za-z_]+::)?${seam}[ \t]*\\(")
    return()
  endif()
  if(line MATCHES "(^|[^A-Za-z0-9_])${seam}[ \t]*\\(")
    set(${out} TRUE PARENT_SCOPE)
  endif()
endfunction()

set(test_only "")
set(unexplained "")
foreach(seam IN LISTS seams)
  set(in_product FALSE)
  set(in_tests FALSE)
  set(explained FALSE)
  foreach(f IN LISTS files)
    file(READ ${SOURCE_DIR}/${f} text)
    if(NOT text MATCHES "${seam}")
      continue()
    endif()
    if(f MATCHES "\\.h$")
      # The reason, in the paragraph of the declaration.
      if(text MATCHES "//[^\n]*The program installs none[^\n]*\n([^\n]+\n)*[^\n]*[^A-Za-z0-9_]${seam}[ \t]*\\(")
        set(explained TRUE)
      endif()
    endif()
    set(is_test FALSE)
    if(f MATCHES "(^|/)tests/" OR f MATCHES "^testsupport/")
      set(is_test TRUE)
    endif()
    if(f MATCHES "^(tools|bench)/")
      continue()
    endif()
    if(is_test)
      if(text MATCHES "(^|[^A-Za-z0-9_])${seam}[ \t]*\\(")
        set(in_tests TRUE)
      endif()
      continue()
    endif()
    if(in_product OR NOT f MATCHES "\\.cpp$")
      continue()
    endif()
    # Line by line (semicolons and brackets kept out of the list).
    string(REPLACE ";" "," text "${text}")
    string(REPLACE "[" "(" text "${text}")
    string(REPLACE "]" ")" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    foreach(line IN LISTS lines)
      if(NOT line MATCHES "${seam}")
        continue()
      endif()
      line_calls("${line}" ${seam} calls)
      if(calls)
        set(in_product TRUE)
        break()
      endif()
    endforeach()
  endforeach()
  if(in_tests AND NOT in_product)
    list(APPEND test_only ${seam})
    if(NOT explained)
      list(APPEND unexplained ${seam})
    endif()
  endif()
endforeach()

list(LENGTH seams n_seams)
if(test_only)
  string(REPLACE ";" " " shown "${test_only}")
  message(STATUS "seams only tests install: ${shown}")
endif()
if(unexplained)
  string(REPLACE ";" "\n  " shown "${unexplained}")
  message(FATAL_ERROR "seams that only tests install, without a comment at their declaration "
                      "saying why the program installs none (\"The program installs none: ...\"):\n  ${shown}")
endif()
message(STATUS "seams: ${n_seams} found, each installed by the program or saying why not")
