# The in-flight stream: dispatch of a realistic mix of received lines (kind records and the
# other aircraft's state records) beside a checksum pass over the same bytes.
skyren_benchmark(stream_bench ${CMAKE_CURRENT_LIST_DIR}/stream_bench.cpp DEPS net)
