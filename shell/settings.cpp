#include "shell/settings.h"

#include "machine/machine.h"
#include "platform/input_component.h"

// TODO(settings): QSettings load/save and key bindings.
void LoadSettings(Machine&, const ErrorReport&) {}
void SaveSettings(const Machine&, const ErrorReport&) {}
void BindKey(InputComponent&, int, int32_t) {}
void ApplyBindings(const Machine&, InputComponent&, InputComponent&) {}
