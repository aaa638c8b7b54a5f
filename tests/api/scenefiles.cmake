# Scene files: the RF readers, the scene schema, a benchmark and fuzz targets.
set(_rf_writer ${CMAKE_SOURCE_DIR}/tests/tools/RfBinaryWriter.cpp)
foreach(name rf_document_test scene_desc_test)
  ryno_add_test(api_${name} SOURCES ${name}.cpp ${_rf_writer} LIBS ryno_scenefiles)
  target_include_directories(api_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/tools)
endforeach()

# Scene time and live-update decisions; the time test also runs under UBSan with the degenerate
# scenes (no frame step, fps 0, a point cache of length 0).
ryno_add_test(api_scene_time_test SOURCES scene_time_test.cpp LIBS ryno_scenefiles)
ryno_add_test(api_scene_update_plan_test SOURCES scene_update_plan_test.cpp LIBS ryno_scenefiles)
set(_scenefiles_sources)
foreach(source RyRfBinaryReader RyRfDocument RyRfParse RyRfTextReader RySceneCompare RySceneEvaluate RySceneFile
               RySceneNozzles RySceneSampling RySceneTime RySceneUpdatePlan)
  list(APPEND _scenefiles_sources ${CMAKE_SOURCE_DIR}/api/${source}.cpp)
endforeach()
ryno_add_test(api_scene_time_ubsan SOURCES scene_time_test.cpp ${_scenefiles_sources} LIBS ryno_core)
target_include_directories(api_scene_time_ubsan PRIVATE ${CMAKE_SOURCE_DIR}/api)
target_compile_options(api_scene_time_ubsan PRIVATE -fsanitize=undefined,float-cast-overflow,float-divide-by-zero
  -fno-sanitize-recover=all -fno-omit-frame-pointer)
target_link_options(api_scene_time_ubsan PRIVATE -fsanitize=undefined,float-cast-overflow,float-divide-by-zero)

ryno_add_test(api_rf_load_bench LABEL bench TIMEOUT 900 SOURCES rf_load_bench.cpp ${_rf_writer} LIBS ryno_scenefiles)
target_include_directories(api_rf_load_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/tools)

# With clang the targets are libFuzzer programs run for three minutes each; with other compilers
# they replay their seeds (and every truncation of them).
foreach(form text binary)
  set(target api_rf_${form}_fuzz)
  add_executable(${target} fuzz/rf_fuzz_target.cpp)
  target_link_libraries(${target} PRIVATE ryno_scenefiles)
  if(form STREQUAL "binary")
    target_compile_definitions(${target} PRIVATE RF_FUZZ_BINARY)
  endif()
  set(_seeds ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/seeds-${form})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
    set(_corpus ${CMAKE_CURRENT_BINARY_DIR}/corpus-${form})
    file(MAKE_DIRECTORY ${_corpus})
    add_test(NAME ${target} COMMAND ${target} -max_total_time=180 -error_exitcode=1 ${_corpus} ${_seeds})
  else()
    target_sources(${target} PRIVATE fuzz/rf_fuzz_replay.cpp)
    add_test(NAME ${target} COMMAND ${target} ${_seeds})
  endif()
  set_tests_properties(${target} PROPERTIES LABELS fuzz TIMEOUT 600)
endforeach()
