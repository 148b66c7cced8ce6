# Konami VRC6 (mappers 24 and 26) board cartridges, each from an NES 2.0 header (8 KB of
# battery-backed RAM) and an iNES 1.0 one, and the tone cartridges of the expansion sound chips
# (VRC6 and MMC5) that the sound tests measure.
zorbel_board_rom(NAME vrc6_24_nes20 SOURCE vrc6_test.s CONFIG vrc6.cfg
                 DEFINES NES20=1 SUBMAPPER=0 PRGNV=7 CHRRAM=0)
zorbel_board_rom(NAME vrc6_24_ines SOURCE vrc6_test.s CONFIG vrc6.cfg)
zorbel_board_rom(NAME vrc6_26_nes20 SOURCE vrc6_test.s CONFIG vrc6.cfg
                 DEFINES MAPPER=26 NES20=1 SUBMAPPER=0 PRGNV=7 CHRRAM=0)
zorbel_board_rom(NAME vrc6_26_ines SOURCE vrc6_test.s CONFIG vrc6.cfg DEFINES MAPPER=26)
zorbel_board_rom(NAME tone_vrc6_pulse SOURCE expansion_tone.s CONFIG expansion_tone.cfg
                 DEFINES TONE=1)
zorbel_board_rom(NAME tone_vrc6_saw SOURCE expansion_tone.s CONFIG expansion_tone.cfg
                 DEFINES TONE=2)
zorbel_board_rom(NAME tone_mmc5_pulse SOURCE expansion_tone.s CONFIG expansion_tone.cfg
                 DEFINES TONE=3)
