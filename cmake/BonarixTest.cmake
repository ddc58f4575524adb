# bonarix_add_test(NAME name SOURCES ... LIBS ... [QT])
# One GoogleTest executable; each of its tests becomes a ctest entry. QT tests use the
# headless main in tests/support, which sets up a QApplication on the offscreen platform.
include(GoogleTest)
find_package(GTest REQUIRED)

function(bonarix_add_test)
  cmake_parse_arguments(T "QT" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gmock)
  if(T_QT)
    target_link_libraries(${T_NAME} PRIVATE bonarix_qt_test_main)
  else()
    target_link_libraries(${T_NAME} PRIVATE GTest::gtest_main)
  endif()
  target_compile_definitions(${T_NAME} PRIVATE
    BONARIX_TEST_DATA="${CMAKE_SOURCE_DIR}/tests")
  gtest_discover_tests(${T_NAME}
    TEST_PREFIX "${T_NAME}."
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
