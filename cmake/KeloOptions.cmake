# Compiler warnings, sanitizers and ccache shared by every target.
option(KELO_WERROR "Treat compiler warnings as errors" OFF)
option(KELO_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
# The developer tools screen ("/debug"). Off in every shipped build: the address then lands on "/".
option(KELO_DEBUG_TOOLS "Build the developer tools screen" OFF)

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
endif()

add_library(kelo_warnings INTERFACE)
target_compile_options(kelo_warnings INTERFACE -Wall -Wextra -Wpedantic
  -Wno-missing-field-initializers)
if(KELO_WERROR)
  target_compile_options(kelo_warnings INTERFACE -Werror)
endif()

if(KELO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# kelo_add_warnings(target): compile a target of ours with the project's warning set.
function(kelo_add_warnings target)
  target_link_libraries(${target} PRIVATE kelo_warnings)
endfunction()

# kelo_add_test(name SOURCES ... LIBS ... [ENV ...] [TIMEOUT s] [LABELS ...]): one Qt Test executable run by ctest
# on the offscreen platform, with test-mode standard paths (set by the test itself). A test labelled "long" is
# left out of scripts/test unless KELO_LONG_TESTS=1.
function(kelo_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  qt_add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  kelo_add_warnings(${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1;${T_ENV}")
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()
