# hop_library(NAME SOURCES ... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
#   A library of the engine or the game, compiled once as NAME_objects and linked twice: as the
#   shared library NAME, which the tests and tools link, and into the game's program itself
#   (hop_link_program), which loads no library of ours at start-up. Compile settings of a
#   library therefore go on NAME_objects. Component types and engine systems register in
#   static initialisers, which run when the library loads: so programs load every library
#   they name, used or not (see hop_link_whole).
#   The library's folder under src/ places it in the layers of cmake/Layers.cmake: its links are
#   checked when CMake configures, and the #include lines of its folder before it builds.
function(hop_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  hop_layer_of("${folder}" level)
  if(level STREQUAL "")
    message(FATAL_ERROR "src/${folder} has no level: add it to HOP_LAYERS in cmake/Layers.cmake")
  endif()
  file(GLOB files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${name}.includes.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR}/src -DFOLDER=${folder} -DSTAMP=${stamp}
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake
    DEPENDS ${files} ${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake
            ${PROJECT_SOURCE_DIR}/cmake/Layers.cmake
    COMMENT "Checking the includes of src/${folder}")
  add_library(${name}_objects OBJECT ${ARG_SOURCES} ${stamp})
  target_include_directories(${name}_objects PUBLIC ${PROJECT_SOURCE_DIR}/src)
  # Our libraries lend the objects their compile settings only; their code is linked once.
  list(TRANSFORM ARG_PUBLIC_DEPS REPLACE "^(hop_.*)$" "\\1_objects" OUTPUT_VARIABLE public_objects)
  list(TRANSFORM ARG_PRIVATE_DEPS REPLACE "^(hop_.*)$" "\\1_objects" OUTPUT_VARIABLE private_objects)
  # The program leaves out of its link the libraries it loads late (cmake/LateLibraries.cmake).
  foreach(kind IN ITEMS public private)
    set(deps "")
    foreach(dep IN LISTS ${kind}_objects)
      hop_late_dep("${dep}" dep)
      list(APPEND deps "${dep}")
    endforeach()
    set(${kind}_objects ${deps})
  endforeach()
  target_link_libraries(${name}_objects PUBLIC ${public_objects} PRIVATE ${private_objects})
  hop_warnings(${name}_objects)

  add_library(${name} SHARED $<TARGET_OBJECTS:${name}_objects>)
  set_target_properties(${name} PROPERTIES HOP_FOLDER ${folder})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  set_property(GLOBAL APPEND PROPERTY HOP_LIBRARIES ${name})
endfunction()

# hop_link_program(TARGET): links the objects of every library into the program, those of a
# library after those of the libraries it uses, so that static initialisers run in the order
# they would as loaded libraries. One executable binds its own calls when it is linked: a
# start-up resolves symbols only against the system's libraries, not twenty of ours.
function(hop_link_program target)
  get_property(libraries GLOBAL PROPERTY HOP_LIBRARIES)
  set(ordered "")
  set(pending ${libraries})
  while(pending)
    set(placed FALSE)
    foreach(lib IN LISTS pending)
      get_target_property(deps ${lib} LINK_LIBRARIES)
      set(ready TRUE)
      foreach(dep IN LISTS deps)
        if(dep IN_LIST libraries AND NOT dep IN_LIST ordered)
          set(ready FALSE)
        endif()
      endforeach()
      if(ready)
        list(APPEND ordered ${lib})
        list(REMOVE_ITEM pending ${lib})
        set(placed TRUE)
      endif()
    endforeach()
    if(NOT placed)
      message(FATAL_ERROR "Libraries that use each other: ${pending}")
    endif()
  endwhile()
  list(TRANSFORM ordered APPEND _objects)
  target_link_libraries(${target} PRIVATE ${ordered})
endfunction()

function(hop_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
  if(HOP_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  target_compile_definitions(${target} PRIVATE HOP_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endfunction()

# Links libraries whole, so that their component registrations are kept.
# Links libraries so that each one loads, even when nothing calls into it.
function(hop_link_whole target)
  target_link_options(${target} PRIVATE "LINKER:--no-as-needed")
  target_link_libraries(${target} PRIVATE ${ARGN})
endfunction()

# Every test runs with fatal assertions and with its temporary files in the build tree, never in
# the system's temporary directory (tests/support/TempFolder.h removes what each test makes).
# Mesa's shader cache stays off: it writes to the user's home, and its thread, stopped by
# Mesa at exit, races the leak checker's scan of threads (a crash of the checker on 2 cores).
set(HOP_TEST_TMPDIR ${CMAKE_BINARY_DIR}/test-tmp)
file(MAKE_DIRECTORY ${HOP_TEST_TMPDIR})
set(HOP_TEST_ENVIRONMENT SDL_AUDIODRIVER=dummy HOP_ASSERTS=fatal TMPDIR=${HOP_TEST_TMPDIR}
    MESA_SHADER_CACHE_DISABLE=true)

# hop_test_environment(TEST ...): the test environment for tests made with add_test.
function(hop_test_environment)
  set_property(TEST ${ARGN} APPEND PROPERTY ENVIRONMENT ${HOP_TEST_ENVIRONMENT})
endfunction()

# hop_test(NAME SOURCES ... LIBS ... LABEL label [ENV k=v ...])
function(hop_test name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  hop_warnings(${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  hop_link_whole(${name} ${ARG_LIBS})
  target_link_libraries(${name} PRIVATE hop_test_support GTest::gtest GTest::gtest_main GTest::gmock)
  target_precompile_headers(${name} PRIVATE <gtest/gtest.h>)
  include(GoogleTest)
  # Fatal assertions and the temporary directory are set by the program itself
  # (tests/support/TestProgram.cpp), so a test run by hand behaves as under ctest.
  target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/TestProgram.cpp)
  target_compile_definitions(${name} PRIVATE HOP_TEST_TMPDIR="${HOP_TEST_TMPDIR}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS "${ARG_LABEL}" ENVIRONMENT SDL_AUDIODRIVER=dummy)
  # The whole environment is set by a file ctest reads after the discovered tests: CMake 3.25's
  # discovery flattens a list-valued ENVIRONMENT in PROPERTIES and keeps only its first entry.
  # (Tests whose names hold square brackets are left out of the discovered list, so they keep
  # the one entry above.)
  set(environment ${HOP_TEST_ENVIRONMENT} ${ARG_ENV})
  list(REMOVE_ITEM environment SDL_AUDIODRIVER=dummy)  # given above, and ctest adds to it
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake)
  file(WRITE ${file} "if(DEFINED ${name}_TESTS)\n"
                     "  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT [==[${environment}]==])\n"
                     "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()
