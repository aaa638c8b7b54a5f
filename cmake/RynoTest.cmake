# Sanitizer builds stop at the first UBSan report and keep LeakSanitizer quiet about what outside
# libraries (D-Bus, the Vulkan loader and driver) keep for the life of the process.
set(RYNO_SANITIZER_ENVIRONMENT
  "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1"
  "ASAN_OPTIONS=detect_leaks=1"
  "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tools/lsan-suppressions.txt:print_suppressions=0")

# ryno_add_test(NAME LABEL <unit|gpu|bench|fuzz> SOURCES ... [LIBS ...] [WORKING_DIRECTORY dir])
# One GoogleTest executable, one CTest entry carrying the label.
function(ryno_add_test name)
  cmake_parse_arguments(T "" "LABEL;WORKING_DIRECTORY;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  add_executable(${name} ${T_SOURCES})
  if(RYNO_SANITIZE)
    # The options are compiled in, so they hold whatever environment a test is given; GPU tests
    # also keep the Vulkan driver loaded, so the leaks it keeps are named and suppressed.
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/SanitizerDefaults.cpp)
    target_compile_definitions(${name} PRIVATE
      RYNO_LSAN_SUPPRESSIONS="${CMAKE_SOURCE_DIR}/tools/lsan-suppressions.txt")
    if(T_LABEL STREQUAL "gpu")
      target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/KeepVulkanDriverLoaded.cpp)
      target_link_libraries(${name} PRIVATE ${CMAKE_DL_LIBS})
    endif()
  endif()
  target_compile_options(${name} PRIVATE ${RYNO_WARNINGS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE RYNO_TEST_DATA="${CMAKE_SOURCE_DIR}/tests")
  if(NOT T_WORKING_DIRECTORY)
    set(T_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${T_WORKING_DIRECTORY})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT})
  ryno_set_sanitizer_environment(${name})
  ryno_hide_session_display(${name})
endfunction()

# A test never sees the display of the session that runs it: on a desktop, a box or a dialog the
# engine raises would wait there for a person. A test that needs a display starts its own virtual
# X server (xvfb-run gives the test its DISPLAY) or names one; a Wayland session's display would
# otherwise draw its dialogs there, not on that server.
function(ryno_hide_session_display test)
  set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT_MODIFICATION "DISPLAY=unset:" "WAYLAND_DISPLAY=unset:")
endfunction()

function(ryno_set_sanitizer_environment test)
  if(RYNO_SANITIZE OR RYNO_FUZZ)
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT ${RYNO_SANITIZER_ENVIRONMENT})
  endif()
  if(RYNO_SANITIZE)
    # Deferred to the end of the test's folder, after any later set_tests_properties there; a
    # deferred call reads its variables when it runs, so the name is written in now.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _ryno_scale_sanitizer_timeout [[${test}]])")
  endif()
endfunction()

# A sanitizer build is a debug build with every access checked: tests that run the built program
# (hundreds of megabytes, copied, packed and read back) take several times their usual time, so
# their limits grow by the same factor; the plain build keeps the limits it was measured with.
set(RYNO_SANITIZER_TIMEOUT_SCALE 4)
function(_ryno_scale_sanitizer_timeout test)
  get_test_property(${test} TIMEOUT _timeout)
  if(_timeout)
    math(EXPR _timeout "${_timeout} * ${RYNO_SANITIZER_TIMEOUT_SCALE}")
    set_tests_properties(${test} PROPERTIES TIMEOUT ${_timeout})
  endif()
endfunction()

# ryno_add_fuzz(NAME SOURCES ... [LIBS ...] SEEDS dir... [DEFINITIONS ...] [FUZZER_ARGS ...])
# A fuzz target: a source defining LLVMFuzzerTestOneInput. In the clang build it is a libFuzzer
# program that runs five minutes from its seeds (CTest label "fuzz", corpus kept in the build
# folder); otherwise it replays its seeds and every truncation of them. NAME_replay always
# replays. The slow-input check NAME_slow (label "fuzz") reads fuzz/slow/NAME.* beside the
# target, the slowest input its fuzzer kept, repeated to about 1 MiB, and fails when one read
# takes a second or more.
function(ryno_add_fuzz name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS;SEEDS;DEFINITIONS;FUZZER_ARGS" ${ARGN})
  set(_replay ${name}_replay)
  add_executable(${_replay} ${F_SOURCES} ${CMAKE_SOURCE_DIR}/tests/tools/FuzzReplay.cpp)
  target_link_libraries(${_replay} PRIVATE ${F_LIBS})
  target_include_directories(${_replay} PRIVATE ${CMAKE_SOURCE_DIR}/tests/tools)
  target_compile_definitions(${_replay} PRIVATE ${F_DEFINITIONS} RYNO_TEST_DATA="${CMAKE_SOURCE_DIR}/tests")
  target_compile_options(${_replay} PRIVATE ${RYNO_WARNINGS})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_executable(${name} ${F_SOURCES})
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/tools)
    target_compile_definitions(${name} PRIVATE ${F_DEFINITIONS} RYNO_TEST_DATA="${CMAKE_SOURCE_DIR}/tests")
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,${RYNO_SANITIZERS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,${RYNO_SANITIZERS})
    set(_corpus ${CMAKE_CURRENT_BINARY_DIR}/corpus-${name})
    file(MAKE_DIRECTORY ${_corpus})
    # One input taking over 10 s counts as a hang.
    add_test(NAME ${name} COMMAND ${name} -max_total_time=300 -timeout=10 -error_exitcode=1
             -print_final_stats=1 ${F_FUZZER_ARGS} ${_corpus} ${F_SEEDS})
  else()
    add_test(NAME ${name} COMMAND ${_replay} ${F_SEEDS})
  endif()
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 900)
  ryno_set_sanitizer_environment(${name})
  ryno_hide_session_display(${name})
  file(GLOB _slow CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/slow/${name}.*)
  if(_slow)
    add_test(NAME ${name}_slow COMMAND ${_replay} --scale-to=1048576 --limit-seconds=1 ${_slow})
    set_tests_properties(${name}_slow PROPERTIES LABELS fuzz TIMEOUT 120)
  endif()
endfunction()
