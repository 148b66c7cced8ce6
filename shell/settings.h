// Settings kept in QSettings("Quillmark", "Zorbel"): read once at start, written once at exit.
#pragma once

#include <QString>
#include <functional>

class Machine;
class InputComponent;

// Shows a message in the standard error box.
using ErrorReport = std::function<void(const QString& message)>;

void LoadSettings(Machine& machine, const ErrorReport& report);
void SaveSettings(const Machine& machine, const ErrorReport& report);
void BindKey(InputComponent& input, int state, int32_t key);
void ApplyBindings(const Machine& machine, InputComponent& input1, InputComponent& input2);
