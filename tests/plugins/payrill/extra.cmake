# The wage classes linked directly, the shell for the loader, the built module, and the
# formula fuzz entry run over its seed corpus.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(${TEST_NAME} PRIVATE payrill_core orvane_core Qt6::Test)
target_sources(${TEST_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests/fuzz/formula.cpp)
add_dependencies(${TEST_NAME} Payrill)
brindo_test_env(${TEST_NAME} "BRINDO_PAYRILL_MODULE=$<TARGET_FILE:Payrill>")
