add_executable(registry_probe ${CMAKE_CURRENT_LIST_DIR}/RegistryProbe.cpp)
target_link_libraries(registry_probe PRIVATE platform)

calvoro_add_test(registry_store_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RegistryStoreTest.cpp
  LIBS platform Qt6::Core
  LABELS base)
target_compile_definitions(registry_store_test PRIVATE REGISTRY_PROBE="$<TARGET_FILE:registry_probe>")
add_dependencies(registry_store_test registry_probe)
