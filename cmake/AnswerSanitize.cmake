# The sanitizer build (ANSWER_SANITIZE, e.g. "address,undefined"): every target of the project
# is compiled and linked with the sanitizers, and the tests run with the options and suppressions
# of cmake/sanitize/. With clang, every target also carries libFuzzer's coverage instrumentation
# and the fuzz targets of fuzz/ are built (ANSWER_FUZZ).

set(ANSWER_FUZZ OFF)
set(ANSWER_SANITIZE_ENV)
# A test's time limit is multiplied by this: the sanitizers make a program several times slower.
set(ANSWER_TEST_TIMEOUT_SCALE 1)

# answer_test_without_leak_check(<tests...>): in the sanitizer build, these tests run without the
# leak check at exit (memory errors and undefined behaviour still fail them). For the tests that
# open Qt WebEngine pages: Chromium leaves blocks behind at exit that were allocated from modules it
# has unloaded by then, so no suppression can name them; and for the test that feeds Qt's JSON parser
# broken text on purpose, on which Qt loses memory (the program never does). Nothing in a normal build.
function(answer_test_without_leak_check)
    if(ANSWER_SANITIZE)
        foreach(test ${ARGN})
            set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
        endforeach()
    endif()
endfunction()

if(NOT ANSWER_SANITIZE)
    return()
endif()

set(sanitize_flags -fsanitize=${ANSWER_SANITIZE} -fno-omit-frame-pointer)
if(ANSWER_SANITIZE MATCHES "undefined")
    # Qt calls slots and functors through pointers of another function type (the signal's
    # arguments), which the function check reports on every connection: it stays off.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        list(APPEND sanitize_flags -fno-sanitize=function)
    endif()
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(ANSWER_FUZZ ON)
    list(APPEND sanitize_flags -fsanitize=fuzzer-no-link)
endif()
add_compile_options(${sanitize_flags})
add_link_options(-fsanitize=${ANSWER_SANITIZE})

set(ANSWER_TEST_TIMEOUT_SCALE 4)
set(sanitize_dir ${CMAKE_SOURCE_DIR}/cmake/sanitize)
# A report fails the test that caused it; leaks are checked at every exit.
set(ANSWER_ASAN_OPTIONS "detect_leaks=1")
set(ANSWER_LSAN_OPTIONS "suppressions=${sanitize_dir}/lsan.supp:print_suppressions=0")
set(ANSWER_UBSAN_OPTIONS "halt_on_error=1:print_stacktrace=1:suppressions=${sanitize_dir}/ubsan.supp")
set(ANSWER_SANITIZE_ENV
    "ASAN_OPTIONS=${ANSWER_ASAN_OPTIONS}"
    "LSAN_OPTIONS=${ANSWER_LSAN_OPTIONS}"
    "UBSAN_OPTIONS=${ANSWER_UBSAN_OPTIONS}")
message(STATUS "Sanitizers: ${ANSWER_SANITIZE} (fuzz targets: ${ANSWER_FUZZ})")
