# The briefing map: one map render of the sample theater at the pane's size beside a full
# software frame of the same size.
skyren_benchmark(briefing_map_bench briefing_map_bench.cpp DEPS mappane testsupport)
if(TARGET briefing_map_bench)
  add_dependencies(briefing_map_bench sample_world)
  target_compile_definitions(briefing_map_bench PRIVATE SKYREN_WORLD_DIR="${SKYREN_PROGRAM_DIR}")
endif()
