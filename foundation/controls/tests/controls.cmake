# The shared controls, clicked through offscreen galleries that leave screenshots in
# screenshots/ of this build folder.
find_package(Qt6 REQUIRED COMPONENTS Test)
foreach(program IN ITEMS buttons captions list_ctrl small_controls)
  calvoro_add_test(controls_${program}_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ControlsGallery.cpp ${CMAKE_CURRENT_LIST_DIR}/${program}_test.cpp
    LIBS controls calvoro_dialogtests Qt6::Test
    LABELS controls)
endforeach()
