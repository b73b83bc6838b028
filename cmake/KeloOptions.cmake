# Compiler warnings, sanitizers and ccache shared by every target.
option(KELO_WERROR "Treat compiler warnings as errors" OFF)
option(KELO_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
# The developer tools screen ("/debug"). Off in every shipped build: the address then lands on "/".
option(KELO_DEBUG_TOOLS "Build the developer tools screen" OFF)

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
endif()

# The linker: lld (or mold) where installed, for every preset. ld.bfd takes over a minute for each
# executable that links the whole application; lld takes seconds. It is a link option only: compile
# commands, and so the compiler cache, are the same with any linker.
set(KELO_LINKER "auto" CACHE STRING "Linker: auto (lld, then mold, else the compiler's default), lld, mold, gold, bfd or default")
if(NOT KELO_LINKER STREQUAL "default")
  include(CheckLinkerFlag)
  if(KELO_LINKER STREQUAL "auto")
    set(_kelo_linkers lld mold)
  else()
    set(_kelo_linkers ${KELO_LINKER})
  endif()
  foreach(_linker IN LISTS _kelo_linkers)
    check_linker_flag(CXX "-fuse-ld=${_linker}" KELO_LINKER_${_linker}_WORKS)
    if(KELO_LINKER_${_linker}_WORKS)
      add_link_options(-fuse-ld=${_linker})
      break()
    elseif(NOT KELO_LINKER STREQUAL "auto")
      message(FATAL_ERROR "KELO_LINKER=${KELO_LINKER}: the compiler cannot link with it")
    endif()
  endforeach()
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

# kelo_add_test_suite(executable): a test executable that several test classes share (see SUITE below),
# so a group whose tests all link the same large libraries links them once. Call it in a folder that
# encloses every folder adding tests to it, before those folders are added.
function(kelo_add_test_suite executable)
  qt_add_executable(${executable} ${PROJECT_SOURCE_DIR}/tests/support/TestSuiteMain.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/TestMain.h)
  target_include_directories(${executable} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${executable} PRIVATE KELO_TEST_SUITE)
  target_link_libraries(${executable} PRIVATE Qt6::Test)
  # Each class's file keeps its helpers in an anonymous namespace of its own: never one unity batch.
  set_target_properties(${executable} PROPERTIES UNITY_BUILD OFF)
  kelo_add_warnings(${executable})
endfunction()

# kelo_add_test(name SOURCES ... LIBS ... [DEFINES ...] [DEPENDS ...] [ENV ...] [TIMEOUT s] [LABELS ...]
#               [SUITE executable CLASS name] [RUNS target]): a Qt Test class run by ctest on the offscreen
# platform, with test-mode standard paths (set by the test itself), in an executable of its own. DEFINES
# are compile definitions of its sources, DEPENDS targets built before it. A test labelled "long" is left
# out of scripts/test unless KELO_LONG_TESTS=1.
#   SUITE: the sources join the suite executable (kelo_add_test_suite) and the test runs it with CLASS as
#          its first argument: exactly that class, in a process of its own, with this test's timeout,
#          labels and environment. The source ends with KELO_TEST_MAIN(Class) (tests/support/TestMain.h).
#   RUNS:  no sources; the test runs the executable of another test (e.g. with another environment).
function(kelo_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT;SUITE;CLASS;RUNS" "SOURCES;LIBS;DEFINES;DEPENDS;ENV;LABELS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set(_arguments)
  if(T_RUNS)
    set(_executable ${T_RUNS})
  elseif(T_SUITE)
    if(NOT TARGET ${T_SUITE} OR NOT T_CLASS)
      message(FATAL_ERROR "kelo_add_test(${name}): SUITE needs a suite made by kelo_add_test_suite, and CLASS")
    endif()
    set(_executable ${T_SUITE})
    set(_arguments ${T_CLASS})
    target_sources(${T_SUITE} PRIVATE ${T_SOURCES})
    target_link_libraries(${T_SUITE} PRIVATE ${T_LIBS})
    if(T_DEFINES)
      set_property(SOURCE ${T_SOURCES} TARGET_DIRECTORY ${T_SUITE} APPEND PROPERTY COMPILE_DEFINITIONS ${T_DEFINES})
    endif()
  else()
    set(_executable ${name})
    qt_add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
    if(T_DEFINES)
      target_compile_definitions(${name} PRIVATE ${T_DEFINES})
    endif()
    kelo_add_warnings(${name})
  endif()
  if(T_DEPENDS)
    add_dependencies(${_executable} ${T_DEPENDS})
  endif()
  add_test(NAME ${name} COMMAND ${_executable} ${_arguments})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1;${T_ENV}")
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()
