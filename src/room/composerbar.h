#pragma once
// The composer bar of the room window: `txtMessage` with sending, typing notices,
// F1 … F12 (Ctrl+F10 for the tenth) and the saved messages, its context menu, the font panel and picture
// sharing. The rules are in composer.h; this wires the controls to them.

#include <QDialog>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <array>
#include <functional>

#include "composer.h"
#include "emoticonwindow.h"

class QFrame;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

namespace tarnelo {

class KeyStore;
class LoginSurface;
class PrivateTabs;
class TfrmMain;

// The saved-messages window: twelve texts, `MSG1` … `MSG12`.
class TfrmSMessages : public QDialog {
    Q_OBJECT
public:
    TfrmSMessages(KeyStore &store, QWidget *parent = nullptr);
    void reload();                  // Cancel
    void save();                    // Save: writes all twelve and closes
    QString text(int number) const; // 1 … 12
    std::array<QLineEdit *, 12> edits{};
    QPushButton *btnSave = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    KeyStore &m_store;
};

class ComposerBar : public QObject {
    Q_OBJECT
public:
    ComposerBar(TfrmMain &room, PrivateTabs &tabs, LoginSurface &login, KeyStore &store,
                std::function<bool()> connected, QString uploadBase);

    chat::ComposerState &state() { return m_state; }
    // Style settings as stored ("1" = on).
    void setStyles(bool bold, bool underline, bool italic);

    void btnSendClick();
    // One character key in the composer (Enter included).
    void characterKey();
    void appendSaved(int number);   // F1 … F12 and the drop-down
    TfrmSMessages *savedMessages(); // created hidden when missing
    void setColour(int red, int green, int blue);
    void changeSize(int step); // +1 B5, −1 B7, 0 B6
    void sharePicture();       // the picture button
    void sharePictureFile(const QString &path);
    void unfoldFontPanel(bool open);
    // The emoticon button: opens the picker above the composer, made anew after each
    // closing; a pick appends its code to the composer.
    room::TfrmEmoticons *openEmoticons();
    room::TfrmEmoticons *emoticons() const { return m_emoticons; }

    QFrame *pnlFont = nullptr;
    QWidget *fontRow() const { return m_fontRow; }
    QToolButton *B1 = nullptr, *B2 = nullptr, *B3 = nullptr, *B4 = nullptr, *B5 = nullptr, *B6 = nullptr, *B7 = nullptr;
    QToolButton *btn2 = nullptr;
    QToolButton *btnPic = nullptr;
    QToolButton *btnSMsg = nullptr;
    QMenu *mnuSaved = nullptr;
    QMenu *mnuComposer = nullptr;

signals:
    void stylesChanged(bool bold, bool underline, bool italic);
    void pictureShared(const QString &reference);
    // A new picker window, for the language tables to take it in.
    void emoticonPickerCreated(QWidget *picker);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyFont();
    void sendLine(const QString &line);
    chat::SenderFields sender() const;
    bool isWritable() const; // neither banned from writing nor left without a partner

    TfrmMain &m_room;
    PrivateTabs &m_tabs;
    LoginSurface &m_login;
    KeyStore &m_store;
    std::function<bool()> m_connected;
    QString m_uploadBase;
    chat::ComposerState m_state;
    QPointer<TfrmSMessages> m_saved;
    const QObject *m_txtObject = nullptr;
    QNetworkAccessManager m_network;
    QWidget *m_fontRow = nullptr; // holds the unfolded font panel
    QPointer<room::TfrmEmoticons> m_emoticons;
};

} // namespace tarnelo
