# Letter templates: saving and opening a template with large pictures, applying one to a
# large message.
add_executable(bench_letters_template ${CMAKE_CURRENT_LIST_DIR}/TemplateBench.cpp)
target_link_libraries(bench_letters_template PRIVATE lettersmodel)
