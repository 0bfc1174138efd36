# The scene through both renderers in the same run: the busy scene's frame in software (8-bit
# surface) and in hardware (the vertex batch on the OpenGL device, Mesa under xvfb-run),
# beside memset of the frame. Without a display only the software frame is measured.
skyren_benchmark(scene_hw_bench ${CMAKE_CURRENT_LIST_DIR}/scene_hw_bench.cpp DEPS render testsupport platform_ui platform_gfx)
if(TARGET scene_hw_bench)
  target_compile_definitions(scene_hw_bench PRIVATE SKYREN_SHAPES_DIR="${PROJECT_BINARY_DIR}/data/shapes"
                             SKYREN_EFFECTS_DIR="${PROJECT_BINARY_DIR}/data/effects")
  add_dependencies(scene_hw_bench shape_set effect_set)
endif()
