# Cartridges of Bandai's FCG boards (roms/boards/bandai_board.s), built like Nintendo's
# (nintendo.cmake): NAME.nes with an iNES 1.0 header, NAME_nes20.nes with an NES 2.0 one.
zorbel_nintendo_board(NAME board_bandai_lz93d50 SOURCE bandai_board.s)
zorbel_nintendo_board(NAME board_bandai_fcg SOURCE bandai_board.s DEFINES FCG)
zorbel_nintendo_board(NAME board_bandai_159 SOURCE bandai_board.s DEFINES X24C01)
zorbel_nintendo_board(NAME board_bandai_153 SOURCE bandai_board.s DEFINES RAM153 COPY_CODE)
