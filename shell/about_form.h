// The About dialog.
#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* parent = nullptr);

    void btnOKClick() { accept(); }

    QPlainTextEdit* txtCredits = nullptr;
    QPushButton* btnOK = nullptr;
};

// The Help menu's About command: shows the dialog modally and releases it when it closes.
void RunAboutDialog(QWidget* parent);
