#include "machine/machine_model.h"

bool ParseMachineModelKind(std::string_view text, MachineModelKind& kind) {
    if (text == "bands") {
        kind = MachineModelKind::Bands;
    } else if (text == "console") {
        kind = MachineModelKind::Console;
    } else {
        return false;
    }
    return true;
}

const char* MachineModelName(MachineModelKind kind) {
    return kind == MachineModelKind::Console ? "console" : "bands";
}
