#pragma once
// The broadcast dialog `TfrmBroadCast`: a popup message to the whole room ("PUB"), or
// in its warning form a message to one user ("PRI").

#include <QWidget>

#include "admincontext.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tarnelo::admin {

class TfrmBroadCast : public QWidget {
    Q_OBJECT
public:
    explicit TfrmBroadCast(AdminContext context, QWidget *parent = nullptr);

    void openBroadcast();
    void openWarning(const QString &addressee);
    QString kind() const { return m_kind; } // "PUB" or "PRI"
    QString addressee() const { return m_addressee; }
    // "Send": cleans the text, sends and closes; stays open when nothing is left to send.
    void send();
    // The texts the language rows do not give: the warning form's title, and the
    // title bar, which repeats the title strip.
    void applyLanguage();

    QLabel *lblTitle = nullptr;
    QLabel *lblWarnTitle = nullptr; // the warning form's title strip, in place of `lblTitle`
    QLabel *Label1 = nullptr;
    QPlainTextEdit *mmoMsg = nullptr;
    QCheckBox *CheckBox1 = nullptr; // show in a popup window
    QCheckBox *CheckBox2 = nullptr; // administrators only
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    void prepare();

    AdminContext m_ctx;
    QString m_kind = QStringLiteral("PUB");
    QString m_addressee;
};

} // namespace tarnelo::admin
