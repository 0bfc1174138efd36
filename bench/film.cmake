# Films: a one-hour film of a busy flight written by the recorder and read back, beside
# memcpy of the same bytes.
skyren_benchmark(film_bench ${CMAKE_CURRENT_LIST_DIR}/film_bench.cpp DEPS films testsupport)
# Film playback: a 10-minute film played headless and unthrottled, beside reading it.
skyren_benchmark(film_play_bench ${CMAKE_CURRENT_LIST_DIR}/film_play_bench.cpp DEPS films)
