#pragma once
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

namespace tarnelo {

struct Deployment;

// The login window: the application's main window; closing it ends the program.
class TfrmLogin : public QWidget {
    Q_OBJECT
public:
    enum class Rank { Guest, Member, Registered };

    explicit TfrmLogin(const Deployment &deployment, QWidget *parent = nullptr);

    // Fixed values held from creation on.
    QString IpAddr;   // chat server host
    QString nameReg;  // the settings word
    QString URLSite;  // public web site
    QString URL;      // web base URL, ends with "/"
    QString Lang;     // UI language code

    QLineEdit *EDRoom = nullptr;  // hidden: current room
    QLineEdit *EDPort = nullptr;  // hidden: control port
    QLineEdit *edtName = nullptr;
    QLineEdit *edtRoomPass = nullptr;
    QLineEdit *edtNamePass = nullptr;
    QWidget *PLNG = nullptr;  // first-run language panel
    QPushButton *btnLogin = nullptr;
    QPushButton *btnCancel = nullptr;
    QLabel *lblStatus = nullptr;

    Rank rank() const { return m_rank; }
    void selectRank(Rank rank);
    // First run: the language panel shows at 90 pixels from the top.
    void showLanguagePanel();

signals:
    void languageChosen(const QString &code);
    void closing();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void chooseLanguage(const QString &code);

    Rank m_rank = Rank::Guest;
    QCheckBox *m_rankBoxes[3] = {};
};

}  // namespace tarnelo
