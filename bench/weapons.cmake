# The weapons: one tick of 81 aircraft firing every gun, their bullet rings full, with the
# hit tests against 81 targets, beside an exhaustive reference of the same hit tests.
skyren_benchmark(weapons_bench ${CMAKE_CURRENT_LIST_DIR}/weapons_bench.cpp DEPS sim_weapons testsupport)
