# One static library per subsystem folder, built from every .cpp below it except
# tests (*_test.cpp), fuzz entry points and program mains (main.cpp); one GoogleTest
# executable per subsystem from its *_test.cpp files. Globbing keeps new files from
# needing edits here.
#
#   vorlan_subsystem(NAME <name> [DEPS <libs...>] [QT_TEST_MAIN] [X11_TESTS])
#
# QT_TEST_MAIN links the shared test main that creates a QApplication (offscreen).
# The offscreen tests run without GLX even where DISPLAY is set, so OpenGL is
# unavailable there. X11_TESTS: test suites named *X11* need a real display with
# OpenGL; they carry the label x11, which `make test` runs under xvfb-run with the
# xcb platform (elsewhere they skip themselves).
function(vorlan_subsystem)
  cmake_parse_arguments(ARG "QT_TEST_MAIN;X11_TESTS" "NAME" "DEPS" ${ARGN})
  set(lib vorlan_${ARG_NAME})
  file(GLOB_RECURSE all_src CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(lib_src "")
  set(test_src "")
  foreach(f IN LISTS all_src)
    get_filename_component(n ${f} NAME)
    if(n MATCHES "_test\\.cpp$" OR n STREQUAL "test_support.cpp")
      list(APPEND test_src ${f})
    elseif(NOT n STREQUAL "main.cpp")
      list(APPEND lib_src ${f})
    endif()
  endforeach()
  if(lib_src)
    add_library(${lib} STATIC ${lib_src})
    target_include_directories(${lib} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${lib} PUBLIC ${ARG_DEPS})
  else()
    add_library(${lib} INTERFACE)
    target_include_directories(${lib} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${lib} INTERFACE ${ARG_DEPS})
  endif()
  if(test_src)
    set(exe ${ARG_NAME}_test)
    add_executable(${exe} ${test_src})
    # Test files parse the same heavy headers: eight files to a unit parse them
    # once. Line tables are enough for a test's backtrace; full debug information
    # of the tests cost a third of their compile.
    set_target_properties(${exe} PROPERTIES UNITY_BUILD ${VORLAN_UNITY_TESTS} UNITY_BUILD_BATCH_SIZE 8)
    target_compile_options(${exe} PRIVATE -g1)
    # GCC's flow analysis over AddressSanitizer's instrumentation takes members
    # of std::regex's automaton (tests match output with it) for uninitialised;
    # the plain build keeps the warning.
    if(VORLAN_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${exe} PRIVATE -Wno-maybe-uninitialized)
    endif()
    target_link_libraries(${exe} PRIVATE ${lib} GTest::gmock)
    if(ARG_QT_TEST_MAIN)
      target_sources(${exe} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/qt_test_main.cpp)
      target_link_libraries(${exe} PRIVATE Qt6::Widgets)
    else()
      target_link_libraries(${exe} PRIVATE GTest::gtest_main)
    endif()
    target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
    target_compile_definitions(${exe} PRIVATE
      VORLAN_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      VORLAN_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
    set(offscreen_filter "")
    if(ARG_X11_TESTS)
      set(offscreen_filter TEST_FILTER "-*X11*")
      # One display for all: input typed on it (xdotool) reaches whichever
      # window has the focus, so these run one at a time.
      gtest_discover_tests(${exe}
        DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST TEST_FILTER "*X11*"
        PROPERTIES LABELS x11 TIMEOUT 300 RESOURCE_LOCK display)
    endif()
    gtest_discover_tests(${exe}
      DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST ${offscreen_filter}
      PROPERTIES LABELS one ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                 ENVIRONMENT_MODIFICATION "QT_QPA_OFFSCREEN_NO_GLX=set:1" TIMEOUT 300)
    # The same tests once more, all in one process as a developer runs them:
    # catches state one test leaves behind for the next (timers, hooks, globals),
    # which the one-process-per-test entries above never see. `make test` runs
    # only these: starting a process per test costs five times the tests' own
    # time. The high cost starts these long runs first.
    add_test(NAME ${exe}.whole COMMAND ${exe} --gtest_filter=-*X11*)
    set_tests_properties(${exe}.whole PROPERTIES
      LABELS whole COST 1000 TIMEOUT 900
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
      ENVIRONMENT_MODIFICATION "QT_QPA_OFFSCREEN_NO_GLX=set:1")
  endif()
endfunction()
