#pragma once
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>

#include "accounts.h"
#include "loginrules.h"
#include "surfaces.h"

class QScrollArea;
class QFrame;

namespace tarnelo {

struct Deployment;

// The login window: the application's main window; closing it ends the program.
// The name, the rank with its passwords and the icon are chosen here; the login
// button checks the name and asks for the connection; the error panel shows the
// server's refusals.
class TfrmLogin : public QWidget, public LoginSurface {
    Q_OBJECT
public:
    using Rank = login::Rank;

    explicit TfrmLogin(const Deployment &deployment, QWidget *parent = nullptr);
    ~TfrmLogin() override;

    // Fixed values held from creation on.
    QString IpAddr;    // chat server host
    QString nameReg;   // the settings word
    QString URLSite;   // public web site
    QString URL;       // web base URL, ends with "/"
    QString Lang;      // UI language code
    QString NewVirson; // the address the new-version button opens
    int IntTmr = 0;    // shake step
    int FL = 0;        // left position before shaking

    QLineEdit *EDRoom = nullptr; // hidden: current room
    QLineEdit *EDPort = nullptr; // hidden: control port
    QLineEdit *edtName = nullptr;
    QLineEdit *edtRoomPass = nullptr; // `edtPass`
    QLineEdit *edtNamePass = nullptr; // `edtPass2`
    QLineEdit *edtPass = nullptr;
    QLineEdit *edtPass2 = nullptr;
    QWidget *PLNG = nullptr; // first-run language panel
    QPushButton *btnLogin = nullptr;
    QPushButton *btnCancel = nullptr; // `btnExit`
    QPushButton *btnExit = nullptr;
    QPushButton *btnBuyNick = nullptr;
    QLabel *lblStatus = nullptr; // `lblStat`
    QLabel *lblStat = nullptr;
    QLabel *lblTitle = nullptr;
    QLabel *lblname = nullptr, *lblpass = nullptr, *lblpass2 = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label8 = nullptr;
    QRadioButton *rankPictures[3] = {};   // chkGuest, chkMember, chkRegistered
    QProgressBar *ProgressBar1 = nullptr; // marquee while a login runs

    QLabel *imgIcon = nullptr;
    QPushButton *btnPrevIcon = nullptr, *btnNextIcon = nullptr;
    QScrollArea *pnlIcons = nullptr; // the icon grid
    QFrame *shpGrid = nullptr;       // separator above the grid
    QList<QPushButton *> iconCells;

    QPushButton *btnAccounts = nullptr; // shows or hides the remembered accounts
    QPushButton *btnSaveAccount = nullptr;
    QPushButton *btnDeleteAccount = nullptr;
    QTreeWidget *UA = nullptr;

    QWidget *PnlError = nullptr;
    QLabel *lblError = nullptr;
    QLabel *lblError2 = nullptr;
    QPushButton *btnOk = nullptr;    // dismiss
    QPushButton *btnVir = nullptr;   // new version: open the site and end
    QPushButton *btnEnd = nullptr;   // end the program
    QPushButton *btnExit2 = nullptr; // close the window
    QTimer tmrShake;

    QWidget *shpName = nullptr, *shpPass = nullptr, *shpPass2 = nullptr; // focus marks

    Rank rank() const { return m_rank; }
    void selectRank(Rank rank);
    int icon() const { return m_icon; }
    void selectIcon(int index);
    bool isIconGridShown() const;
    void toggleIconGrid();
    // First run: the language panel shows at 90 pixels from the top.
    void showLanguagePanel();
    // Sets `Lang` and lays the window out right to left for Arabic.
    void setLanguageCode(const QString &code);

    void btnLoginClick();
    bool isWaiting() const;

    // Remembered accounts.
    const AccountList &accounts() const { return m_accounts; }
    void setAccountsPath(const QString &path) { m_accountsPath = path; }
    QString accountsPath() const { return m_accountsPath; }
    void reloadAccounts();
    void saveAccount();
    void deleteAccount();
    void chooseAccount(int row);
    void toggleAccountList();

    // What only the program around the window does (tests replace them).
    void setSoundPlayer(std::function<void(const QString &)> play) { m_play = std::move(play); }
    void setMessageBox(std::function<void(const QString &)> show) { m_message = std::move(show); }
    void setUrlOpener(std::function<void(const QString &)> open) { m_openUrl = std::move(open); }
    void setEndAction(std::function<void()> end) { m_end = std::move(end); }

    // LoginSurface
    QString lang() const override { return Lang; }
    QString currentRoom() const override;
    QString ownName() const override;
    void setOwnName(const QString &name) override;
    QString port() const override;
    LoginFields loginFields() const override;
    void setErrorTexts(const QString &title, const QString &detail) override;
    void TmrTrue() override;
    void ErrorLogin() override;
    void NewVirs(const QString &address) override;
    void showLogin() override;
    bool isLoginVisible() const override { return isVisible(); }
    void runLoginButton() override { btnLoginClick(); }
    // An accepted change replaces the password boxes (and the remembered account's
    // passwords) that held the old password, so that a reconnect logs in with the new one.
    void passwordChangeSent(const QString &current, const QString &next) override;
    void passwordChangeAnswered(bool accepted) override;

signals:
    void languageChosen(const QString &code);
    void closing();
    // The name passed its checks: open the connection.
    void loginRequested();
    // A new remembered account was saved: its name becomes "NICKNAME".
    void nicknameStored(const QString &name);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void chooseLanguage(const QString &code);
    void relayout();
    // Places a control by the design's coordinates, grown with the system font.
    void place(QWidget *widget, int x, int y, int w, int h);
    int px(int designPixels) const;
    void fitToFont();
    void errorDisplay();
    void shakeTick();
    void setWaiting(bool waiting);
    void markFocus();
    void applyAccount(const RememberedAccount &account);
    void writeAccounts();
    void showAccounts(); // the remembered accounts into the list
    void message(const QString &text);
    void endNow();

    Rank m_rank = Rank::Guest;
    std::optional<std::pair<QString, QString>> m_passwordChange; // current, next
    int m_icon = 0;
    bool m_gridShown = false;
    bool m_rtl = false;
    // The design's pixels are for a 9 pt interface font; a larger system font grows the
    // whole window alike, so that no caption is cut.
    qreal m_scale = 1.0;
    AccountList m_accounts;
    QString m_accountsPath;
    std::function<void(const QString &)> m_play;
    std::function<void(const QString &)> m_message;
    std::function<void(const QString &)> m_openUrl;
    std::function<void()> m_end;
};

// The 45 user icons (28 × 28), drawn by the program.
QPixmap userIcon(int index);

} // namespace tarnelo
