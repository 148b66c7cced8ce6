// Keys on the main window: the joypad keyboard state, main-menu shortcuts dispatched by the
// window itself (a disabled item still takes its key), then the window's own keys.
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>

#include "platform/input_component.h"
#include "platform/virtual_keys.h"
#include "shell/nes_form.h"

namespace {
constexpr int kVkEscape = 27;
constexpr int kVkF2 = 113;
constexpr int kVkF3 = 114;
constexpr int kVkF12 = 123;

// The receiver of the last key event seen: Qt hands an unaccepted key on to the parents of
// its first receiver, and the filter must act on each key once.
QPointer<QWidget> lastKeyReceiver;
}  // namespace

bool TfrmNES::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::WindowActivate:
            if (watched == this) Keyboard::SetActive(true);
            break;
        case QEvent::WindowDeactivate:
            if (watched == this) {
                Keyboard::ClearAll();
                Keyboard::SetActive(false);
            }
            break;
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (!widget || widget->window() != this) break;
            if (event == lastKeyEvent_ && lastKeyReceiver && widget != lastKeyReceiver &&
                widget->isAncestorOf(lastKeyReceiver))
                break;  // the same key handed on to a parent
            lastKeyEvent_ = event;
            lastKeyReceiver = widget;
            auto* key = static_cast<QKeyEvent*>(event);
            if (!key->isAutoRepeat())
                Keyboard::SetKey(VirtualKeyFromQt(*key), event->type() == QEvent::KeyPress);
            if (event->type() == QEvent::KeyPress) {
                if (menuAttached_ && DispatchMenuShortcut(*key)) return true;
                HandleKeyPress(*key);
            }
            break;
        }
        default: break;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TfrmNES::DispatchMenuShortcut(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers =
        event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const QKeySequence pressed(QKeyCombination(modifiers, static_cast<Qt::Key>(event.key())));
    for (QMenu* menu : {mnuFile, mnuCPU, mnuSetting, mnuHelp}) {
        for (QAction* item : menu->actions()) {
            if (item->isSeparator() || item->shortcut() != pressed) continue;
            // The menu is treated as opened first, so its refresh decides the enabling.
            if (menu == mnuFile) mnuFileClick();
            if (menu == mnuCPU) mnuCPUClick();
            if (item->isEnabled()) item->trigger();
            return true;
        }
    }
    return false;
}

void TfrmNES::HandleKeyPress(QKeyEvent& event) {
    int key = 0;
    if (event.key() == Qt::Key_Escape)
        key = kVkEscape;
    else if (event.key() >= Qt::Key_F1 && event.key() <= Qt::Key_F24)
        key = 112 + (event.key() - Qt::Key_F1);
    if (key) FormKeyDown(key);
}

void TfrmNES::FormKeyDown(int key) {
    switch (key) {
        case kVkEscape: close(); break;
        case kVkF2: mnuLoadROMClick(); break;
        case kVkF3: mnuFreeROMClick(); break;
        case kVkF12: try { ToggleFullScreen();
            } catch (const std::exception& error) {
                QMessageBox::critical(this, QStringLiteral("Zorbel"),
                                      QString::fromUtf8(error.what()));
            }
            break;
        default: break;
    }
}
