#include "shell/about_form.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include "zorbel_version.h"

TfrmAbout::TfrmAbout(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About "));
    resize(289, 275);

    txtCredits = new QPlainTextEdit(this);
    txtCredits->setObjectName(QStringLiteral("Memo1"));
    txtCredits->setReadOnly(true);
    txtCredits->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtCredits->setPlainText(QStringList{
        QStringLiteral("Zorbel %1").arg(QLatin1String(kZorbelVersion)),
        QString(),
        QStringLiteral("Written by the Zorbel developers."),
        QString(),
        QStringLiteral("Our thanks go to the authors of earlier"),
        QStringLiteral("emulation projects, whose notes taught"),
        QStringLiteral("us how the console works. Zorbel runs"),
        QStringLiteral("NES and Famicom cartridge images, reads"),
        QStringLiteral("joypads from keyboard or gamepad and"),
        QStringLiteral("plays the game's music through MIDI."),
    }
                                 .join(QLatin1Char('\n')));

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &TfrmAbout::btnOKClick);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(txtCredits, 1);
    layout->addWidget(btnOK);
}

void RunAboutDialog(QWidget* parent) {
    TfrmAbout dialog(parent);
    dialog.exec();
}
