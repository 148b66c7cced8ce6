# Konami's boards (VRC2, VRC4, VRC3): our cartridges roms/boards/vrc_board.s (one image per
# wiring and header) and vrc3_board.s, verdicts in work RAM (board_check.inc), built into the
# boards folder; their targets are listed in the global property ZORBEL_KONAMI_BOARD_ROMS.
#   zorbel_konami_board(name source.s [ca65 definitions ...])
set(ZORBEL_KONAMI_BOARD_DIR ${CMAKE_CURRENT_SOURCE_DIR}/boards)
set(ZORBEL_KONAMI_BOARD_OUT ${ZORBEL_ROM_OUT}/boards)
file(MAKE_DIRECTORY ${ZORBEL_KONAMI_BOARD_OUT})
function(zorbel_konami_board name source)
  set(defines)
  foreach(d ${ARGN})
    list(APPEND defines -D ${d})
  endforeach()
  set(obj ${ZORBEL_KONAMI_BOARD_OUT}/${name}.o)
  set(out ${ZORBEL_KONAMI_BOARD_OUT}/${name}.nes)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CA65} -I ${CMAKE_CURRENT_SOURCE_DIR} -I ${ZORBEL_KONAMI_BOARD_DIR} ${defines}
            -o ${obj} ${ZORBEL_KONAMI_BOARD_DIR}/${source}
    COMMAND ${LD65} -C ${CMAKE_CURRENT_SOURCE_DIR}/banked.cfg -o ${out} ${obj}
    DEPENDS ${ZORBEL_KONAMI_BOARD_DIR}/${source} ${ZORBEL_KONAMI_BOARD_DIR}/board_check.inc
            ${ZORBEL_KONAMI_BOARD_DIR}/vrc_sled.inc ${CMAKE_CURRENT_SOURCE_DIR}/nes.inc
            ${CMAKE_CURRENT_SOURCE_DIR}/banked.cfg
    COMMENT "Assembling boards/${name}.nes")
  add_custom_target(rom_${name} ALL DEPENDS ${out})
  set_property(GLOBAL APPEND PROPERTY ZORBEL_KONAMI_BOARD_ROMS rom_${name})
endfunction()

# NES 2.0 images name the wiring by submapper; iNES 1.0 images of 21, 23 and 25 are decoded with
# both wirings of their number, so each wiring's lines are tried under the bare number too.
zorbel_konami_board(vrc4a_nes20 vrc_board.s NES20 MAPPER=21 SUBMAPPER=1 A0=2 A1=4)
zorbel_konami_board(vrc4c_nes20 vrc_board.s NES20 MAPPER=21 SUBMAPPER=2 A0=64 A1=128)
zorbel_konami_board(vrc4f_nes20 vrc_board.s NES20 MAPPER=23 SUBMAPPER=1 A0=1 A1=2)
zorbel_konami_board(vrc4e_nes20 vrc_board.s NES20 MAPPER=23 SUBMAPPER=2 A0=4 A1=8)
zorbel_konami_board(vrc4b_nes20 vrc_board.s NES20 MAPPER=25 SUBMAPPER=1 A0=2 A1=1)
zorbel_konami_board(vrc4d_nes20 vrc_board.s NES20 MAPPER=25 SUBMAPPER=2 A0=8 A1=4)
zorbel_konami_board(vrc2a_nes20 vrc_board.s NES20 MAPPER=22 A0=2 A1=1 VRC2 HALVED LATCH)
zorbel_konami_board(vrc2b_nes20 vrc_board.s NES20 MAPPER=23 SUBMAPPER=3 A0=1 A1=2 VRC2 LATCH)
zorbel_konami_board(vrc2c_nes20 vrc_board.s NES20 MAPPER=25 SUBMAPPER=3 A0=2 A1=1 VRC2)
zorbel_konami_board(vrc4a_ines vrc_board.s MAPPER=21 A0=2 A1=4)
zorbel_konami_board(vrc4c_ines vrc_board.s MAPPER=21 A0=64 A1=128)
zorbel_konami_board(vrc2a_ines vrc_board.s MAPPER=22 A0=2 A1=1 VRC2 HALVED)
zorbel_konami_board(vrc4f_ines vrc_board.s MAPPER=23 A0=1 A1=2)
zorbel_konami_board(vrc4e_ines vrc_board.s MAPPER=23 A0=4 A1=8)
zorbel_konami_board(vrc4b_ines vrc_board.s MAPPER=25 A0=2 A1=1)
zorbel_konami_board(vrc4d_ines vrc_board.s MAPPER=25 A0=8 A1=4)
zorbel_konami_board(vrc3_nes20 vrc3_board.s NES20)
zorbel_konami_board(vrc3_ines vrc3_board.s)
