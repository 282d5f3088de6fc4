# The same tests once more under a decimal-comma locale: number text must not change.
add_test(NAME ${TEST_NAME}_de COMMAND ${TEST_NAME})
set_tests_properties(${TEST_NAME}_de PROPERTIES ENVIRONMENT
  "QT_QPA_PLATFORM=offscreen;LC_ALL=de_DE.UTF-8;BRINDO_FIXTURES=${CMAKE_SOURCE_DIR}/tests/fixtures;BRINDO_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
# The tests write stored text the program could not have written, straight through the engine.
target_link_libraries(${TEST_NAME} PRIVATE PkgConfig::SQLITE3)
