# Scene files: the RF readers, the scene schema, a benchmark and fuzz targets.
set(_rf_writer ${CMAKE_SOURCE_DIR}/tests/tools/RfBinaryWriter.cpp)
foreach(name rf_document_test scene_desc_test)
  ryno_add_test(api_${name} SOURCES ${name}.cpp ${_rf_writer} LIBS ryno_scenefiles)
  target_include_directories(api_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/tools)
endforeach()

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
