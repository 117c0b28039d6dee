calvoro_add_test(filters_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SpamFilterFileTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/EvaluateRulesTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/WhiteListTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/FilterTestBytes.cpp
          ${CMAKE_CURRENT_LIST_DIR}/FilterTestEnvironment.cpp
  LIBS mail
  LABELS filters)
target_compile_definitions(filters_test PRIVATE CORVANE_MODULE="$<TARGET_FILE:Postrel>"
                           LANGUAGES_DIR="${CMAKE_SOURCE_DIR}/languages")
add_dependencies(filters_test Postrel)
