# Cartridges that check details of the picture unit in the console model (roms/console), each
# leaving its verdict at $6000 (roms/boards/board_test.inc); tests/console reads them.
set(ZORBEL_CONSOLE_ROM_DIR ${CMAKE_CURRENT_SOURCE_DIR}/console)
foreach(rom oam_corruption_test)
  set(out ${ZORBEL_ROM_OUT}/${rom}.nes)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CA65} -I ${CMAKE_CURRENT_SOURCE_DIR} -I ${CMAKE_CURRENT_SOURCE_DIR}/boards
            -o ${ZORBEL_ROM_OUT}/${rom}.o ${ZORBEL_CONSOLE_ROM_DIR}/${rom}.s
    COMMAND ${LD65} -C ${ZORBEL_CONSOLE_ROM_DIR}/console.cfg -o ${out} ${ZORBEL_ROM_OUT}/${rom}.o
    DEPENDS ${ZORBEL_CONSOLE_ROM_DIR}/${rom}.s ${ZORBEL_CONSOLE_ROM_DIR}/console.cfg
            ${CMAKE_CURRENT_SOURCE_DIR}/boards/board_test.inc ${CMAKE_CURRENT_SOURCE_DIR}/nes.inc
    COMMENT "Assembling ${rom}.nes")
  add_custom_target(rom_${rom} ALL DEPENDS ${out})
endforeach()
