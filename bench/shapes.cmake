# Shapes: loading the generated shape set beside reading its bytes, and drawing 81 aircraft
# in one 640 x 480 frame beside clearing the frame.
skyren_benchmark(shapes_bench ${CMAKE_CURRENT_LIST_DIR}/shapes_bench.cpp DEPS render)
if(TARGET shapes_bench)
  target_compile_definitions(shapes_bench PRIVATE SKYREN_SHAPES_DIR="${PROJECT_BINARY_DIR}/data/shapes")
  add_dependencies(shapes_bench shape_set)
endif()
