# Fill rate of the software rasterizer beside memset of the same bytes.
skyren_benchmark(render_bench ${CMAKE_CURRENT_LIST_DIR}/render_bench.cpp DEPS render)
