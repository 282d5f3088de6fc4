target_link_libraries(${TEST_NAME} PRIVATE updater_ui PkgConfig::SODIUM)
# A scripted server for answers the update site does not give (one cut short).
target_sources(${TEST_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests/shared/net/NetPeers.cpp)
add_dependencies(${TEST_NAME} updater)

# A process of its own that installs a package, so a test can kill it half-way.
add_executable(install_probe ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/updater/InstallProbe.cpp)
target_link_libraries(install_probe PRIVATE updater_core)
set_target_properties(install_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
                      BUILD_RPATH "${BRINDO_APP_DIR}")
add_dependencies(${TEST_NAME} install_probe)
brindo_test_env(${TEST_NAME} "BRINDO_INSTALL_PROBE=$<TARGET_FILE:install_probe>")
