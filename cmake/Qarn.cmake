# Build helpers shared by the source, test, bench and fuzz trees.

# A layer's library takes every .cpp below src/<dir>.
function(qarn_layer target dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${dir}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "/src/app/main\\.cpp$")  # the program's own
  if(NOT srcs)
    set(srcs ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
endfunction()

# One GoogleTest executable per layer: every .cpp below tests/<dir> (less the
# paths matching EXCLUDE), linked with the support of `level` (platform,
# compositor or engine; see tests/CMakeLists.txt). Files named x11_*.cpp need
# an X server and form their own suite (qarn_x11_suite).
function(qarn_test_suite name dir level)
  cmake_parse_arguments(ARG "" "EXCLUDE" "" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "/x11_[^/]*\\.cpp$")
  if(ARG_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${QARN_SUPPORT_${level}} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE QARN_BINARY="$<TARGET_FILE:qarn>"
    QARN_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  add_dependencies(${name} qarn)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT 300)
endfunction()

# fuzz/<name>.cpp defines LLVMFuzzerTestOneInput. With clang it becomes a
# libFuzzer binary (target fuzz_<name>, run for a while by scripts/fuzz.sh);
# in every build it is also a replay test that runs the seeds and a bounded,
# seeded mutation loop over them. Seeds come from fuzz/corpus/<name>/ (when
# present) and from the target's optional `qarnFuzzSeeds` generator;
# `fuzz_replay_<name> --write-seeds DIR` writes them out for the libFuzzer
# binary, and `fuzz_replay_<name> FILE` replays one input.
function(qarn_fuzz name)
  set(src ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
  add_executable(fuzz_replay_${name} ${src} ${CMAKE_CURRENT_SOURCE_DIR}/replay_main.cpp)
  target_link_libraries(fuzz_replay_${name} PRIVATE ${QARN_SUPPORT_engine})
  target_compile_definitions(fuzz_replay_${name} PRIVATE QARN_FUZZ_NAME="${name}")
  add_test(NAME fuzz_replay.${name}
    COMMAND fuzz_replay_${name} ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
  set_tests_properties(fuzz_replay.${name} PROPERTIES TIMEOUT 300)
  if(QARN_FUZZ_CLANG)
    add_executable(fuzz_${name} ${src})
    target_link_libraries(fuzz_${name} PRIVATE ${QARN_SUPPORT_engine})
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  endif()
endfunction()

# The suites that need a real X server run under xvfb-run.
function(qarn_x11_suite name)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/x11_*.cpp)
  find_program(XVFB_RUN xvfb-run)
  if(NOT srcs OR NOT XVFB_RUN OR NOT TARGET PkgConfig::X11)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${QARN_SUPPORT_engine} PkgConfig::X11 GTest::gtest GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24"
    env SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES TIMEOUT 300)
endfunction()
