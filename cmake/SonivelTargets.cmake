# Shared compile settings and the one-library-per-folder convention.

add_library(sonivel_options INTERFACE)
target_compile_options(sonivel_options INTERFACE -Wall -Wextra)
# GCC 12, optimising, warns of huge, out-of-bounds or overlapping copies
# or reads inside libstdc++'s own string concatenation ("." + name): false
# positives of that release (GCC bugs 105329 and 105651), gone in GCC 13.
# Only those four are silenced, and only in the optimised builds.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(sonivel_options INTERFACE
    "$<$<NOT:$<CONFIG:Debug>>:-Wno-stringop-overflow;-Wno-stringop-overread;-Wno-restrict;-Wno-array-bounds>")
endif()
target_compile_definitions(sonivel_options INTERFACE
  SONIVEL_VERSION_STRING="${PROJECT_VERSION}"
  SONIVEL_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
  SONIVEL_VERSION_MINOR=${PROJECT_VERSION_MINOR}
  SONIVEL_VERSION_PATCH=${PROJECT_VERSION_PATCH}
  SONIVEL_VERSION_TWEAK=${PROJECT_VERSION_TWEAK})

# LLVM's linker where it is installed: the test executables, the program and
# the benchmarks each link several megabytes of static libraries with line
# tables, in half the CPU time ld.bfd takes.
option(SONIVEL_LLD "Link with lld when it is installed" ON)
find_program(SONIVEL_LLD_PROGRAM ld.lld)
if(SONIVEL_LLD AND SONIVEL_LLD_PROGRAM)
  add_link_options(-fuse-ld=lld)
endif()

# Line tables only in the optimised build with debug information (the
# default, the tests' and the fuzzers'): backtraces and sanitizer reports
# keep their files and lines, and each file compiles a quarter faster than
# with the full description of every type and variable.  A debugging session
# wants a Debug build anyway.
add_compile_options($<$<CONFIG:RelWithDebInfo>:-g1>)

if(SONIVEL_SANITIZE)
  set(_san -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${_san})
  add_link_options(-fsanitize=address,undefined)
endif()

# Precompiled headers: most of a build's time went into parsing the same
# library headers in every file (the Qt module headers behind qcustomplot.h
# alone cost more than the rest of a typical window's file).
option(SONIVEL_PCH "Precompile the library headers that most files parse" ON)

# The standard library headers most engine files parse.  Only headers from
# outside the repository belong here: a change to one rebuilds every file of
# the target.  A header few files use stays out: loading a larger
# precompiled header costs every file (the JSON header, in a fifth of the
# files, made the others slower than with no precompiled header at all).
set(SONIVEL_ENGINE_PCH
  <algorithm> <array> <atomic> <chrono> <cmath> <cstddef> <cstdint> <cstring>
  <filesystem> <functional> <limits> <map> <memory> <mutex> <optional> <span>
  <sstream> <stdexcept> <string> <string_view> <thread> <utility> <vector>)

# A source compiled with options of its own (an instruction set, say) cannot
# use its target's precompiled header, nor share a batch with other files
# (the batch would take its options); it is compiled alone, without either.
function(_sonivel_compile_alone_where_options_differ target)
  get_target_property(_sources ${target} SOURCES)
  foreach(_source IN LISTS _sources)
    foreach(_property COMPILE_OPTIONS COMPILE_FLAGS COMPILE_DEFINITIONS)
      get_source_file_property(_value ${_source} ${_property})
      if(_value)
        set_source_files_properties(${_source} PROPERTIES
          SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endforeach()
endfunction()

# Precompiles the given headers for a target of two or more sources.
function(sonivel_precompile_headers target)
  get_target_property(_sources ${target} SOURCES)
  list(LENGTH _sources _count)
  if(NOT SONIVEL_PCH OR _count LESS 2)
    return()
  endif()
  target_precompile_headers(${target} PRIVATE ${ARGN})
  _sonivel_compile_alone_later(${target})
endfunction()

# The check for sources with options of their own runs when the calling
# CMakeLists.txt has set them all; once per target.
function(_sonivel_compile_alone_later target)
  get_target_property(_deferred ${target} _SONIVEL_ALONE_CHECK)
  if(NOT _deferred)
    set_target_properties(${target} PROPERTIES _SONIVEL_ALONE_CHECK ON)
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _sonivel_compile_alone_where_options_differ [[${target}]])")
  endif()
endfunction()

# Unity build: a target's files are compiled in batches, so the headers they
# share are parsed once per batch.  What a file keeps in its anonymous
# namespace therefore shares a batch with its neighbours' and must not clash.
# Off with -DSONIVEL_UNITY=OFF (to find which file a message comes from, say).
option(SONIVEL_UNITY "Compile each library's files in batches (unity build)" ON)
set(SONIVEL_ENGINE_UNITY_BATCH 8 CACHE STRING "Files per batch in the engine libraries")
function(sonivel_unity_build target batch_size)
  if(SONIVEL_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch_size})
    _sonivel_compile_alone_later(${target})
  endif()
endfunction()

# The same for test and benchmark executables.  A fixture in a test file's
# anonymous namespace is the base of the file's tests; in a batch, GCC takes
# the included file for a header and warns of that.
function(sonivel_unity_build_tests target batch_size)
  sonivel_unity_build(${target} ${batch_size})
  if(SONIVEL_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# Collects every .cpp of a folder into one static library.  The folder's
# headers are reached as "<folder>/<Name>.h" from the repository root.
function(sonivel_folder_library target)
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${target} STATIC ${_sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC sonivel_options)
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  sonivel_precompile_headers(${target} ${SONIVEL_ENGINE_PCH})
  sonivel_unity_build(${target} ${SONIVEL_ENGINE_UNITY_BATCH})
endfunction()

# One GoogleTest executable per tested folder.
function(sonivel_test_executable target folder)
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  add_executable(${target} ${_sources})
  target_link_libraries(${target} PRIVATE sonivel_test_support ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  sonivel_precompile_headers(${target} ${SONIVEL_ENGINE_PCH} <gtest/gtest.h>)
  sonivel_unity_build_tests(${target} 8)
  gtest_discover_tests(${target}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "SONIVEL_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/data")
endfunction()

# A folder library that may not hold sources yet: it is then an interface
# library carrying the same include path and links.
function(sonivel_folder_library_or_interface target)
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(_sources)
    sonivel_folder_library(${target})
    set(_scope PUBLIC)
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE sonivel_options)
    set(_scope INTERFACE)
  endif()
  set(SONIVEL_LINK_SCOPE ${_scope} PARENT_SCOPE)
endfunction()
