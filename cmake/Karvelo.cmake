# Helpers shared by every folder's CMakeLists.txt.

# karvelo_test(<name> SOURCES ... LIBS ...): one GoogleTest executable, registered with CTest.
# Test binaries go to the build tree's tests/ folder, never into the application folder. Every test
# learns where the staged application folder is through KARVELO_APP_DIR. Tests run the engine with its table
# cache looking at the folder at every call, so a table a test changes is seen at the very next call. Each test
# carries its executable's name as a label, so a run can pick the tests of a few executables (ctest -L).
function(karvelo_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/exact_table_checks.cpp)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
                                           BUILD_RPATH "${KARVELO_APP_DIR}")
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE KARVELO_APP_DIR="${KARVELO_APP_DIR}"
                                             KARVELO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "KARVELO_APP_DIR=${KARVELO_APP_DIR}" LABELS ${name})
endfunction()

# karvelo_fuzz_test(<name> SECONDS <s> MAX_LEN <bytes> [WHAT <text>] [CORPUS <folder>]): the libFuzzer target
# <name> of the current folder's fuzz/ project (fuzz/CMakeLists.txt builds it with clang, given the source and
# application folders; fuzz/corpus, or fuzz/<folder>, is its seed corpus), built and run for a bounded time by
# cmake/run_fuzz.cmake. The time is the cache value <NAME>_SECONDS. The sanitizer tree skips it: the fuzzer
# carries AddressSanitizer itself.
function(karvelo_fuzz_test name)
  cmake_parse_arguments(F "" "SECONDS;MAX_LEN;WHAT;CORPUS" "" ${ARGN})
  if(NOT F_CORPUS)
    set(F_CORPUS corpus)
  endif()
  find_program(KARVELO_CLANGXX NAMES clang++ clang++-14)
  if(NOT KARVELO_CLANGXX OR KARVELO_SANITIZE)
    return()
  endif()
  string(TOUPPER ${name} upper)
  set(${upper}_SECONDS ${F_SECONDS} CACHE STRING "How long ${F_WHAT} fuzz test runs")
  add_test(NAME ${name}
           COMMAND ${CMAKE_COMMAND}
                   -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
                   -DFUZZ_DIR=${CMAKE_CURRENT_SOURCE_DIR}/fuzz
                   -DBINARY_DIR=${CMAKE_CURRENT_BINARY_DIR}/${name}-build
                   -DCORPUS=${F_CORPUS}
                   -DAPP_DIR=${KARVELO_APP_DIR}
                   -DTARGET=${name}
                   -DMAX_LEN=${F_MAX_LEN}
                   -DCLANGXX=${KARVELO_CLANGXX}
                   -DSECONDS=${${upper}_SECONDS}
                   -P ${CMAKE_SOURCE_DIR}/cmake/run_fuzz.cmake)
  set_tests_properties(${name} PROPERTIES TIMEOUT 600 LABELS "fuzz")
endfunction()

# karvelo_bench(<name> SOURCES ... LIBS ...): one Google Benchmark executable (not a test).
function(karvelo_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench
                                           BUILD_RPATH "${KARVELO_APP_DIR}")
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
  target_compile_definitions(${name} PRIVATE KARVELO_APP_DIR="${KARVELO_APP_DIR}")
endfunction()

# Adds every immediate subfolder of the current folder that has a CMakeLists.txt.
macro(karvelo_add_children)
  file(GLOB _karvelo_children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _karvelo_children)
  foreach(_child ${_karvelo_children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${_child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_child}/CMakeLists.txt)
      add_subdirectory(${_child})
    endif()
  endforeach()
endmacro()

# karvelo_program(<name> LOGIC <library> LOGIC_SOURCES ... [LIBS ...] [MAIN <source>] DESKTOP <file.in> ICON <file>):
# a program of the system. Its logic is the shared library <library>, which tests drive offscreen; MAIN gives
# the thin program <name> over it (argument handling and the host set-up only). A program is installed with its
# desktop entry and its icon under the prefix's share/ (share/applications/, share/icons/hicolor/scalable/apps/):
# the entry's template names the program and the icon as @KARVELO_PROGRAM@ and @KARVELO_ICON@, which become
# their installed paths under the prefix the installation uses. The entry comes only with the program it starts.
function(karvelo_program name)
  cmake_parse_arguments(P "" "LOGIC;MAIN;DESKTOP;ICON" "LOGIC_SOURCES;LIBS" ${ARGN})
  add_library(${P_LOGIC} SHARED ${P_LOGIC_SOURCES})
  target_include_directories(${P_LOGIC} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${P_LOGIC} PUBLIC KarveloUiShared ${P_LIBS})
  if(NOT P_MAIN)
    return()
  endif()
  add_executable(${name} ${P_MAIN})
  target_link_libraries(${name} PRIVATE ${P_LOGIC})
  string(TOLOWER "karvelo-${name}" id)
  get_filename_component(desktop ${P_DESKTOP} ABSOLUTE)
  get_filename_component(icon ${P_ICON} ABSOLUTE)
  get_filename_component(icon_ext ${P_ICON} EXT)
  install(FILES ${icon} DESTINATION share/icons/hicolor/scalable/apps RENAME ${id}${icon_ext})
  install(CODE "
    set(KARVELO_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${name}\")
    set(KARVELO_ICON \"\${CMAKE_INSTALL_PREFIX}/share/icons/hicolor/scalable/apps/${id}${icon_ext}\")
    set(entry \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/applications/${id}.desktop\")
    message(STATUS \"Installing: \${entry}\")
    configure_file(\"${desktop}\" \"\${entry}\" @ONLY)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${entry}\")")
endfunction()

# karvelo_family_outputs(WHAT PATH OUTPUTS...): the rule that generates from the family table
# (data/families/families.toml) what one part of the build needs of it (tools/families/familygen.py WHAT PATH).
set(KARVELO_FAMILY_TABLE ${CMAKE_SOURCE_DIR}/data/families/families.toml)
set(KARVELO_FAMILY_GENERATOR ${CMAKE_SOURCE_DIR}/tools/families/familygen.py)
function(karvelo_family_outputs what path)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_custom_command(
    OUTPUT ${ARGN}
    COMMAND ${Python3_EXECUTABLE} ${KARVELO_FAMILY_GENERATOR} ${what} ${path}
    DEPENDS ${KARVELO_FAMILY_TABLE} ${KARVELO_FAMILY_GENERATOR} ${CMAKE_SOURCE_DIR}/tools/families/familytable.py
            ${CMAKE_SOURCE_DIR}/tools/common/generated.py
    COMMENT "Generating the ${what} view of the family table"
    VERBATIM)
endfunction()
