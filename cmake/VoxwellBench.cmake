# Every bench/<name>.cpp is a Google Benchmark executable bench_<name>.
find_package(benchmark REQUIRED)
file(GLOB bench_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
foreach(src IN LISTS bench_sources)
  get_filename_component(n ${src} NAME_WE)
  add_executable(bench_${n} ${src})
  target_link_libraries(bench_${n} PRIVATE VoxwellMCP VoxwellCore voxwell_mcp_lib
    nlohmann_json::nlohmann_json benchmark::benchmark)
  target_compile_definitions(bench_${n} PRIVATE
    VOXWELL_MCP_EXE="$<TARGET_FILE:voxwell-mcp>" VOXWELL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_dependencies(bench_${n} voxwell-mcp)
  list(APPEND VOXWELL_BENCHES bench_${n})
endforeach()
# The stand-in app's start-up benchmark spawns the app itself.
if(TARGET bench_app_startup_bench AND TARGET voxwell-app)
  target_compile_definitions(bench_app_startup_bench PRIVATE VOXWELL_APP_EXE="$<TARGET_FILE:voxwell-app>")
  add_dependencies(bench_app_startup_bench voxwell-app)
endif()
# The echo canceller's benchmark measures libspeexdsp's canceller beside ours; nothing else links it.
if(TARGET bench_echo_canceller_bench)
  pkg_check_modules(SPEEXDSP REQUIRED IMPORTED_TARGET speexdsp)
  target_link_libraries(bench_echo_canceller_bench PRIVATE PkgConfig::SPEEXDSP)
endif()
