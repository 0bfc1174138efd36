# The seam check's own test, run by CTest as a script:
#   cmake -DWORK_DIR=<scratch folder> -P check_seams_selftest.cmake
#
# Builds a tiny tree in WORK_DIR whose library declares a sink that only its tests install,
# and runs check_seams.cmake over it: it must fail naming the sink; with the reason at the
# declaration, or with the program installing the sink, it must pass.

cmake_minimum_required(VERSION 3.25)

if(NOT WORK_DIR)
  message(FATAL_ERROR "usage: cmake -DWORK_DIR=<scratch folder> -P check_seams_selftest.cmake")
endif()

set(tree ${WORK_DIR}/seam_tree)
file(REMOVE_RECURSE ${tree})
file(WRITE ${tree}/lib/tests/sink_test.cpp "void T() { SetAlarmSink(nullptr); }\n")
file(WRITE ${tree}/lib/sink.cpp "void SetAlarmSink(Sink s) { g_sink = s; }\n")
file(WRITE ${tree}/tools/tool.cpp "int main() { SetAlarmSink(Print); }\n")

function(run_check expect_ok what)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -P ${CMAKE_CURRENT_LIST_DIR}/check_seams.cmake
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expect_ok AND NOT rc EQUAL 0)
    message(FATAL_ERROR "${what}: the check failed:\n${out}${err}")
  endif()
  if(NOT expect_ok AND (rc EQUAL 0 OR NOT err MATCHES "SetAlarmSink"))
    message(FATAL_ERROR "${what}: the check did not fail naming SetAlarmSink:\n${out}${err}")
  endif()
endfunction()

# Only tests (and a tool) install it, and nothing says why.
file(WRITE ${tree}/lib/sink.h "// Where alarms go.\nusing Sink = void (*)();\nvoid SetAlarmSink(Sink s);\n")
run_check(FALSE "a sink only tests install")

# A reason in another paragraph does not count.
file(WRITE ${tree}/lib/sink.h
     "// The program installs none: alarms are for tests.\n\n// Where alarms go.\nvoid SetAlarmSink(Sink s);\n")
run_check(FALSE "a reason away from the declaration")

# The reason at the declaration.
file(WRITE ${tree}/lib/sink.h
     "// Where alarms go. The program installs none: alarms are for tests.\nusing Sink = void (*)();\nvoid SetAlarmSink(Sink s);\n")
run_check(TRUE "a sink that says why the program installs none")

# The program installs it (a comment naming it is no call).
file(WRITE ${tree}/lib/sink.h "// Where alarms go.\nvoid SetAlarmSink(Sink s);\n")
file(WRITE ${tree}/app/main.cpp "// SetAlarmSink(Beep) is called below.\nint main() {\n  SetAlarmSink(Beep);\n}\n")
run_check(TRUE "a sink the program installs")
file(WRITE ${tree}/app/main.cpp "// SetAlarmSink(Beep) would be called here.\nint main() {}\n")
run_check(FALSE "a sink only a comment of the program names")

file(REMOVE_RECURSE ${tree})
message(STATUS "seam check self-test: passed")
