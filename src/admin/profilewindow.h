#pragma once
// The profile window `TfrmProfile` ("Me"): the own status, icon and refusal of private
// messages, the own privileges (read only), the own public profile with its picture,
// and the password of the own account. The profile page and the picture upload run
// without blocking the window; the upload shows its progress.

#include <QWidget>
#include <functional>

#include "admincontext.h"
#include "profile.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace tarnelo::admin {

struct ProfileHooks {
    std::function<int()> ownIcon;                // the login window's `ic`
    std::function<bool()> rejectsPrivate;        // `btnNPvt` down
    std::function<void(bool)> setRejectPrivate;  // sets `btnNPvt`
    std::function<void(const QString &)> notice; // a message box with the product's caption
    // The file to upload; empty when the user chose none.
    std::function<QString()> choosePicture;
};

class TfrmProfile : public QWidget {
    Q_OBJECT
public:
    TfrmProfile(AdminContext context, ProfileHooks hooks, QWidget *parent = nullptr);

    void open();
    // The own status echo: `StateInd` is stored, the matching item selected.
    void ChangeState(int status);
    void setIcon(int icon);
    int icon() const { return m_icon; }
    void selectItem(int item); // -1: none
    int selectedItem() const;
    void ok();
    // The texts the language rows do not give: the title bar (it repeats the title
    // strip) and the input hints one table lacks.
    void applyLanguage();
    // A profile page's body text, as the loader hands it over.
    void applyPage(const QString &text);
    // Uploads a picture file; the reply's address becomes `ImgTMP`.
    void uploadPicture(const QString &file);
    bool uploading() const { return m_uploading; }

    QString ImgTMP;
    int StateInd = 0;
    QString lastPageRequest;

    // Named as the language rows name them.
    QLabel *lblTitle = nullptr;
    QTabWidget *tabs = nullptr; // `PTab`
    QLabel *lblname = nullptr;
    QRadioButton *Op[kStatusItems] = {}; // the status items, selected or not
    QLabel *Label[7] = {};               // `Label1` … `Label6` their captions, `Label7` "Permissions"
    QLabel *lblIcon = nullptr;
    QPushButton *btnPrevIcon = nullptr;
    QPushButton *btnNextIcon = nullptr;
    QCheckBox *chknpvt = nullptr;
    QCheckBox *c[15] = {};
    QLineEdit *edtP[8] = {}; // edtP1 … edtP7, then the mood box `SetEdtP9`
    QPlainTextEdit *mmoABT = nullptr;
    QPushButton *btnUpload = nullptr;
    QProgressBar *barUpload = nullptr;
    QLabel *lblNoAVT = nullptr; // shown while there is no picture
    QLabel *lblAExp = nullptr;
    QLineEdit *edtCPW = nullptr, *edtACD = nullptr, *edtNPW1 = nullptr, *edtNPW2 = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

signals:
    void pageApplied();
    void uploadFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildGeneral();
    QWidget *buildEdit();
    QWidget *buildPassword();

    AdminContext m_ctx;
    ProfileHooks m_hooks;
    QNetworkAccessManager *m_net = nullptr;
    int m_icon = 0;
    bool m_uploading = false;
    quint64 m_generation = 0;
    void showPictureState();
};

} // namespace tarnelo::admin
