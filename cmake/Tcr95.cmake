# Shared helpers for the project's CMake files.
include_guard(GLOBAL)

# tcr95_add_test(NAME SOURCES src... [LIBS lib...] [LABELS label...] [QT])
# Builds a GoogleTest program into build/bin and registers its tests with
# CTest. Every program sees tests/support; QT gives it the shared Qt test
# main (one application object, Qt's offscreen platform).
function(tcr95_add_test name)
  cmake_parse_arguments(T "QT" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_QT)
    set(main tcr95_test_qt)
  else()
    set(main GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} tcr95_test_support ${main} GTest::gtest GTest::gmock Threads::Threads)
  set(env "TCR95_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR}" "TCR95_BIN_DIR=${CMAKE_BINARY_DIR}/bin")
  if(T_QT)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  # gtest_discover_tests splits list values of PROPERTIES into separate
  # words, so the environment comes through "cmake -E env" (used for the
  # test listing and for every test run), and LABELS only when given.
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${CMAKE_COMMAND};-E;env;${env}")
  set(props TIMEOUT 300)
  if(T_LABELS)
    list(APPEND props LABELS ${T_LABELS})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${props})
endfunction()

# tcr95_add_fuzzer(NAME SOURCES src... [LIBS lib...])
# Only in a TCR95_FUZZ build; corpus folder beside the CMakeLists.txt.
function(tcr95_add_fuzzer name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT TCR95_FUZZ)
    return()
  endif()
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()

# tcr95_add_subfolders([FUZZ_ONLY name])
# Adds every sub-folder of the current folder that has a CMakeLists.txt;
# in a fuzzing build with FUZZ_ONLY, only the folder of that name.
function(tcr95_add_subfolders)
  cmake_parse_arguments(S "" "FUZZ_ONLY" "" ${ARGN})
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      get_filename_component(name ${child} NAME)
      if(TCR95_FUZZ AND S_FUZZ_ONLY AND NOT name STREQUAL S_FUZZ_ONLY)
        continue()
      endif()
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

include(GoogleTest OPTIONAL)

# tcr95_soname(VAR LIBRARY FALLBACK)
# The SONAME of a shared library file (the name under which the program
# loads it at run time with dlopen), or FALLBACK when it cannot be read.
function(tcr95_soname var library fallback)
  set(name ${fallback})
  if(library AND CMAKE_OBJDUMP)
    execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${library}
      OUTPUT_VARIABLE dump ERROR_QUIET RESULT_VARIABLE failed)
    if(NOT failed AND dump MATCHES "SONAME +([^ \r\n]+)")
      set(name ${CMAKE_MATCH_1})
    endif()
  endif()
  set(${var} ${name} PARENT_SCOPE)
endfunction()
