# The scene: one software frame of a busy scene at 1024 x 768 (the airfield theater to the
# horizon, 80 aircraft within sight, 40 effects) beside memset of the frame.
skyren_benchmark(scene_bench ${CMAKE_CURRENT_LIST_DIR}/scene_bench.cpp DEPS render testsupport)
if(TARGET scene_bench)
  target_compile_definitions(scene_bench PRIVATE SKYREN_SHAPES_DIR="${PROJECT_BINARY_DIR}/data/shapes"
                             SKYREN_EFFECTS_DIR="${PROJECT_BINARY_DIR}/data/effects")
  add_dependencies(scene_bench shape_set effect_set)
endif()
