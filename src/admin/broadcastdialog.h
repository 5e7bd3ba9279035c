#pragma once
// The broadcast dialog `TfrmBroadCast`: a popup message to the whole room ("PUB"), or
// in its warning form a message to one user ("PRI").

#include <QWidget>

#include "admincontext.h"

class QCheckBox;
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
    void applyLanguage();

    QPlainTextEdit *mmoMsg = nullptr;
    QCheckBox *chkPopup = nullptr;
    QCheckBox *chkAdmins = nullptr;
    QPushButton *btnSend = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    void prepare();

    AdminContext m_ctx;
    QString m_kind = QStringLiteral("PUB");
    QString m_addressee;
};

} // namespace tarnelo::admin
