calvoro_add_test(com_types_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ComTypesTest.cpp
  LIBS platform Qt6::Core
  LABELS com)
