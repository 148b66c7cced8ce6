#include "shell/rom_property_form.h"

#include <QCheckBox>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include "machine/machine.h"

namespace {
QLabel* AddLabel(QWidget* parent, const char* name, const QString& text, int left, int top) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(left, top);
    label->adjustSize();
    return label;
}

QLineEdit* AddEdit(QWidget* parent, const char* name, int left, int top, int width) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(left, top, width, 21);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);  // skipped by Tab
    return edit;
}

QCheckBox* AddCheck(QWidget* panel, const char* name, const QString& text, int left, int top) {
    auto* check = new QCheckBox(text, panel);
    check->setObjectName(QString::fromLatin1(name));
    check->move(left, top);
    check->adjustSize();
    return check;
}

// A small cartridge icon.
QPixmap CartridgeIcon() {
    QImage icon(32, 32, QImage::Format_RGB32);
    icon.fill(QColor(192, 192, 192));
    QPainter p(&icon);
    p.setPen(Qt::black);
    p.setBrush(QColor(90, 90, 100));
    p.drawRect(4, 2, 23, 27);
    p.setBrush(QColor(220, 60, 50));
    p.drawRect(8, 6, 15, 10);
    p.setBrush(QColor(230, 200, 60));
    for (int i = 0; i < 5; ++i) p.drawRect(7 + i * 4, 24, 2, 4);
    p.end();
    return QPixmap::fromImage(icon);
}

// Bytes as characters up to the first zero byte.
QString Characters(const uint8_t* bytes, int count) {
    QString text;
    for (int i = 0; i < count && bytes[i] != 0; ++i) text += QChar::fromLatin1(char(bytes[i]));
    return text;
}
}  // namespace

TfrmROMProperty::TfrmROMProperty(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmROMProperty"));
    setWindowTitle(QStringLiteral("Header Info"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(369, 263);

    AddLabel(this, "Label1", QStringLiteral("FileName :"), 16, 20);
    edFileName = AddEdit(this, "edFileName", 111, 16, 242);
    AddLabel(this, "Label2", QStringLiteral("Header :"), 16, 44);
    edHeader = AddEdit(this, "edHeader", 112, 40, 33);
    AddLabel(this, "Label3", QStringLiteral("Program Pages :"), 16, 68);
    edProgPages = AddEdit(this, "edProgPages", 112, 64, 33);
    AddLabel(this, "Label7", QStringLiteral("ROM"), 152, 68);
    lblROM = AddLabel(this, "lblROM", QString(), 200, 68);
    AddLabel(this, "Label4", QStringLiteral("Character Pages :"), 16, 92);
    edCharPages = AddEdit(this, "edCharPages", 112, 88, 33);
    AddLabel(this, "Label8", QStringLiteral("VROM"), 152, 92);
    lblVROM = AddLabel(this, "lblVROM", QString(), 200, 92);

    auto* pnlCheck = new QFrame(this);
    pnlCheck->setObjectName(QStringLiteral("pnlCheck"));
    pnlCheck->setFrameShape(QFrame::NoFrame);
    pnlCheck->setGeometry(16, 112, 345, 48);
    pnlCheck->setEnabled(false);  // the boxes only show
    cbVertMirror = AddCheck(pnlCheck, "cbVertMirror", QStringLiteral("Vertical Mirroring"), 32, 5);
    cbBattery = AddCheck(pnlCheck, "cbBattery", QStringLiteral("Battery"), 32, 24);
    cbTrainer = AddCheck(pnlCheck, "cbTrainer", QStringLiteral("Trainer"), 168, 5);
    cbFourScreen = AddCheck(pnlCheck, "cbFourScreen", QStringLiteral("Four Screen"), 168, 24);

    AddLabel(this, "Label5", QStringLiteral("Mapping :"), 16, 170);
    edMapping = AddEdit(this, "edMapping", 112, 166, 33);
    AddLabel(this, "Label6", QStringLiteral("Expansion :"), 16, 194);
    edEXpansion = AddEdit(this, "edEXpansion", 112, 190, 121);

    auto* cartridgeImage = new QLabel(this);
    cartridgeImage->setObjectName(QStringLiteral("Image1"));
    cartridgeImage->setGeometry(296, 176, 32, 32);
    cartridgeImage->setPixmap(CartridgeIcon());

    auto* buttonRule = new QFrame(this);
    buttonRule->setObjectName(QStringLiteral("Bevel1"));
    buttonRule->setFrameShape(QFrame::HLine);
    buttonRule->setFrameShadow(QFrame::Sunken);
    buttonRule->setGeometry(0, 224, 369, 2);

    auto* btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(144, 233, 75, 25);
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
}

void TfrmROMProperty::Fill(const Machine& machine) {
    const uint8_t* header = machine.Header;
    edFileName->setText(QString::fromStdString(machine.RomFileName));
    edHeader->setText(Characters(header, 3));
    edProgPages->setText(QString::number(header[4]));
    lblROM->setText(QString::asprintf("[%d Kb]", header[4] * 16));
    lblROM->adjustSize();
    edCharPages->setText(QString::number(header[5]));
    lblVROM->setText(QString::asprintf("[%d Kb]", header[5] * 8));
    lblVROM->adjustSize();
    cbVertMirror->setChecked(machine.Mirroring == 0);
    cbBattery->setChecked((machine.RomFlags & 2) != 0);
    cbTrainer->setChecked((machine.RomFlags & 4) != 0);
    cbFourScreen->setChecked((machine.RomFlags & 8) != 0);
    edMapping->setText(QStringLiteral("#") + QString::number(machine.MapperNumber & 0x0F));
    edEXpansion->setText(Characters(header + 7, 9));
}
