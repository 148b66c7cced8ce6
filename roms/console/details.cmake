# Our cartridges for the console's own details (roms/console), mapper 0 with the verdict at $6000
# (roms/boards/board_test.inc), built into the console folder; their targets are listed in the
# global property ZORBEL_CONSOLE_DETAIL_ROMS.
set(ZORBEL_CONSOLE_DETAIL_DIR ${CMAKE_CURRENT_SOURCE_DIR}/console)
set(ZORBEL_CONSOLE_DETAIL_OUT ${ZORBEL_ROM_OUT}/console)
file(MAKE_DIRECTORY ${ZORBEL_CONSOLE_DETAIL_OUT})

#   zorbel_console_rom(name config): roms/console/name.s linked with the layout `config`.
function(zorbel_console_rom name config)
  set(source ${ZORBEL_CONSOLE_DETAIL_DIR}/${name}.s)
  set(obj ${ZORBEL_CONSOLE_DETAIL_OUT}/${name}.o)
  set(out ${ZORBEL_CONSOLE_DETAIL_OUT}/${name}.nes)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CA65} -I ${CMAKE_CURRENT_SOURCE_DIR} -I ${CMAKE_CURRENT_SOURCE_DIR}/boards
            -I ${ZORBEL_CONSOLE_DETAIL_DIR} -o ${obj} ${source}
    COMMAND ${LD65} -C ${config} -o ${out} ${obj}
    DEPENDS ${source} ${config}
            ${ZORBEL_CONSOLE_DETAIL_DIR}/console_check.inc
            ${CMAKE_CURRENT_SOURCE_DIR}/boards/board_test.inc ${CMAKE_CURRENT_SOURCE_DIR}/nes.inc
    COMMENT "Assembling console/${name}.nes")
  add_custom_target(rom_${name} ALL DEPENDS ${out})
  set_property(GLOBAL APPEND PROPERTY ZORBEL_CONSOLE_DETAIL_ROMS rom_${name})
endfunction()

foreach(name region_timing_test unofficial_stores_test frame_irq_test joypad_read_test
    ppu_rendering_reads_test)
  zorbel_console_rom(${name} ${ZORBEL_CONSOLE_DETAIL_DIR}/details.cfg)
endforeach()
# 16 KB of program ROM at $C000 and character RAM.
zorbel_console_rom(oam_corruption_test ${ZORBEL_CONSOLE_DETAIL_DIR}/console.cfg)
# 16 KB of program ROM at $C000 and 8 KB of character ROM.
zorbel_console_rom(dmc_abort_test ${CMAKE_CURRENT_SOURCE_DIR}/single_bank.cfg)
