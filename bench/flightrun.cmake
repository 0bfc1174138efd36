# The timedemo: a two-sided flight of 81 aircraft run headless through the flight run.
skyren_benchmark(timedemo_bench ${CMAKE_CURRENT_LIST_DIR}/timedemo_bench.cpp DEPS flight testsupport)
