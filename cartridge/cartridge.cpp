#include "cartridge/cartridge.h"

#include "machine/machine.h"

// TODO(cartridge): loader, prepare, discharge.
bool LoadCartridge(Machine&, const std::filesystem::path&) { return false; }
bool PrepareCartridge(Machine&) { return false; }
void DischargeCartridge(Machine&) {}
