# Shared build settings and helpers for every folder of the tree.

find_program(SB_CCACHE ccache)
if(SB_CCACHE)
  # base_dir lets clean clones in other folders share the cache.
  set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} ${SB_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_C_COMPILER_LAUNCHER})
endif()

# Rounding is fixed by the algorithms, so no contraction into fused multiply-adds.
add_compile_options(-Wall -Wextra -ffp-contract=off)

if(SB_SANITIZE)
  # -O1 keeps sanitizer reports exact while the suite runs several times faster than at -O0.
  # -g1: line tables are all the sanitizer reports need, and full debug
  # information at -O1 costs a third of the build.
  add_compile_options(-O1 -g1 -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(SB_FUZZ)
  # Coverage for libFuzzer in every library; the entry points link the fuzzer itself.
  # -O1 as in the sanitizer build: inputs run about twice as fast as at -O0.
  add_compile_options(-O1 -g1 -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Where plug-in modules go, so that sbhost (in bin/) finds them beside it.
set(SB_PLUGIN_DIR ${CMAKE_BINARY_DIR}/plugins)

find_package(PkgConfig REQUIRED)
pkg_check_modules(NETTLE REQUIRED IMPORTED_TARGET nettle)
pkg_check_modules(TIFF REQUIRED IMPORTED_TARGET libtiff-4)

# sb_library(<name> [EXCLUDE <regex>] [DEPS <targets>...])
# One static library per subsystem folder: every .cpp of the folder (and its
# subfolders) is a source, the project root is the include root. EXCLUDE
# leaves out the files whose paths match, such as a module's own folder.
function(sb_library name)
  cmake_parse_arguments(ARG "" "EXCLUDE" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  file(GLOB_RECURSE hdrs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(ARG_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${ARG_EXCLUDE}")
    list(FILTER hdrs EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  if(NOT srcs)
    # A folder that holds no code yet still gives its dependants a target.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${srcs} ${hdrs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# sb_shared_library(<name> [DEPS <targets>...])
# A shared library of the platform layer, for state that the host and the
# modules it loads must hold once per process. The static libraries linked
# into it keep their symbols to themselves.
function(sb_shared_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  file(GLOB_RECURSE hdrs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} SHARED ${srcs} ${hdrs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  target_link_options(${name} PRIVATE -Wl,--exclude-libs,ALL)
  # clang's sanitizer runtime lives in the executable, so a shared library
  # of a fuzz build keeps its references to it open.
  if(NOT SB_FUZZ)
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()

# sb_host_module(<name> SOURCES <files>... [DEPS <targets>...])
# A module the stand-in host loads from ${SB_PLUGIN_DIR}: only what it marks
# for export is visible, and no object of gcc's unique kind keeps it loaded
# once the host unloads it.
function(sb_host_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name} LIBRARY_OUTPUT_DIRECTORY ${SB_PLUGIN_DIR}
                        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name} PRIVATE -fno-gnu-unique)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  if(NOT SB_FUZZ)
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()

# sb_test(<name> [SHARDS <n>] DEPS <targets>...)
# One test program per tests/ folder, registered with CTest as one test, or as
# <n> tests that each run a share of its cases, so a long folder runs in parallel.
function(sb_test name)
  cmake_parse_arguments(ARG "" "SHARDS" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  # Every test source parses the test framework first: once per program, not
  # once per source, keeps the suite's build inside the CI budget.
  target_precompile_headers(${name} PRIVATE <gtest/gtest.h> <gmock/gmock.h> <functional> <map> <memory> <string>
                            <vector>)
  if(SB_SANITIZE)
    # gcc 12 sees the standard library's regex state as maybe uninitialised
    # once the sanitizers and -O1 meet; the tests' own code is clean.
    # Test code builds at -O0: the library code under test keeps -O1, and the
    # test sources, heavy with assertion macros, compile several times faster.
    target_compile_options(${name} PRIVATE -Wno-maybe-uninitialized -O0)
  endif()
  set(env "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  if(NOT ARG_SHARDS)
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 900)
    return()
  endif()
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(shard RANGE ${last})
    add_test(NAME ${name}_${shard} COMMAND ${name} --gtest_brief=1)
    set_tests_properties(${name}_${shard} PROPERTIES
      ENVIRONMENT "${env};GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${shard}" TIMEOUT 900)
  endforeach()
endfunction()

# sb_benches(DEPS <targets>...)
# Every <name>_bench.cpp of the calling folder becomes the program <name>_bench.
function(sb_benches)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_bench.cpp)
  foreach(src ${srcs})
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  endforeach()
endfunction()
