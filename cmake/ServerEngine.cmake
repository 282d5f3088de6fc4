# libbrindo_pg.so: the server engine (platform/db/Pg*.cpp but the SQL text helpers of
# PgSql.cpp) with libpq, loaded by libbrindo.so when a server database is first opened
# (platform/db/ServerEngine.h), so that start-up does not load libpq's libraries.
list(FILTER BRINDO_LIB_SOURCES EXCLUDE REGEX "/platform/db/Pg[A-Za-z]*\\.cpp$")
list(APPEND BRINDO_LIB_SOURCES ${CMAKE_SOURCE_DIR}/platform/db/PgSql.cpp)
file(GLOB BRINDO_PG_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/db/Pg*.cpp)
list(FILTER BRINDO_PG_SOURCES EXCLUDE REGEX "/PgSql\\.cpp$")
add_library(brindo_pg SHARED ${BRINDO_PG_SOURCES})
target_link_libraries(brindo_pg PRIVATE brindo PkgConfig::SQLITE3 PkgConfig::LIBPQ)
target_link_options(brindo_pg PRIVATE -Wl,--no-undefined)
set_target_properties(brindo_pg PROPERTIES BUILD_RPATH "$ORIGIN" CXX_VISIBILITY_PRESET hidden
                      VISIBILITY_INLINES_HIDDEN ON)
# The programs and tests reach it only at run time, so it is built with the program.
function(brindo_pg_with_users)
  foreach(user orvane brindo_test_support)
    if(TARGET ${user})
      add_dependencies(${user} brindo_pg)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL brindo_pg_with_users)
