calvoro_add_test(layer_includes_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LayerIncludesTest.cpp
  LABELS engine-fixes)
if(TARGET layer_includes_test)
  target_compile_definitions(layer_includes_test PRIVATE CALVORO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()
