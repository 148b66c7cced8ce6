// The sound chips of cartridge boards, synthesised in console_apu/ (they need no cartridge
// types), as the boards in cartridge/ reach them: VRC6 (mappers 24 and 26) and MMC5 (mapper 5).
// Each keeps a trivially copyable record in the board's state and runs from its board's
// RunSound hook (console/console_board.h).
#pragma once

#include "console_apu/mmc5_sound.h"
#include "console_apu/vrc6_sound.h"
