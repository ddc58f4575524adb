# The server store against the real throwaway server of ctest's postgres_server fixture (tests/tools
# starts it with scripts/pg-cluster for the directory below). Included by this folder's list.
set(BONARIX_PG_DIR ${PROJECT_BINARY_DIR}/tests/tools/pg-cluster)
add_executable(capture_server_store_test
  ServerStoreLostTest.cpp ServerStoreSchemaTest.cpp ServerStoreTest.cpp)
target_link_libraries(capture_server_store_test PRIVATE
  capture_core bonarix_tools capture_test_support GTest::gtest_main)
target_compile_definitions(capture_server_store_test PRIVATE BONARIX_PG_DIR="${BONARIX_PG_DIR}")
gtest_discover_tests(capture_server_store_test
  TEST_PREFIX "capture_server_store_test."
  DISCOVERY_MODE PRE_TEST
  PROPERTIES FIXTURES_REQUIRED postgres_server)
