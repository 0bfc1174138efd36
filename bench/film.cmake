# Films: a one-hour film of a busy flight written by the recorder and read back, beside
# memcpy of the same bytes.
skyren_benchmark(film_bench ${CMAKE_CURRENT_LIST_DIR}/film_bench.cpp DEPS films testsupport)
