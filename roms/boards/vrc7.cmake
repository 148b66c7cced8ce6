# Konami VRC7 (mapper 85): the board cartridge for each register wiring and header, and the
# sound cartridge, assembled into the main cartridge folder.
#   zorbel_vrc7_rom(name source.s [ca65 -D definitions...])
function(zorbel_vrc7_rom name source)
  set(defines)
  foreach(d ${ARGN})
    list(APPEND defines -D ${d})
  endforeach()
  set(dir ${CMAKE_CURRENT_SOURCE_DIR}/boards)
  set(obj ${ZORBEL_ROM_OUT}/${name}.o)
  set(out ${ZORBEL_ROM_OUT}/${name}.nes)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CA65} -I ${CMAKE_CURRENT_SOURCE_DIR} -I ${dir} ${defines} -o ${obj} ${dir}/${source}
    COMMAND ${LD65} -C ${dir}/vrc7.cfg -o ${out} ${obj}
    DEPENDS ${dir}/${source} ${dir}/vrc7.cfg ${dir}/board_test.inc
            ${CMAKE_CURRENT_SOURCE_DIR}/nes.inc
    COMMENT "Assembling ${name}.nes")
  add_custom_target(rom_${name} ALL DEPENDS ${out})
endfunction()

zorbel_vrc7_rom(vrc7a_nes20 vrc7_test.s LINE=16 STRICT=1 NES20=1 SUBMAPPER=2 PRGNV=7 CHRRAM=0)
zorbel_vrc7_rom(vrc7b_nes20 vrc7_test.s LINE=8 STRICT=1 NES20=1 SUBMAPPER=1 PRGNV=7 CHRRAM=0)
zorbel_vrc7_rom(vrc7a_ines vrc7_test.s LINE=16)
zorbel_vrc7_rom(vrc7b_ines vrc7_test.s LINE=8)
zorbel_vrc7_rom(vrc7_sound vrc7_sound.s)
