// Every dialog places its controls from the font's metrics: under the desktop's font and under
// one twice as large (as at 200% scale), no label, check box or button is cut, and no label
// runs under the box beside it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <functional>
#include <memory>

#include "machine/machine.h"
#include "settings_qt_app.h"
#include "shell/about_form.h"
#include "shell/rom_property_form.h"
#include "shell/setting_form.h"

namespace {

QRect InDialog(const QWidget* widget, const QWidget* dialog) {
    return QRect(widget->mapTo(dialog, QPoint(0, 0)), widget->size());
}

// Looks at every shown page of a dialog (tab pages one after another).
void ExpectTextFits(QWidget& dialog) {
    dialog.show();
    QApplication::processEvents();
    auto checkShown = [&dialog] {
        for (auto* text : dialog.findChildren<QWidget*>()) {
            if (!text->isVisible()) continue;
            const bool hasText =
                qobject_cast<QLabel*>(text) || qobject_cast<QAbstractButton*>(text);
            if (!hasText) continue;
            if (auto* label = qobject_cast<QLabel*>(text); label && label->text().isEmpty())
                continue;
            const QString name = text->objectName();
            EXPECT_GE(text->width(), text->minimumSizeHint().width()) << name.toStdString();
            if (!qobject_cast<QLabel*>(text)) continue;
            for (auto* box : dialog.findChildren<QWidget*>()) {
                if (!box->isVisible() ||
                    !(qobject_cast<QLineEdit*>(box) || qobject_cast<QComboBox*>(box)))
                    continue;
                EXPECT_FALSE(InDialog(text, &dialog).intersects(InDialog(box, &dialog)))
                    << name.toStdString() << " runs under " << box->objectName().toStdString();
            }
        }
    };
    if (auto* pages = dialog.findChild<QTabWidget*>()) {
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            QApplication::processEvents();
            checkShown();
        }
    } else {
        checkShown();
    }
    dialog.hide();
}

class DialogFitTest : public ::testing::TestWithParam<double> {
protected:
    void SetUp() override {
        TestApplication();
        original_ = QApplication::font();
        QFont font = original_;
        font.setPointSizeF(original_.pointSizeF() * GetParam());
        QApplication::setFont(font);
    }
    void TearDown() override { QApplication::setFont(original_); }

    QFont original_;
    Host host_;
};

TEST_P(DialogFitTest, HeaderDialog) {
    auto machine = std::make_unique<Machine>(host_);
    const uint8_t header[16] = {'N', 'E', 'S', 0x1A, 32, 128, 0x4E, 0x40, 'E', 'X', 'P', 'A', 'N'};
    std::copy(std::begin(header), std::end(header), machine->Header);
    machine->RomFileName = "a rather long cartridge name.nes";
    machine->MapperNumber = 4;
    TfrmROMProperty dialog(nullptr);
    dialog.Fill(*machine);
    ExpectTextFits(dialog);
}

TEST_P(DialogFitTest, AboutDialog) {
    TfrmAbout dialog;
    ExpectTextFits(dialog);
}

TEST_P(DialogFitTest, ConfigurationDialog) {
    auto machine = std::make_unique<Machine>(host_);
    const DisplayModeLister modes = [] {
        return std::vector<DisplayModeEntry>{{640, 480, 8}, {1024, 768, 32}};
    };
    TfrmSetting dialog(*machine, modes, [](const QString&) {});
    ExpectTextFits(dialog);
}

INSTANTIATE_TEST_SUITE_P(Scales, DialogFitTest, ::testing::Values(1.0, 2.0), [](const auto& scale) {
    return scale.param == 1.0 ? "Normal" : "Double";
});

}  // namespace
