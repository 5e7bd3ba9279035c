#pragma once
// The ban dialog `TfrmBanUser` and the mute dialog `TfrmMuteUser`: created once, given
// a target at every opening, they send one order and close.

#include <QDialog>
#include <functional>

#include "moderationlines.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace tarnelo::admin {

using LineSender = std::function<bool(const QString &line)>;

class TfrmBanUser : public QDialog {
    Q_OBJECT
public:
    TfrmBanUser(LineSender send, QWidget *parent = nullptr);

    // The target and who sends; resets the dialog to its opening state.
    void setTarget(const ModerationTarget &target, const Sender &sender);
    void setLanguage(const QString &code);
    bool machineChosen() const;

    QLabel *lblName = nullptr;
    QLabel *imgAvatar = nullptr;
    QToolButton *btnMachine = nullptr; // "Machine ID"
    QToolButton *btnAddress = nullptr; // "IP Address"
    QComboBox *cbDuration = nullptr;
    QPushButton *btnBan = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    void banClick();

    LineSender m_send;
    ModerationTarget m_target;
    Sender m_sender;
    QLabel *m_typeLabel = nullptr;
    QLabel *m_durationLabel = nullptr;
};

class TfrmMuteUser : public QDialog {
    Q_OBJECT
public:
    TfrmMuteUser(LineSender send, QWidget *parent = nullptr);

    // The boxes keep their state from one use to the next.
    void setTarget(const ModerationTarget &target, const Sender &sender);
    void setLanguage(const QString &code);

    QLabel *lblName = nullptr;
    QLabel *imgAvatar = nullptr;
    QCheckBox *chkText = nullptr;
    QCheckBox *chkVoice = nullptr;
    QCheckBox *chkPrivate = nullptr;
    QCheckBox *chkWebcam = nullptr;
    QComboBox *cbDuration = nullptr;
    QPushButton *btnMute = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    void muteClick();

    LineSender m_send;
    ModerationTarget m_target;
    Sender m_sender;
    QLabel *m_durationLabel = nullptr;
};

// Fills a duration list with the eight durations in a language; position 0 chosen.
void fillDurations(QComboBox *box, const QString &language);
// The target's name coloured by rank and its avatar picture.
void showTarget(QLabel *name, QLabel *avatar, const ModerationTarget &target);

} // namespace tarnelo::admin
