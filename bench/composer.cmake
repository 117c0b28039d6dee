# The composer opening with a large address book and history, and with a large HTML body.
add_executable(bench_composer ${CMAKE_CURRENT_LIST_DIR}/ComposerOpenBench.cpp ${CMAKE_SOURCE_DIR}/testsupport/TestHome.cpp)
target_link_libraries(bench_composer PRIVATE composer addressbook_logic)
target_compile_definitions(bench_composer PRIVATE MISSIVAR_MODULE="$<TARGET_FILE:Missivar>"
  CORVANE_MODULE="$<TARGET_FILE:Postrel>" TESSELIN_MODULE="$<TARGET_FILE:Tesselin>")
add_dependencies(bench_composer Missivar Postrel Tesselin)
