target_link_libraries(${TEST_NAME} PRIVATE updater_ui PkgConfig::SODIUM)
add_dependencies(${TEST_NAME} updater)
