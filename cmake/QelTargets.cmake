# Build-speed settings every qel_* target takes unless it opts out.
#   Precompiled headers (QEL_PCH, on): the libraries share one of the standard
#   headers (the fuzz targets and their seeders too), the test programs one of
#   GoogleTest and the standard headers, the benchmarks one of Google
#   Benchmark and the standard headers. A
#   target whose sources cannot take them passes NO_PCH. Compiling the shared
#   headers once more than halves the compile time of a typical source.
#   Unity builds (QEL_UNITY, on): a target's sources are compiled
#   QEL_UNITY_BATCH at a time as one combined source, so the project headers
#   they share are read once per batch (most of a source's compile time,
#   even with the precompiled headers). Names with internal linkage (file
#   statics, anonymous namespaces) must then be unique within each target:
#   give a file-local name one no other source of the target uses. A build
#   with QEL_UNITY_BATCH=0 combines each target whole: when it compiles,
#   every batch size does. Every source must still compile on its own
#   (QEL_UNITY=OFF; scripts/check-sources).
option(QEL_PCH "Precompile the standard headers and GoogleTest" ON)
option(QEL_UNITY "Compile the libraries, tests and benchmarks as unity builds" ON)
set(QEL_UNITY_BATCH 16 CACHE STRING "Sources combined into one unity source")
# Compiles every library header on its own as well (scripts/check-sources).
option(QEL_CHECK_HEADERS "Compile each library header alone" OFF)
# Each test case is a CTest test of its own ("Suite.Case", found by running
# the program once after it links); off, only the whole programs are
# registered, which is all scripts/test runs.
option(QEL_TEST_CASES "Register every test case with CTest" ON)
# The programs a test or a tool starts (the demo-data writer, the game) are
# built along with it (qel_runs); a build that runs nothing, as the per-file
# check of scripts/check-sources, leaves them out, and with them the whole
# engine they link, which any of its sources would otherwise wait for.
option(QEL_RUN_DEPENDENCIES "Build the programs a test or tool starts along with it" ON)
function(qel_runs target)
  if(QEL_RUN_DEPENDENCIES)
    add_dependencies(${target} ${ARGN})
  endif()
endfunction()

# The standard headers nearly every source includes, precompiled once.
set(QEL_PCH_HEADERS
  <algorithm> <atomic> <chrono> <cmath> <condition_variable> <cstddef> <cstdint> <cstdio> <cstdlib>
  <cstring> <functional> <map> <memory> <mutex> <string> <string_view> <unordered_map> <utility> <vector>)

# qel_shared_pch() — called once from the top-level CMakeLists, after the
#   packages are found: the targets that own the shared precompiled headers.
#   Their compiles bypass ccache: a precompiled header refers to the files it
#   was built from by absolute path, so one cached in another folder's build
#   would point at files that may no longer exist.
function(qel_shared_pch)
  if(NOT QEL_PCH)
    return()
  endif()
  set(stub ${PROJECT_BINARY_DIR}/qel_pch_stub.cpp)
  if(NOT EXISTS ${stub})
    file(WRITE ${stub} "// Owns the shared precompiled headers.\n")
  endif()
  add_library(qel_pch_lib STATIC ${stub})
  target_precompile_headers(qel_pch_lib PRIVATE ${QEL_PCH_HEADERS})
  add_library(qel_pch_test STATIC ${stub})
  target_link_libraries(qel_pch_test PRIVATE GTest::gtest)
  target_precompile_headers(qel_pch_test PRIVATE <gtest/gtest.h> ${QEL_PCH_HEADERS})
  set(owners qel_pch_lib qel_pch_test)
  if(TARGET benchmark::benchmark)
    add_library(qel_pch_bench STATIC ${stub})
    target_link_libraries(qel_pch_bench PRIVATE benchmark::benchmark)
    target_precompile_headers(qel_pch_bench PRIVATE <benchmark/benchmark.h> ${QEL_PCH_HEADERS})
    list(APPEND owners qel_pch_bench)
  endif()
  set_target_properties(${owners} PROPERTIES C_COMPILER_LAUNCHER "" CXX_COMPILER_LAUNCHER "")
  _qel_harness_checks(qel_pch_test)
  if(TARGET qel_pch_bench)
    _qel_harness_checks(qel_pch_bench)
  endif()
endfunction()

# _qel_harness_checks(<target>)
#   The target's own sources (a test, benchmark, fuzz entry, fixture writer
#   or tool: code that drives the engine rather than the engine) compile
#   without libFuzzer's coverage instrumentation (they are never fuzzed
#   themselves; it costs them a third more compile time) and without the
#   null and alignment checks, which instrument every pointer use (a quarter
#   of a test source's compile time); a null dereference still stops at
#   AddressSanitizer. The libraries they link keep every check.
function(_qel_harness_checks target)
  get_target_property(options ${target} COMPILE_OPTIONS)
  if(options)
    list(REMOVE_ITEM options -fsanitize=fuzzer-no-link)
    set_target_properties(${target} PROPERTIES COMPILE_OPTIONS "${options}")
  endif()
  if(QEL_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=null,alignment)
  endif()
endfunction()

# qel_support(<target>)
#   A test-support or tool library or program, compiled as the tests are
#   (_qel_harness_checks), with the tests' precompiled headers and unity
#   batches.
function(qel_support target)
  _qel_harness_checks(${target})
  _qel_speedups(${target} qel_pch_test OFF OFF)
  # The shared header was built with GoogleTest's definitions (options, in
  # its package): a target that does not link GoogleTest takes them too, or
  # gcc will not use the header.
  if(QEL_PCH)
    target_compile_options(${target} PRIVATE $<TARGET_PROPERTY:GTest::gtest,INTERFACE_COMPILE_OPTIONS>)
  endif()
endfunction()

# _qel_unity(<target>)
#   The target's sources in unity batches, in their order, QEL_UNITY_BATCH
#   at a time (0: the whole target at once). A source that sets
#   SKIP_UNITY_BUILD_INCLUSION is compiled on its own.
function(_qel_unity target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH)
  if(QEL_UNITY_BATCH GREATER 0)
    set_target_properties(${target} PROPERTIES UNITY_BUILD_BATCH_SIZE ${QEL_UNITY_BATCH})
  else()
    set_target_properties(${target} PROPERTIES UNITY_BUILD_BATCH_SIZE 0)
  endif()
endfunction()

# _qel_speedups(<target> <pch owner> <NO_UNITY> <NO_PCH>)
function(_qel_speedups target owner no_unity no_pch)
  if(QEL_UNITY AND NOT no_unity)
    _qel_unity(${target})
  endif()
  if(QEL_PCH AND NOT no_pch AND TARGET ${owner})
    target_precompile_headers(${target} REUSE_FROM ${owner})
  endif()
endfunction()

# qel_library(<target> [PUBLIC deps...] [PRIVATE deps...] [SUBDIRS dirs...] [NO_UNITY] [NO_PCH])
#   One static library (shared under QEL_SHARED_LIBS, as the sanitized CI
#   build has it) from every .cpp/.c in the calling folder (and the
#   subfolders named by SUBDIRS). The folder and those subfolders are the
#   library's public include directories.
function(qel_library target)
  cmake_parse_arguments(ARG "NO_UNITY;NO_PCH" "" "PUBLIC;PRIVATE;SUBDIRS" ${ARGN})
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(sub IN LISTS ARG_SUBDIRS)
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.c)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  if(QEL_SHARED_LIBS)
    add_library(${target} SHARED ${sources})
    # A library links only with what it states: a symbol from a library it
    # does not name fails its link, as it would a static program's.
    if(QEL_SANITIZE OR QEL_FUZZ)
      add_custom_command(TARGET ${target} POST_BUILD VERBATIM
        COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:${target}> -P ${PROJECT_SOURCE_DIR}/cmake/QelCheckDefs.cmake)
    else()
      target_link_options(${target} PRIVATE -Wl,-z,defs)
    endif()
  else()
    add_library(${target} STATIC ${sources})
  endif()
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(sub IN LISTS ARG_SUBDIRS)
    target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/${sub})
  endforeach()
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  _qel_speedups(${target} qel_pch_lib "${ARG_NO_UNITY}" "${ARG_NO_PCH}")
  if(QEL_CHECK_HEADERS)
    _qel_header_checks(${target} "${ARG_SUBDIRS}" "${ARG_PRIVATE}")
  endif()
endfunction()

# _qel_header_checks(<library> <subdirs> <private deps>)
#   Under QEL_CHECK_HEADERS: one source per header of the library's folders
#   that includes that header alone, compiled (without the precompiled
#   headers) with the library's include folders and definitions in the
#   object library <library>_headers: a header that leans on what its
#   includer happened to include first fails there.
function(_qel_header_checks target subdirs private)
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(sub IN LISTS subdirs)
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.h)
  endforeach()
  file(GLOB headers CONFIGURE_DEPENDS ${patterns})
  if(NOT headers)
    return()
  endif()
  set(sources)
  foreach(header IN LISTS headers)
    file(RELATIVE_PATH name ${CMAKE_CURRENT_SOURCE_DIR} ${header})
    string(MAKE_C_IDENTIFIER ${name} name)
    set(source ${CMAKE_CURRENT_BINARY_DIR}/header_checks/${name}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${header}\"\n")
    list(APPEND sources ${source})
  endforeach()
  add_library(${target}_headers OBJECT ${sources})
  # The library's usage requirements only: its sources need not be built
  # first (a rotating share of the checks builds only its own objects).
  set_target_properties(${target}_headers PROPERTIES OPTIMIZE_DEPENDENCIES ON)
  target_link_libraries(${target}_headers PRIVATE ${target} ${private})
  target_include_directories(${target}_headers PRIVATE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
  target_compile_definitions(${target}_headers PRIVATE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
endfunction()

# qel_test(<target> [LABEL unit|gl] [LIBS deps...] [SOURCES files...] [ENV k=v] [NO_UNITY] [NO_PCH])
#   A GoogleTest program, each test registered with CTest under LABEL.
#   Without SOURCES it takes every .cpp in the calling folder.
function(qel_test target)
  cmake_parse_arguments(ARG "NO_UNITY;NO_PCH" "LABEL" "LIBS;SOURCES;ENV" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} qel_test_support qel_test_main GTest::gtest)
  _qel_harness_checks(${target})
  _qel_speedups(${target} qel_pch_test "${ARG_NO_UNITY}" "${ARG_NO_PCH}")
  include(GoogleTest)
  # The test main sets the device-free defaults; ENV adds one variable more.
  if(QEL_TEST_CASES)
    set(environment)
    if(ARG_ENV)
      set(environment ENVIRONMENT ${ARG_ENV})
    endif()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${ARG_LABEL} ${environment})
  endif()
  qel_test_whole(${target} ${ARG_LABEL} "${ARG_ENV}")
endfunction()

# A command the gl tests run under (label gl), empty for the display the
# test run has; scripts/test gives each its own X server (scripts/gl-display)
# so that they run side by side.
set(QEL_GL_LAUNCHER "" CACHE STRING "Command that gl tests run under, e.g. scripts/gl-display")
# A gl test keeps up to two cores busy (the program's thread, Mesa's
# software renderer's and its X server): counted so when tests run side by
# side (ctest -j). On two cores it keeps about 1.2 busy, and scripts/test
# counts one there, so that a unit test runs beside it.
set(QEL_GL_PROCESSORS 2 CACHE STRING "Cores a gl test counts for when tests run side by side")

# The program once more as one test, every case in one process, so that a
# case leaning on what an earlier one left behind fails here (scripts/test
# runs them in a shuffled order: GTEST_SHUFFLE, with the seed it prints).
function(qel_test_whole target label env)
  if(label STREQUAL "gl")
    add_test(NAME ${target}_whole COMMAND ${QEL_GL_LAUNCHER} $<TARGET_FILE:${target}>)
    set_tests_properties(${target}_whole PROPERTIES PROCESSORS ${QEL_GL_PROCESSORS})
  else()
    add_test(NAME ${target}_whole COMMAND ${target})
  endif()
  set_tests_properties(${target}_whole PROPERTIES LABELS ${label})
  if(env)
    set_tests_properties(${target}_whole PROPERTIES ENVIRONMENT "${env}")
  endif()
endfunction()

# qel_fuzz(<target> SOURCES files... LIBS deps... [SEEDER <object library>])
#   A libFuzzer target and three CTest tests:
#     <target>         (label fuzz) writes the seed corpus (the SEEDER's
#                      sources, if any, are compiled into the fuzz program,
#                      which writes the corpus when QEL_FUZZ_SEED_FOLDER is
#                      set), then runs
#                      every input of the corpus once, and every committed
#                      regression input in the folder's regressions/ (a crash
#                      or slow input found once, kept under any name), and
#                      stops: one process;
#     <target>_seed    (label fuzz_seed) writes the seed corpus alone, for
#                      <target>_random;
#     <target>_random  (label fuzz_random) fuzzes for QEL_FUZZ_SECONDS
#                      seconds (the environment's value, else the cache's),
#                      growing the corpus. scripts/test runs only a few of
#                      these, within one total budget (scripts/fuzz-pick).
#   Each target is listed with its folder in <build>/fuzz/targets.txt.
# _qel_take_seeder(<fuzz program> <seed writer's object library>)
#   The program compiles the seed writer's sources itself, in its own unity
#   batch: one object less per program, and so one load of the precompiled
#   header less, which costs more than most seed writers' code. The object
#   library only carries the sources and their settings (whenever they are
#   set); it is not built on its own.
function(_qel_take_seeder target seeder)
  get_target_property(sources ${seeder} SOURCES)
  get_target_property(folder ${seeder} SOURCE_DIR)
  foreach(source IN LISTS sources)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${folder})
    target_sources(${target} PRIVATE ${source})
  endforeach()
  foreach(property INCLUDE_DIRECTORIES COMPILE_DEFINITIONS)
    set_property(TARGET ${target} APPEND PROPERTY ${property} $<TARGET_PROPERTY:${seeder},${property}>)
  endforeach()
  target_link_libraries(${target} PRIVATE $<TARGET_PROPERTY:${seeder},LINK_LIBRARIES> qel_fuzz_seeds)
  set_target_properties(${seeder} PROPERTIES EXCLUDE_FROM_ALL ON)
endfunction()

set(QEL_FUZZ_SECONDS 30 CACHE STRING "Seconds a <target>_random test fuzzes unless QEL_FUZZ_SECONDS is set")
function(qel_fuzz target)
  cmake_parse_arguments(ARG "" "SEEDER;SECONDS" "SOURCES;LIBS" ${ARGN})
  if(ARG_SECONDS)
    message(AUTHOR_WARNING "qel_fuzz(${target}): SECONDS is ignored; QEL_FUZZ_SECONDS sets every target's time")
  endif()
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  # The program's own code (the entry, the seed writer) is compiled as the
  # tests are: the coverage that guides the fuzzing is the libraries'.
  qel_support(${target})
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/corpus/${target})
  file(MAKE_DIRECTORY ${corpus})
  if(ARG_SEEDER)
    _qel_take_seeder(${target} ${ARG_SEEDER})
    add_test(NAME ${target}_seed COMMAND ${target})
    set_tests_properties(${target}_seed PROPERTIES ENVIRONMENT QEL_FUZZ_SEED_FOLDER=${corpus})
  else()
    add_test(NAME ${target}_seed COMMAND ${CMAKE_COMMAND} -E make_directory ${corpus})
  endif()
  set_tests_properties(${target}_seed PROPERTIES LABELS fuzz_seed FIXTURES_SETUP ${target}_corpus)
  # A new regressions/ folder (or file) configures again, so it is replayed.
  set(regressions ${CMAKE_CURRENT_SOURCE_DIR}/regressions)
  file(GLOB found CONFIGURE_DEPENDS ${regressions}/*)
  if(NOT found)
    set(regressions)
  endif()
  set(options -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/)
  add_test(NAME ${target} COMMAND ${target} -runs=0 ${options} ${corpus} ${regressions})
  # The random run starts from the seeds and the committed inputs too (read
  # only: what it finds goes to the corpus): an entry that ignores short
  # inputs gets no coverage from libFuzzer's empty first input, and libFuzzer
  # then stops with "no interesting inputs were found".
  add_test(NAME ${target}_random COMMAND sh -c "exec \"$0\" -max_total_time=\${QEL_FUZZ_SECONDS:-${QEL_FUZZ_SECONDS}} \"$@\""
    $<TARGET_FILE:${target}> ${options} ${corpus} ${regressions})
  # A run over its budget is a slow input; libFuzzer's own timeout can hang
  # while it reports one, so CTest ends such a run.
  set_tests_properties(${target} PROPERTIES LABELS fuzz TIMEOUT 600)
  if(ARG_SEEDER)
    set_tests_properties(${target} PROPERTIES ENVIRONMENT "QEL_FUZZ_SEED_FOLDER=${corpus};QEL_FUZZ_SEED_THEN_RUN=1")
  endif()
  set_tests_properties(${target}_random PROPERTIES LABELS fuzz_random FIXTURES_REQUIRED ${target}_corpus TIMEOUT 900)
  get_property(listed GLOBAL PROPERTY QEL_FUZZ_LISTED)
  if(NOT listed)
    file(WRITE ${PROJECT_BINARY_DIR}/fuzz/targets.txt "")
    set_property(GLOBAL PROPERTY QEL_FUZZ_LISTED ON)
  endif()
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  file(APPEND ${PROJECT_BINARY_DIR}/fuzz/targets.txt "${target} ${folder}\n")
endfunction()

# qel_bench(<target> SOURCES files... LIBS deps... [NO_UNITY])
#   A Google Benchmark program; CTest runs it briefly under the label bench.
#   QEL_BENCH_ARGS (a cache list) replaces the run's arguments: scripts/test
#   only checks that every benchmark starts and finishes a first iteration.
#   A program's run may take QEL_BENCH_TIMEOUT seconds at most, which bounds
#   the whole phase: a benchmark whose set-up grows past it fails.
set(QEL_BENCH_ARGS --benchmark_min_time=0.05 CACHE STRING "Arguments CTest passes to every benchmark program")
set(QEL_BENCH_TIMEOUT 120 CACHE STRING "Seconds CTest lets one benchmark program run")
function(qel_bench target)
  cmake_parse_arguments(ARG "NO_UNITY" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  _qel_harness_checks(${target})
  _qel_speedups(${target} qel_pch_bench "${ARG_NO_UNITY}" OFF)
  add_test(NAME ${target} COMMAND ${target} ${QEL_BENCH_ARGS})
  set_tests_properties(${target} PROPERTIES LABELS bench TIMEOUT ${QEL_BENCH_TIMEOUT})
endfunction()
