add_executable(bench_addressbook ${CMAKE_CURRENT_LIST_DIR}/AddressBookBench.cpp
  ${CMAKE_SOURCE_DIR}/testsupport/TestHome.cpp)
target_link_libraries(bench_addressbook PRIVATE addressbook_logic)
target_compile_definitions(bench_addressbook PRIVATE MISSIVAR_MODULE="$<TARGET_FILE:Missivar>"
  CORVANE_MODULE="$<TARGET_FILE:Postrel>")
add_dependencies(bench_addressbook Missivar Postrel)
