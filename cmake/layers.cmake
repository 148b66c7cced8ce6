# Includes point one way: shell and tools on top, the processor at the bottom. The check runs
# with every build and fails it when a file includes a header from a folder its own may not use.
file(GLOB_RECURSE ZORBEL_LAYERED_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/processor/*.h ${CMAKE_SOURCE_DIR}/machine/*.h
  ${CMAKE_SOURCE_DIR}/machine/*.cpp ${CMAKE_SOURCE_DIR}/sound/*.h ${CMAKE_SOURCE_DIR}/sound/*.cpp
  ${CMAKE_SOURCE_DIR}/console_cpu/*.h ${CMAKE_SOURCE_DIR}/console_ppu/*.h
  ${CMAKE_SOURCE_DIR}/console_ppu/*.cpp ${CMAKE_SOURCE_DIR}/console_apu/*.h
  ${CMAKE_SOURCE_DIR}/console_apu/*.cpp ${CMAKE_SOURCE_DIR}/console/*.h
  ${CMAKE_SOURCE_DIR}/console/*.cpp
  ${CMAKE_SOURCE_DIR}/cartridge/*.h ${CMAKE_SOURCE_DIR}/cartridge/*.cpp
  ${CMAKE_SOURCE_DIR}/platform/*.h ${CMAKE_SOURCE_DIR}/platform/*.cpp
  ${CMAKE_SOURCE_DIR}/tools/*.h ${CMAKE_SOURCE_DIR}/tools/*.cpp
  ${CMAKE_SOURCE_DIR}/shell/*.h ${CMAKE_SOURCE_DIR}/shell/*.cpp)
set(ZORBEL_LAYER_STAMP ${CMAKE_BINARY_DIR}/layers.checked)
add_custom_command(
  OUTPUT ${ZORBEL_LAYER_STAMP}
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DSTAMP=${ZORBEL_LAYER_STAMP}
          -P ${CMAKE_SOURCE_DIR}/cmake/check_layers.cmake
  DEPENDS ${ZORBEL_LAYERED_SOURCES} ${CMAKE_SOURCE_DIR}/cmake/check_layers.cmake
  COMMENT "Checking that includes point one way")
add_custom_target(layer_check ALL DEPENDS ${ZORBEL_LAYER_STAMP})
foreach(library zorbel_machine zorbel_sound zorbel_console zorbel_cartridge)
  add_dependencies(${library} layer_check)
endforeach()
