# The fuzz targets, one per fuzz/fuzz_*.cpp, with what each links and the few
# sources it takes along; read by the fuzz build (libFuzzer, ./kv fuzz) and
# by the test build, which builds every target with a main of its own and
# runs its seeds once, so a target that no longer builds fails ./kv test.
get_filename_component(KV_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR} ABSOLUTE)
get_filename_component(KV_FUZZ_ROOT ${KV_FUZZ_DIR}/.. ABSOLUTE)

file(GLOB KV_FUZZ_SOURCES CONFIGURE_DEPENDS ${KV_FUZZ_DIR}/fuzz_*.cpp)
set(KV_FUZZ_LIBS kv_videofile kv_imaging kv_videoheader kv_core)

# The marathon files' targets take along the few sources that read and write
# those files: their libraries also hold windows.
set(kv_fuzz_marathon_xml_srcs ${KV_FUZZ_ROOT}/src/marathon/marathon_file.cpp)
set(kv_fuzz_marathon_results_srcs ${KV_FUZZ_ROOT}/src/marathon/marathon_results.cpp
    ${KV_FUZZ_ROOT}/src/marathon/start_time.cpp ${KV_FUZZ_ROOT}/src/results/result_xml.cpp)
set(kv_fuzz_extra_fuzz_marathon_xml ${kv_fuzz_marathon_xml_srcs})
set(kv_fuzz_extra_fuzz_marathon_results ${kv_fuzz_marathon_results_srcs})

# kv_fuzz_programs(SUFFIX [sources...]): one program fuzz_<target><SUFFIX> per
# target, built with the extra sources given (a main, or none for libFuzzer's).
# Their names go into KV_FUZZ_PROGRAMS.
function(kv_fuzz_programs suffix)
  set(programs)
  foreach(src ${KV_FUZZ_SOURCES})
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name}${suffix} ${src} ${kv_fuzz_extra_${name}} ${ARGN})
    target_include_directories(${name}${suffix} PRIVATE ${KV_FUZZ_ROOT}/src)
    target_link_libraries(${name}${suffix} PRIVATE ${KV_FUZZ_LIBS})
    list(APPEND programs ${name})
  endforeach()
  set(KV_FUZZ_PROGRAMS ${programs} PARENT_SCOPE)
endfunction()

# kv_fuzz_seed_maker(NAME): the program that writes every target's starting
# inputs: small heats made by the writing path, their header documents,
# JPEGs and a settings file.
function(kv_fuzz_seed_maker name)
  add_executable(${name} ${KV_FUZZ_DIR}/make_seeds.cpp ${kv_fuzz_marathon_xml_srcs}
                         ${kv_fuzz_marathon_results_srcs})
  target_include_directories(${name} PRIVATE ${KV_FUZZ_ROOT}/src ${KV_FUZZ_DIR}
                                             ${KV_FUZZ_ROOT}/tests/videofile)
  target_link_libraries(${name} PRIVATE ${KV_FUZZ_LIBS})
endfunction()
