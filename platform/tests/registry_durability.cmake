# Writers killed at random points, processes making a new store together, and a store cut
# under a running program.
calvoro_add_test(registry_durability_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RegistryDurabilityTest.cpp
  LIBS platform Qt6::Core
  LABELS durability)
target_compile_definitions(registry_durability_test PRIVATE REGISTRY_PROBE="$<TARGET_FILE:registry_probe>")
add_dependencies(registry_durability_test registry_probe)
