# qel_library(<target> [PUBLIC deps...] [PRIVATE deps...])
#   One static library from every .cpp/.c in the calling folder (and the
#   subfolders named by SUBDIRS). The folder and those subfolders are the
#   library's public include directories.
function(qel_library target)
  cmake_parse_arguments(ARG "" "" "PUBLIC;PRIVATE;SUBDIRS" ${ARGN})
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(sub IN LISTS ARG_SUBDIRS)
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.c)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(sub IN LISTS ARG_SUBDIRS)
    target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/${sub})
  endforeach()
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
endfunction()

# qel_test(<target> [LABEL unit|gl] [LIBS deps...] [SOURCES files...] [ENV k=v...])
#   A GoogleTest program, each test registered with CTest under LABEL.
#   Without SOURCES it takes every .cpp in the calling folder.
function(qel_test target)
  cmake_parse_arguments(ARG "" "LABEL" "LIBS;SOURCES;ENV" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} qel_test_support GTest::gtest GTest::gtest_main GTest::gmock)
  include(GoogleTest)
  gtest_discover_tests(${target}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${ARG_LABEL} ENVIRONMENT "ALSOFT_DRIVERS=null;SDL_AUDIODRIVER=dummy;PVX_MSGBOX=auto;${ARG_ENV}")
endfunction()

# qel_fuzz(<target> SOURCES files... LIBS deps... [SEEDER <exe target>] [SECONDS n])
#   A libFuzzer target; CTest runs it for a few seconds under the label fuzz,
#   on a corpus the SEEDER program (if any) writes first.
function(qel_fuzz target)
  cmake_parse_arguments(ARG "" "SEEDER;SECONDS" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_SECONDS)
    set(ARG_SECONDS 5)
  endif()
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/corpus/${target})
  if(ARG_SEEDER)
    add_test(NAME ${target}_seed COMMAND ${CMAKE_COMMAND} -E env $<TARGET_FILE:${ARG_SEEDER}> ${corpus})
  else()
    add_test(NAME ${target}_seed COMMAND ${CMAKE_COMMAND} -E make_directory ${corpus})
  endif()
  set_tests_properties(${target}_seed PROPERTIES LABELS fuzz FIXTURES_SETUP ${target}_corpus)
  add_test(NAME ${target} COMMAND ${target} -max_total_time=${ARG_SECONDS} -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 ${corpus})
  set_tests_properties(${target} PROPERTIES LABELS fuzz FIXTURES_REQUIRED ${target}_corpus)
endfunction()

# qel_bench(<target> SOURCES files... LIBS deps...)
#   A Google Benchmark program; CTest runs it briefly under the label bench.
function(qel_bench target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  add_test(NAME ${target} COMMAND ${target} --benchmark_min_time=0.05)
  set_tests_properties(${target} PROPERTIES LABELS bench)
endfunction()
