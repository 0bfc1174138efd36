# The front end: start-up to the Main Airfield and one room repaint, on the sample art set.
skyren_benchmark(frontend_bench frontend_bench.cpp DEPS frontend testsupport)
if(TARGET frontend_bench)
  add_dependencies(frontend_bench SKYREN3D)
  target_compile_definitions(frontend_bench PRIVATE SKYREN3D_DIR="$<TARGET_FILE_DIR:SKYREN3D>")
endif()
