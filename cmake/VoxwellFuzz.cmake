# Every fuzz/<name>.cpp is a libFuzzer target fuzz_<name>; its seed corpus is fuzz/corpus/<name>/.
# Targets named app_* fuzz the stand-in app's own readers and link its library as well.
file(GLOB fuzz_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*.cpp)
foreach(src IN LISTS fuzz_sources)
  get_filename_component(n ${src} NAME_WE)
  add_executable(fuzz_${n} ${src})
  target_link_libraries(fuzz_${n} PRIVATE VoxwellMCP VoxwellCore)
  if(n MATCHES "^app_" AND TARGET voxwell_app_lib)
    target_link_libraries(fuzz_${n} PRIVATE voxwell_app_lib)
  endif()
  target_link_options(fuzz_${n} PRIVATE -fsanitize=fuzzer)
endforeach()
