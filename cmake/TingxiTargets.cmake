# Warnings for our own code; outside headers come in as SYSTEM includes. They fail the build only
# where this is the top-level project: another project's compiler may warn where ours does not.
function(tingxi_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
  if(TINGXI_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  # GCC 12 at -O3 reports false overlaps and over-reads inside inlined std::string code
  # (-Wrestrict, -Wstringop-overread); they are left out of the optimised builds only.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE
      $<$<CONFIG:Release,MinSizeRel>:-Wno-restrict -Wno-stringop-overread>)
  endif()
endfunction()

# One static library per source folder; its sources are the folder's .cpp files.
# Headers are included by folder from the project root ("services/HttpRequest.h").
function(tingxi_library name)
  cmake_parse_arguments(ARG "" "" "PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${TINGXI_ROOT})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
    target_compile_features(${name} PUBLIC cxx_std_20)
    tingxi_warnings(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${TINGXI_ROOT})
    target_link_libraries(${name} INTERFACE ${ARG_PUBLIC_LIBS})
    target_compile_features(${name} INTERFACE cxx_std_20)
  endif()
endfunction()

# Test code (the test programs and their support) is built to compile fast and still give file and
# line in a failure's stack; the code under test keeps the build type's flags, as it ships. The
# later -O and -g options win over the build type's. All of it is position-independent as Qt asks
# of its users, so that the one precompiled header, built with the same options, fits every program.
set(TINGXI_TEST_CODE_FLAGS -Og -g1 -fPIC)
function(tingxi_test_code target)
  target_compile_options(${target} PRIVATE ${TINGXI_TEST_CODE_FLAGS})
  # Through a precompiled header GCC 12 loses the standard library's system-header status and
  # reports its known false positives on inlined std::string code, which plain builds never see.
  target_compile_options(${target} PRIVATE
    $<$<CXX_COMPILER_ID:GNU>:-Wno-array-bounds -Wno-restrict -Wno-stringop-overflow>)
  tingxi_warnings(${target})
endfunction()

# One GoogleTest program per test folder, every .cpp in it; tests are found by CTest at run time.
# Every program compiles with the precompiled header of the test support library, which is built
# once with the same flags (tests/support). WEB marks programs that start the browser engine: their
# tests take turns with each other, since a handful of engines starting at once on a small machine
# push page loads past their time-outs. The sanitizer builds leave them out: the engine's own
# allocator and AddressSanitizer do not mix. THREADS marks the programs whose code runs on more
# than one thread; the ThreadSanitizer build has only those.
function(tingxi_test name)
  # WEB: the program runs web views (it takes turns with the other such programs); WIDGETS: it
  # needs the widgets' application object without running web views; NO_GRAPHICS: it never draws,
  # so it makes no application object at all (every other program makes one in its main).
  cmake_parse_arguments(ARG "WEB;WIDGETS;THREADS;NO_GRAPHICS" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources OR (ARG_WEB AND (TINGXI_SANITIZE OR TINGXI_SANITIZE_THREAD))
     OR (TINGXI_SANITIZE_THREAD AND NOT ARG_THREADS))
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} tingxi_test_support GTest::gtest GTest::gmock)
  if(ARG_WEB OR ARG_WIDGETS)
    target_link_libraries(${name} PRIVATE tingxi_widgets_test_application platform_packages Qt6::Widgets)
  elseif(NOT ARG_NO_GRAPHICS)
    target_link_libraries(${name} PRIVATE tingxi_graphics_test_application platform_graphics)
  endif()
  target_precompile_headers(${name} REUSE_FROM tingxi_test_support)
  tingxi_test_code(${name})
  add_dependencies(tingxi_test_programs ${name})
  set(lock "")
  if(ARG_WEB)
    set(lock RESOURCE_LOCK webengine)
  endif()
  set(environment "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8;QTWEBENGINE_DISABLE_SANDBOX=1")
  if(TINGXI_SANITIZE_THREAD)
    # The first race ends the program, so the test that met it fails; the suppressions say why
    # the uninstrumented libraries' own threads are not judged.
    list(APPEND environment
      "TSAN_OPTIONS=halt_on_error=1 second_deadlock_stack=1 suppressions=${TINGXI_ROOT}/tests/support/ThreadSanitizer.supp")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "${environment}" ${lock})
endfunction()
