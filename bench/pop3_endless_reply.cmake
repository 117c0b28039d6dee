add_executable(bench_pop3_endless_reply ${CMAKE_CURRENT_LIST_DIR}/Pop3EndlessReplyBench.cpp
  ${CMAKE_SOURCE_DIR}/mail/tests/ScriptedPop3Peer.cpp)
target_link_libraries(bench_pop3_endless_reply PRIVATE mail)
