# The online flight: the stream between two players through the host beside a modem's
# budget, and the host's relay time per line beside a chat line's.
skyren_benchmark(online_flight_bench ${CMAKE_CURRENT_LIST_DIR}/online_flight_bench.cpp DEPS flight testsupport skyren_host_logic)
