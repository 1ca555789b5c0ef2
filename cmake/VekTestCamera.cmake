# The virtual camera of the tests' private PipeWire session (tests/support/TestCameraNode.cpp),
# a program of its own that links libpipewire directly. Tests and benchmarks share one target.
# `vek_use_test_camera(target)` makes `target` depend on it and tells it the program's path as
# VEK_TEST_CAMERA_BINARY.
function(vek_use_test_camera target)
  if(NOT TARGET vek-test-camera)
    pkg_check_modules(PIPEWIRE REQUIRED IMPORTED_TARGET libpipewire-0.3)
    add_executable(vek-test-camera ${PROJECT_SOURCE_DIR}/tests/support/TestCameraNode.cpp)
    target_link_libraries(vek-test-camera PRIVATE PkgConfig::PIPEWIRE)
  endif()
  add_dependencies(${target} vek-test-camera)
  target_compile_definitions(${target} PRIVATE VEK_TEST_CAMERA_BINARY="$<TARGET_FILE:vek-test-camera>")
endfunction()
