# Every dialog of the program registers its table when its file is loaded: the whole
# archives of the program's classes are linked so that each file is, used or not.
add_dependencies(${TEST_NAME} orvane_core orvane_records)
target_link_libraries(${TEST_NAME} PRIVATE
  -Wl,--whole-archive $<TARGET_FILE:orvane_core> $<TARGET_FILE:orvane_records> -Wl,--no-whole-archive
  brindo ${CMAKE_DL_LIBS})
# The catalogue's record dialog is among the dialogs whose refusals are checked.
target_link_libraries(${TEST_NAME} PRIVATE appliance_core)
