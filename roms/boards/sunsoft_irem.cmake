# Cartridges of Sunsoft's and Irem's boards, each checking its board and leaving a verdict in
# work RAM (board_check.inc), built as NAME_nes20.nes and NAME_ines.nes (FORMATS to limit).
# COPY "skip seek": 8 KB of the image copied from byte `skip` to byte `seek` (a code unit that
# must also end another 32 KB bank).
set(ZORBEL_SUNSOFT_IREM_OUT ${ZORBEL_ROM_OUT}/boards)
file(MAKE_DIRECTORY ${ZORBEL_SUNSOFT_IREM_OUT})
function(zorbel_sunsoft_irem_board)
  cmake_parse_arguments(B "" "NAME;SOURCE" "DEFINES;FORMATS;COPY" ${ARGN})
  if(NOT B_FORMATS)
    set(B_FORMATS nes20 ines)
  endif()
  set(defines)
  foreach(d ${B_DEFINES})
    list(APPEND defines -D ${d})
  endforeach()
  set(dir ${CMAKE_CURRENT_SOURCE_DIR}/boards)
  foreach(format ${B_FORMATS})
    set(name ${B_NAME}_${format})
    set(formatDefine)
    if(format STREQUAL nes20)
      set(formatDefine -D NES20)
    endif()
    set(obj ${ZORBEL_SUNSOFT_IREM_OUT}/${name}.o)
    set(out ${ZORBEL_SUNSOFT_IREM_OUT}/${name}.nes)
    set(copy)
    if(B_COPY)
      list(GET B_COPY 0 skip)
      list(GET B_COPY 1 seek)
      set(copy COMMAND dd if=${out} of=${out} bs=16 iflag=skip_bytes,count_bytes
               oflag=seek_bytes conv=notrunc status=none skip=${skip} seek=${seek} count=8192)
    endif()
    add_custom_command(
      OUTPUT ${out}
      COMMAND ${CA65} -I ${CMAKE_CURRENT_SOURCE_DIR} -I ${dir} ${defines} ${formatDefine}
              -o ${obj} ${dir}/${B_SOURCE}
      COMMAND ${LD65} -C ${CMAKE_CURRENT_SOURCE_DIR}/banked.cfg -o ${out} ${obj}
      ${copy}
      DEPENDS ${dir}/${B_SOURCE} ${dir}/board_check.inc ${dir}/sunsoft_irem.inc
              ${CMAKE_CURRENT_SOURCE_DIR}/nes.inc ${CMAKE_CURRENT_SOURCE_DIR}/banked.cfg
      COMMENT "Assembling ${name}.nes")
    add_custom_target(rom_${name} ALL DEPENDS ${out})
    set_property(GLOBAL APPEND PROPERTY ZORBEL_SUNSOFT_IREM_ROMS rom_${name})
  endforeach()
endfunction()

zorbel_sunsoft_irem_board(NAME sunsoft3 SOURCE sunsoft3.s)
zorbel_sunsoft_irem_board(NAME sunsoft4 SOURCE sunsoft4.s)
zorbel_sunsoft_irem_board(NAME fme7 SOURCE fme7.s)
zorbel_sunsoft_irem_board(NAME g101 SOURCE g101.s)
zorbel_sunsoft_irem_board(NAME major_league SOURCE g101.s DEFINES MAJOR FORMATS nes20)
zorbel_sunsoft_irem_board(NAME h3001 SOURCE h3001.s)
# 64 KB of program: the code unit (header + 7 units) also ends the first 32 KB (header + 3).
zorbel_sunsoft_irem_board(NAME irem77 SOURCE irem77.s COPY 57360 24592)
