calvoro_add_test(module_repair_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ModuleRepairTest.cpp
  LIBS moduleclients foundation platform Qt6::Core
  LABELS com)
target_compile_definitions(module_repair_test PRIVATE TESSELIN_MODULE="$<TARGET_FILE:Tesselin>"
  NOT_A_MODULE="$<TARGET_FILE:platform>" LANGUAGES_DIR="${PROJECT_SOURCE_DIR}/languages")
add_dependencies(module_repair_test Tesselin)

calvoro_add_test(admin_client_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/AdminClientTest.cpp
  LIBS moduleclients foundation platform Qt6::Core
  LABELS com)
