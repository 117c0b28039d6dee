calvoro_add_test(netrove_module
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/NetroveTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/../IpHelper.cpp
  LIBS foundation platform Qt6::Core
  LABELS dns)
if(TARGET netrove_module)
  target_compile_definitions(netrove_module PRIVATE NETROVE_MODULE="$<TARGET_FILE:Netrove>")
  add_dependencies(netrove_module Netrove)
endif()
