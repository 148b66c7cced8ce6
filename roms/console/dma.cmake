# Our cartridges for the console's DMA units (roms/console).
zorbel_rom(NAME dmc_abort_test SOURCE console/dmc_abort_test.s CONFIG single_bank.cfg
           DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/nes.inc ${CMAKE_CURRENT_SOURCE_DIR}/boards/board_test.inc)
