# The shared controls, clicked through offscreen galleries that leave screenshots in
# screenshots/ of this build folder.
find_package(Qt6 REQUIRED COMPONENTS Test)
foreach(program IN ITEMS Buttons Captions ListCtrl SmallControls)
  string(REGEX REPLACE "([a-z])([A-Z])" "\\1_\\2" name "${program}")
  string(TOLOWER "${name}" name)
  calvoro_add_test(controls_${name}_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ControlsGallery.cpp ${CMAKE_CURRENT_LIST_DIR}/${program}Test.cpp
    LIBS controls calvoro_dialogtests Qt6::Test
    LABELS controls)
endforeach()
