# The animated character's settings pages clicked through offscreen, with the character
# and its speech for real, and the help page opened through the common functions module;
# screenshots go to screenshots/ of this build folder.
calvoro_add_test(agent_pages_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SettingsTestProgram.cpp ${CMAKE_CURRENT_LIST_DIR}/AgentPagesTest.cpp
  LIBS settings calvoro_dialogtests
  LABELS settings-security)
if(TARGET agent_pages_test)
  target_compile_definitions(agent_pages_test PRIVATE LANGUAGE_FILE="${CMAKE_SOURCE_DIR}/languages/English.lan"
    TESSELIN_MODULE="$<TARGET_FILE:Tesselin>")
  add_dependencies(agent_pages_test Tesselin)
endif()
