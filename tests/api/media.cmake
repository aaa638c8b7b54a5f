# Music and watches. The test tone is encoded by Debian's lame at build time; music tests run
# on SDL's dummy audio driver, whose clock runs in real time without a sound device.
find_program(LAME_EXECUTABLE lame REQUIRED)
set(_tone_wav ${CMAKE_CURRENT_BINARY_DIR}/tone.wav)
set(_tone_mp3 ${CMAKE_CURRENT_BINARY_DIR}/tone.mp3)
add_custom_command(OUTPUT ${_tone_mp3}
  COMMAND ryno_tone_wav ${_tone_wav} 2000
  COMMAND ${LAME_EXECUTABLE} --quiet -b 128 ${_tone_wav} ${_tone_mp3}
  DEPENDS ryno_tone_wav
  COMMENT "Encoding the test tone")
add_custom_target(api_tone_fixture DEPENDS ${_tone_mp3})

foreach(name music_test music_player_test watches_test music_load_bench)
  if(name MATCHES "bench$")
    ryno_add_test(api_${name} LABEL bench TIMEOUT 600 SOURCES ${name}.cpp LIBS ryno_api ryno_core)
  else()
    ryno_add_test(api_${name} LABEL unit SOURCES ${name}.cpp LIBS ryno_api ryno_core)
  endif()
  target_include_directories(api_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/tools ${CMAKE_SOURCE_DIR}/tests/core)
  target_compile_definitions(api_${name} PRIVATE RYNO_TONE_MP3="${_tone_mp3}" RYNO_LAME="${LAME_EXECUTABLE}")
  add_dependencies(api_${name} api_tone_fixture)
  set_tests_properties(api_${name} PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy")
endforeach()
find_package(libzip REQUIRED)
target_link_libraries(api_music_test PRIVATE libzip::zip)
