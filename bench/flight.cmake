# The flight model: one simulation step of 81 aircraft in flight.
skyren_benchmark(flight_bench ${CMAKE_CURRENT_LIST_DIR}/flight_bench.cpp DEPS sim_model testsupport)
