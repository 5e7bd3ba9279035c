#include "messagebox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace tarnelo {

void showMessage(const QString &text)
{
    showMessageIn(text, false);
}

void showMessageIn(const QString &text, bool arabic)
{
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("MessageBox"));
    box.setTextFormat(Qt::PlainText);
    if (arabic) {
        box.setLayoutDirection(Qt::RightToLeft);
        // No Qt translation is loaded: the standard button would say "OK".
        box.button(QMessageBox::Ok)->setText(QStringLiteral("موافق"));
    }
    box.exec();
}

} // namespace tarnelo
