# Computer pilots: the per-tick update of 80 computer pilots in combat with the flight step
# of their aircraft, beside the flight step alone in the same run.
skyren_benchmark(ai_bench ${CMAKE_CURRENT_LIST_DIR}/ai_bench.cpp DEPS pilots testsupport)
