# Our board cartridges (roms/boards), each assembled with the ca65 symbols given, so that one
# source gives images with NES 2.0 and iNES 1.0 headers or of related boards.
#   zorbel_board_rom(NAME name SOURCE file.s CONFIG file.cfg [FOLDER sub] [DEFINES SYM=value ...])
# Cartridges that rewrite their flash program ROM go to the `flash` folder: save states do not
# keep a flash chip's contents, so they are left out of the tests that round-trip a state of
# every cartridge in the main folder into a fresh machine.
set(ZORBEL_BOARD_DIR ${CMAKE_CURRENT_SOURCE_DIR}/boards)
set(ZORBEL_BOARD_INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/nes.inc ${ZORBEL_BOARD_DIR}/board_test.inc)
function(zorbel_board_rom)
  cmake_parse_arguments(R "" "NAME;SOURCE;CONFIG;FOLDER" "DEFINES" ${ARGN})
  set(dir ${ZORBEL_ROM_OUT})
  if(R_FOLDER)
    set(dir ${ZORBEL_ROM_OUT}/${R_FOLDER})
    file(MAKE_DIRECTORY ${dir})
  endif()
  set(obj ${dir}/${R_NAME}.o)
  set(out ${dir}/${R_NAME}.nes)
  set(defines)
  foreach(d ${R_DEFINES})
    list(APPEND defines -D ${d})
  endforeach()
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CA65} -I ${CMAKE_CURRENT_SOURCE_DIR} -I ${ZORBEL_BOARD_DIR} ${defines} -o ${obj}
            ${ZORBEL_BOARD_DIR}/${R_SOURCE}
    COMMAND ${LD65} -C ${ZORBEL_BOARD_DIR}/${R_CONFIG} -o ${out} ${obj}
    DEPENDS ${ZORBEL_BOARD_DIR}/${R_SOURCE} ${ZORBEL_BOARD_DIR}/${R_CONFIG} ${ZORBEL_BOARD_INCLUDES}
    COMMENT "Assembling ${R_NAME}.nes")
  add_custom_target(rom_${R_NAME} ALL DEPENDS ${out})
endfunction()

# Tengen RAMBO-1
zorbel_board_rom(NAME rambo1_64_nes20 SOURCE rambo1_test.s CONFIG rambo1.cfg
                 DEFINES NES20=1 SUBMAPPER=0 PRGNV=0 CHRRAM=0)
zorbel_board_rom(NAME rambo1_64_ines SOURCE rambo1_test.s CONFIG rambo1.cfg)
zorbel_board_rom(NAME rambo1_158_nes20 SOURCE rambo1_test.s CONFIG rambo1.cfg
                 DEFINES MAPPER=158 NES20=1 SUBMAPPER=0 PRGNV=0 CHRRAM=0)
zorbel_board_rom(NAME rambo1_158_ines SOURCE rambo1_test.s CONFIG rambo1.cfg DEFINES MAPPER=158)

# Homebrew boards
set(NES20_32K_CHR_RAM NES20=1 SUBMAPPER=0 PRGNV=0 CHRRAM=9)
zorbel_board_rom(NAME action53_ines SOURCE action53_test.s CONFIG action53.cfg)
zorbel_board_rom(NAME action53_nes20 SOURCE action53_test.s CONFIG action53.cfg
                 DEFINES ${NES20_32K_CHR_RAM})
zorbel_board_rom(NAME unrom512_vertical_ines SOURCE unrom512_test.s CONFIG unrom512.cfg
                 DEFINES MIRROR=1)
zorbel_board_rom(NAME unrom512_horizontal_nes20 SOURCE unrom512_test.s CONFIG unrom512.cfg
                 DEFINES MIRROR=0 ${NES20_32K_CHR_RAM})
zorbel_board_rom(NAME unrom512_one_screen_ines SOURCE unrom512_test.s CONFIG unrom512.cfg
                 DEFINES MIRROR=8)
zorbel_board_rom(NAME unrom512_four_screen_ines SOURCE unrom512_test.s CONFIG unrom512.cfg
                 DEFINES MIRROR=9)
zorbel_board_rom(NAME unrom512_submapper3_nes20 SOURCE unrom512_test.s CONFIG unrom512.cfg
                 DEFINES MIRROR=0 NES20=1 SUBMAPPER=3 PRGNV=0 CHRRAM=9)
zorbel_board_rom(NAME unrom512_submapper1_nes20 SOURCE unrom512_test.s CONFIG unrom512.cfg
                 DEFINES MIRROR=1 NES20=1 SUBMAPPER=1 PRGNV=0 CHRRAM=9)
zorbel_board_rom(NAME unrom512_flash_ines FOLDER flash SOURCE unrom512_test.s CONFIG unrom512.cfg
                 DEFINES FLASH=1)
zorbel_board_rom(NAME unrom512_flash_nes20 FOLDER flash SOURCE unrom512_test.s CONFIG unrom512.cfg
                 DEFINES FLASH=1 ${NES20_32K_CHR_RAM})
zorbel_board_rom(NAME gtrom_ines FOLDER flash SOURCE gtrom_test.s CONFIG gtrom.cfg)
zorbel_board_rom(NAME gtrom_nes20 FOLDER flash SOURCE gtrom_test.s CONFIG gtrom.cfg DEFINES ${NES20_32K_CHR_RAM})
zorbel_board_rom(NAME mapper31_ines SOURCE mapper31_test.s CONFIG mapper31.cfg)
zorbel_board_rom(NAME mapper31_nes20 SOURCE mapper31_test.s CONFIG mapper31.cfg
                 DEFINES NES20=1 SUBMAPPER=0 PRGNV=0 CHRRAM=0)

# Namco 163 (battery-backed program RAM and chip RAM) and Namco 175/340
zorbel_board_rom(NAME namco163_nes20 SOURCE namco163_test.s CONFIG rambo1.cfg
                 DEFINES NES20=1 SUBMAPPER=3 PRGNV=7 CHRRAM=0)
zorbel_board_rom(NAME namco163_ines SOURCE namco163_test.s CONFIG rambo1.cfg)
zorbel_board_rom(NAME namco175_nes20 SOURCE namco175_test.s CONFIG rambo1.cfg
                 DEFINES NES20=1 SUBMAPPER=1 PRGNV=0 CHRRAM=0)
zorbel_board_rom(NAME namco340_nes20 SOURCE namco175_test.s CONFIG rambo1.cfg
                 DEFINES NES20=1 SUBMAPPER=2 PRGNV=7 CHRRAM=0)
zorbel_board_rom(NAME namco210_ines SOURCE namco175_test.s CONFIG rambo1.cfg)

# Taito
zorbel_board_rom(NAME tc0690_nes20 SOURCE tc0690_test.s CONFIG rambo1.cfg
                 DEFINES NES20=1 SUBMAPPER=0 PRGNV=0 CHRRAM=0)
zorbel_board_rom(NAME tc0690_ines SOURCE tc0690_test.s CONFIG rambo1.cfg)
foreach(mapper 80 207 82)
  zorbel_board_rom(NAME taito${mapper}_nes20 SOURCE taito_x1_test.s CONFIG rambo1.cfg
                   DEFINES MAPPER=${mapper} NES20=1 SUBMAPPER=0 PRGNV=0 CHRRAM=0)
  zorbel_board_rom(NAME taito${mapper}_ines SOURCE taito_x1_test.s CONFIG rambo1.cfg
                   DEFINES MAPPER=${mapper})
endforeach()
