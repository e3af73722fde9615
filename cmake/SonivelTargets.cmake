# Shared compile settings and the one-library-per-folder convention.

add_library(sonivel_options INTERFACE)
target_compile_options(sonivel_options INTERFACE -Wall -Wextra)
target_compile_definitions(sonivel_options INTERFACE
  SONIVEL_VERSION_STRING="${PROJECT_VERSION}"
  SONIVEL_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
  SONIVEL_VERSION_MINOR=${PROJECT_VERSION_MINOR}
  SONIVEL_VERSION_PATCH=${PROJECT_VERSION_PATCH}
  SONIVEL_VERSION_TWEAK=${PROJECT_VERSION_TWEAK})

if(SONIVEL_SANITIZE)
  set(_san -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${_san})
  add_link_options(-fsanitize=address,undefined)
endif()

# Collects every .cpp of a folder into one static library.  The folder's
# headers are reached as "<folder>/<Name>.h" from the repository root.
function(sonivel_folder_library target)
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${target} STATIC ${_sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC sonivel_options)
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# One GoogleTest executable per tested folder.
function(sonivel_test_executable target folder)
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  add_executable(${target} ${_sources})
  target_link_libraries(${target} PRIVATE sonivel_test_support ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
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
