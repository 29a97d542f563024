# AddressSanitizer and UndefinedBehaviorSanitizer over every target of the build, for the
# hardening build (preset "asan"). Any finding ends the program, so a test that hits one fails.
# The code is also instrumented for coverage (fuzzer-no-link), so that the fuzz targets in
# tests/fuzz link against the same libraries that the unit and system tests check.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "the sanitizer build needs clang (libFuzzer comes with clang)")
endif()
set(WENDMOOR_SANITIZE_FLAGS
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
add_compile_options(${WENDMOOR_SANITIZE_FLAGS} -fsanitize=fuzzer-no-link)
add_link_options(${WENDMOOR_SANITIZE_FLAGS})
set(WENDMOOR_FUZZ ON CACHE BOOL "Build the libFuzzer targets of tests/fuzz")
# The sanitizers' reports name functions and lines: the launchers keep their debug information.
set(WENDMOOR_SEPARATE_DEBUG_INFO OFF CACHE BOOL "Ship the launchers without debug information")
