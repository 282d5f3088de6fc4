# An impostor server (a python peer) for the password's refusal.
target_sources(${TEST_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests/shared/net/NetPeers.cpp)
