# kv_library(NAME DEPS ...): one static library per src/ folder, from every
# source file in that folder and its subfolders.
function(kv_library name)
  cmake_parse_arguments(KV "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  add_library(kv_${name} STATIC ${srcs})
  target_include_directories(kv_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(kv_${name} PUBLIC ${KV_DEPS})
  target_compile_options(kv_${name} PRIVATE -Wall -Wextra)
endfunction()

# kv_test_folder(NAME DEPS ...): every *_test.cpp in tests/NAME becomes part of
# one test program; each GoogleTest case is its own CTest test.
function(kv_test_folder name)
  cmake_parse_arguments(KV "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  if(NOT srcs)
    return()
  endif()
  add_executable(test_${name} ${srcs})
  target_link_libraries(test_${name} PRIVATE kv_test_support ${KV_DEPS})
  # Fixture files are read from the source tree.
  target_compile_definitions(test_${name} PRIVATE KV_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}/tests")
  gtest_discover_tests(test_${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
endfunction()
