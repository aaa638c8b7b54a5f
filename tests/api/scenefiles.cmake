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

# Fuzz targets for the text and binary readers.
foreach(form text binary)
  if(form STREQUAL "binary")
    set(_definitions RF_FUZZ_BINARY)
  else()
    set(_definitions "")
  endif()
  ryno_add_fuzz(api_rf_${form}_fuzz SOURCES fuzz/rf_fuzz_target.cpp LIBS ryno_scenefiles
    SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/seeds-${form} DEFINITIONS ${_definitions})
endforeach()
