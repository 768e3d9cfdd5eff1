# lld links the large test programs several times faster than the default
# linker, where it is installed (scripts/setup.sh installs it).
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" BREW_HAVE_LLD)

# Shared build settings for every target of the project.
add_library(brew_options INTERFACE)
if(BREW_HAVE_LLD)
  target_link_options(brew_options INTERFACE -fuse-ld=lld)
endif()
target_compile_options(brew_options INTERFACE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
# CI builds with this on, so a new warning fails the build instead of piling up.
option(BREW_WERROR "Treat compiler warnings as errors" OFF)
if(BREW_WERROR)
  target_compile_options(brew_options INTERFACE -Werror)
endif()
target_compile_definitions(brew_options INTERFACE GLM_FORCE_CTOR_INIT GLM_ENABLE_EXPERIMENTAL
  $<$<CONFIG:Debug>:BREW_DEBUG_BUILD=1>)
target_include_directories(brew_options INTERFACE ${PROJECT_SOURCE_DIR})
if(BREW_SANITIZE)
  target_compile_options(brew_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(brew_options INTERFACE -fsanitize=address,undefined)
endif()

# brew_library(name SOURCES ... DEPS ...): one library per engine module, or the
# game library. An engine module (engine_*) may include the engine's internal/
# headers; nothing else may (engine/core/internal/EngineOnly.h stops the build).
function(brew_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC brew_options ${ARG_DEPS})
  if(name MATCHES "^engine_")
    target_compile_definitions(${name} PRIVATE BREW_ENGINE_INTERNAL=1)
  endif()
endfunction()

# brew_test_sources(target): a test program's own sources compile at -Og in the
# optimised builds. They are set-up and assertions, which take a quarter to a
# half longer to compile at -O2 for nothing the tests need (-O1 saves less);
# the code under test, in the libraries, keeps the build's own flags.
function(brew_test_sources target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-Og>)
endfunction()

# brew_test(name SOURCES ... DEPS ...): one GoogleTest program, its cases listed in CTest.
# The test world installs the engine, and the game's classes too when the
# program links the game. The engine's own tests may look at its internals.
function(brew_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  brew_test_sources(${name})
  if(game IN_LIST ARG_DEPS)
    set(install test_install_game)
  else()
    set(install test_install_engine)
  endif()
  target_link_libraries(${name} PRIVATE brew_options test_support ${install} ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  if(CMAKE_CURRENT_SOURCE_DIR MATCHES "/tests/engine(/|$)")
    target_compile_definitions(${name} PRIVATE BREW_ENGINE_INTERNAL=1)
  endif()
  # ctest runs many drawing tests at once; the software renderer would give
  # each of them a thread per core and they would spend their time waiting.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    PROPERTIES ENVIRONMENT "BREW_RESOURCES=${PROJECT_SOURCE_DIR}/Resources"
    ENVIRONMENT_MODIFICATION "LP_NUM_THREADS=set:${BREW_TEST_RENDER_THREADS}")
endfunction()

# brew_timed_tests(target DEFAULT seconds [LIMITS "Filter=seconds" ...]): the
# target's cases in CTest, each with the time limit of the first filter (a GoogleTest filter, ':'
# between patterns) it matches, the rest with DEFAULT; a limit set on a test overrides the
# command line's --timeout.
function(brew_timed_tests target)
  cmake_parse_arguments(ARG "" "DEFAULT" "LIMITS" ${ARGN})
  set(taken "")
  set(groups "")
  foreach(pair IN LISTS ARG_LIMITS)
    string(FIND "${pair}" "=" eq REVERSE)
    string(SUBSTRING "${pair}" 0 ${eq} filter)
    math(EXPR from "${eq} + 1")
    string(SUBSTRING "${pair}" ${from} -1 seconds)
    if(taken)
      list(APPEND groups "${filter}-${taken}=${seconds}")
      set(taken "${taken}:${filter}")
    else()
      list(APPEND groups "${filter}=${seconds}")
      set(taken "${filter}")
    endif()
  endforeach()
  if(taken)
    list(APPEND groups "*-${taken}=${ARG_DEFAULT}")
  else()
    list(APPEND groups "*=${ARG_DEFAULT}")
  endif()
  foreach(group IN LISTS groups)
    string(FIND "${group}" "=" eq REVERSE)
    string(SUBSTRING "${group}" 0 ${eq} filter)
    math(EXPR from "${eq} + 1")
    string(SUBSTRING "${group}" ${from} -1 seconds)
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      TEST_FILTER "${filter}"
      PROPERTIES ENVIRONMENT "BREW_RESOURCES=${PROJECT_SOURCE_DIR}/Resources"
      ENVIRONMENT_MODIFICATION "LP_NUM_THREADS=set:${BREW_TEST_RENDER_THREADS}" TIMEOUT ${seconds})
  endforeach()
endfunction()

# brew_bench(name SOURCES ... DEPS ...): one Google Benchmark program.
function(brew_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE brew_options ${ARG_DEPS} benchmark::benchmark)
endfunction()

# The engine modules that exist in this tree, for game folders that link them all.
function(brew_engine_targets out)
  set(list)
  foreach(m IN LISTS BREW_ENGINE_MODULES)
    if(TARGET engine_${m})
      list(APPEND list engine_${m})
    endif()
  endforeach()
  set(${out} ${list} PARENT_SCOPE)
endfunction()

# brew_game_library(name FOLDERS ...): the one game library, from every .cpp of
# the listed folders (each folder on its own, not its subfolders).
function(brew_game_library name)
  cmake_parse_arguments(ARG "" "" "FOLDERS" ${ARGN})
  set(sources)
  foreach(f IN LISTS ARG_FOLDERS)
    file(GLOB folder_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${f}/*.cpp)
    list(APPEND sources ${folder_sources})
  endforeach()
  brew_engine_targets(engine)
  brew_library(${name} SOURCES ${sources} DEPS ${engine})
endfunction()

# brew_game_tests(name DEPS ...): one test program from every *Test.cpp in the folder.
function(brew_game_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
  if(sources)
    brew_test(${name} SOURCES ${sources} DEPS ${ARG_DEPS})
  endif()
endfunction()
