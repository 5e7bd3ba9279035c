#pragma once
// The password dialog `TfrmChangePW`: the rank password of a staff account, and for
// the master account the room's master password with the room code.

#include <QWidget>
#include <functional>

#include "admincontext.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tarnelo::admin {

class TfrmChangePW : public QWidget {
    Q_OBJECT
public:
    TfrmChangePW(AdminContext context, std::function<void(const QString &)> notice, QWidget *parent = nullptr);

    void open();
    void change();
    bool roomCodeShown() const { return m_roomCode; }

    QLineEdit *txtcPass = nullptr;
    QLineEdit *txtnPass = nullptr;
    QLineEdit *txtnPass2 = nullptr;
    QLineEdit *txtRcode = nullptr;
    QLabel *Label1 = nullptr; // the captions of the three password fields
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *lblRCode = nullptr;
    QCheckBox *CheckBox1 = nullptr; // show the passwords
    QPushButton *btnOK = nullptr;   // "Change"
    QPushButton *btnCancel = nullptr;

private:
    AdminContext m_ctx;
    std::function<void(const QString &)> m_notice;
    bool m_roomCode = false;
};

} // namespace tarnelo::admin
