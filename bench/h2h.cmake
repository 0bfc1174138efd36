# Head to head: the bytes each side sends in a two-aircraft dogfight beside a modem's budget.
skyren_benchmark(h2h_bench ${CMAKE_CURRENT_LIST_DIR}/h2h_bench.cpp DEPS flight testsupport)
