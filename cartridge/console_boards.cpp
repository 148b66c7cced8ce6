#include "cartridge/console_boards.h"

#include "machine/machine.h"

ConsoleBoard ConsoleBoardFor(const Machine&) {
    return ConsoleBoard{};
}
