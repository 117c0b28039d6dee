calvoro_add_test(mailhelper_module
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/EmailHelperTest.cpp
  LIBS foundation platform Qt6::Core
  LABELS mailhelper-1 mailhelper-2)
if(TARGET mailhelper_module)
  target_compile_definitions(mailhelper_module PRIVATE CORVANE_MODULE="$<TARGET_FILE:Postrel>")
  add_dependencies(mailhelper_module Postrel)
endif()
