// The About dialog.
#include "shell/about_form.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include "settings_qt_app.h"
#include "zorbel_version.h"

namespace {
TEST(AboutTest, CaptionMemoAndDefaultButton) {
    TestApplication();
    TfrmAbout dialog;
    EXPECT_EQ(dialog.windowTitle(), "About ");  // the trailing space belongs to it
    EXPECT_TRUE(dialog.txtCredits->isReadOnly());
    const QStringList lines = dialog.txtCredits->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 10);
    // The one version number the build sets, in the form project() gives it.
    EXPECT_EQ(lines[0], QStringLiteral("Zorbel ") + QLatin1String(kZorbelVersion));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Zorbel \\d+\\.\\d+\\.\\d+$"))
                    .match(lines[0])
                    .hasMatch())
        << lines[0].toStdString();
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "Written by the Zorbel developers.");
    EXPECT_EQ(lines[3], "");
    for (int i = 4; i < 10; ++i) EXPECT_FALSE(lines[i].isEmpty()) << i;
    EXPECT_TRUE(dialog.btnOK->isDefault());
    EXPECT_EQ(dialog.btnOK->text(), "OK");
}

TEST(AboutTest, EnterClosesTheModalDialog) {
    TestApplication();
    bool seen = false;
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        seen = qobject_cast<TfrmAbout*>(modal) != nullptr;
        if (modal == nullptr) return;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(modal->focusWidget() ? modal->focusWidget() : modal, &press);
    });
    RunAboutDialog(nullptr);  // returns only once the dialog has closed
    EXPECT_TRUE(seen);
}
}  // namespace
