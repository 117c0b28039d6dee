# The letter composer opening on a 1 MB message until its preview and pages are ready.
add_executable(bench_letters_composer ${CMAKE_CURRENT_LIST_DIR}/LetterComposerBench.cpp
  ${CMAKE_SOURCE_DIR}/testsupport/TestHome.cpp)
target_link_libraries(bench_letters_composer PRIVATE lettersdialog)
