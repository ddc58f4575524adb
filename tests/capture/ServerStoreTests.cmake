# The server store against the real throwaway server of ctest's postgres_server fixture (tests/tools
# starts it with scripts/pg-cluster for the directory below). Included by this folder's list.
set(BONARIX_PG_DIR ${PROJECT_BINARY_DIR}/tests/tools/pg-cluster)
add_executable(capture_server_store_test
  ServerStoreLostTest.cpp ServerStoreSchemaTest.cpp ServerStoreTest.cpp ServerReviewTest.cpp)
target_link_libraries(capture_server_store_test PRIVATE
  capture_core bonarix_tools capture_test_support GTest::gtest_main)
target_compile_definitions(capture_server_store_test PRIVATE BONARIX_PG_DIR="${BONARIX_PG_DIR}")
gtest_discover_tests(capture_server_store_test
  TEST_PREFIX "capture_server_store_test."
  DISCOVERY_MODE PRE_TEST
  PROPERTIES FIXTURES_REQUIRED postgres_server)

# The workflow (no Qt) and the form (Qt) on a shared region, against the same server; the
# form's test also stops a server of its own (scripts/pg-cluster).
add_executable(capture_shared_workflow_test SharedWorkflowTest.cpp)
target_link_libraries(capture_shared_workflow_test PRIVATE
  capture_core bonarix_tools capture_test_support GTest::gtest_main)
target_compile_definitions(capture_shared_workflow_test PRIVATE BONARIX_PG_DIR="${BONARIX_PG_DIR}"
  BONARIX_PG_CLUSTER="${PROJECT_SOURCE_DIR}/scripts/pg-cluster")
gtest_discover_tests(capture_shared_workflow_test
  TEST_PREFIX "capture_shared_workflow_test."
  DISCOVERY_MODE PRE_TEST
  PROPERTIES FIXTURES_REQUIRED postgres_server)

# The review window (Qt) on a shared region, against the same server.
add_executable(capture_shared_review_test SharedReviewTest.cpp)
target_link_libraries(capture_shared_review_test PRIVATE
  capture bonarix_tools capture_test_support bonarix_qt_test_main GTest::gmock)
target_compile_definitions(capture_shared_review_test PRIVATE BONARIX_PG_DIR="${BONARIX_PG_DIR}"
  BONARIX_PG_CLUSTER="${PROJECT_SOURCE_DIR}/scripts/pg-cluster"
  BONARIX_TEST_DATA="${CMAKE_SOURCE_DIR}/tests")
gtest_discover_tests(capture_shared_review_test
  TEST_PREFIX "capture_shared_review_test."
  DISCOVERY_MODE PRE_TEST
  PROPERTIES FIXTURES_REQUIRED postgres_server ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
add_executable(capture_shared_form_test SharedFormTest.cpp)
target_link_libraries(capture_shared_form_test PRIVATE
  capture capture_test_support bonarix_tools bonarix_qt_test_main GTest::gmock)
target_compile_definitions(capture_shared_form_test PRIVATE BONARIX_PG_DIR="${BONARIX_PG_DIR}"
  BONARIX_PG_CLUSTER="${PROJECT_SOURCE_DIR}/scripts/pg-cluster")
gtest_discover_tests(capture_shared_form_test
  TEST_PREFIX "capture_shared_form_test."
  DISCOVERY_MODE PRE_TEST
  PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" FIXTURES_REQUIRED postgres_server)
