qt_add_resources(SYSTEM_FUNCTIONS_RESOURCES ${CMAKE_CURRENT_LIST_DIR}/data/resources.qrc)
calvoro_add_test(foundation_system_functions
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SystemFunctionsTest.cpp ${SYSTEM_FUNCTIONS_RESOURCES}
  LIBS foundation Qt6::Widgets
  LABELS foundation-text)
target_compile_definitions(foundation_system_functions PRIVATE
  RESOURCE_DIR="${CMAKE_CURRENT_LIST_DIR}/data/resources")
