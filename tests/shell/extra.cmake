# The shell's tests link the program's classes and load a real plug-in library.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(${TEST_NAME} PRIVATE orvane_core Qt6::Test)
add_library(test_plugin MODULE ${CMAKE_CURRENT_SOURCE_DIR}/shell/plugin_fixture/TestPlugin.cpp)
target_link_libraries(test_plugin PRIVATE brindo)
set_target_properties(test_plugin PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/plugins
                      BUILD_RPATH "${BRINDO_APP_DIR}")
add_dependencies(${TEST_NAME} test_plugin orvane)
brindo_test_env(${TEST_NAME} "BRINDO_TEST_PLUGIN=$<TARGET_FILE:test_plugin>")
# The fresh database's account is checked against the command table.
add_dependencies(${TEST_NAME} brindo-initdb)
brindo_test_env(${TEST_NAME} "BRINDO_INITDB=$<TARGET_FILE:brindo-initdb>")
