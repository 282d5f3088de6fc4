target_link_libraries(${TEST_NAME} PRIVATE updater_core PkgConfig::SODIUM)
