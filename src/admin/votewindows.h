#pragma once
// The vote windows: `TfrmSendVote`, which composes the own vote and then shows its
// running counts (and, as a separate copy, shows a finished vote's result), and
// `TfrmGotVote`, which answers somebody's vote. `VoteWindows` keeps them and is what
// the vote handlers act on.

#include <QList>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>

#include "admincontext.h"
#include "dispatch/adminsurface.h"
#include "votes.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace tarnelo::admin {

class TfrmSendVote : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSendVote(AdminContext context, QWidget *parent = nullptr);

    // Compose mode, emptied (the "Send Vote" entry).
    void resetForCompose();
    // A read-only result view of a finished vote.
    void showResult(const QString &question, const std::array<QString, 3> &options, const QString &asker,
                    const std::array<int, 3> &counts);
    void send();
    // Counts one answer of the running vote.
    void countAnswer(const QString &choice);
    bool isRunning() const { return OKCAN == QLatin1String("1") && m_tally.isOpen() && isVisible(); }
    const VoteTally &tally() const { return m_tally; }
    // The "requested by" line: the language rows' words with the asker.
    void applyLanguage();

    QString OKCAN = QStringLiteral("1");
    QLabel *lblTitle = nullptr;
    QLabel *Label1 = nullptr; // the question's caption
    QLabel *Label2 = nullptr; // the options' captions
    QLabel *Label3 = nullptr;
    QLabel *lblO3 = nullptr;
    QLineEdit *txtMessage = nullptr; // the question
    QLineEdit *edtO[3] = {};
    QCheckBox *CheckBox2 = nullptr; // administrators only
    QLabel *P[3] = {};
    QProgressBar *bar[3] = {};
    QLabel *lblBy = nullptr;
    QPushButton *btnOK = nullptr; // "Send"
    QPushButton *btnCancel = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void updateSend();
    void showCounts(const std::array<int, 3> &counts);

    AdminContext m_ctx;
    VoteTally m_tally;
    VoteQuestion m_question;
    QString m_asker;
};

class TfrmGotVote : public QWidget {
    Q_OBJECT
public:
    TfrmGotVote(AdminContext context, const QString &question, const std::array<QString, 3> &options,
                const QString &asker, QWidget *parent = nullptr);
    void vote();
    // The "Question by" line: the language rows' words with the asker.
    void applyLanguage();

    QLabel *lblTitle = nullptr;
    QLabel *lblQ = nullptr;
    QRadioButton *opt[3] = {};
    QLabel *lblBy = nullptr;
    QString By;
    QPushButton *btnOK = nullptr; // "Vote"
    QPushButton *btnCancel = nullptr;

protected:
    // Takes the height the wrapped texts need at the window's fixed width.
    void showEvent(QShowEvent *event) override;

private:
    AdminContext m_ctx;
};

class VoteWindows : public QObject, public VoteSurface {
    Q_OBJECT
public:
    explicit VoteWindows(AdminContext context, QObject *parent = nullptr);
    ~VoteWindows() override;

    // Called with every answer and result window as it is made, before it shows (for
    // its language rows); the own vote window is there from the start.
    void setWindowMade(std::function<void(QWidget *)> made) { m_made = std::move(made); }

    TfrmSendVote *own() const { return m_own; }
    void openCompose();
    QList<TfrmGotVote *> answerWindows() const;
    QList<TfrmSendVote *> resultWindows() const;
    void applyLanguage();

    void showVote(const QString &question, const std::array<QString, 3> &options, const QString &asker) override;
    void showVoteResult(const QString &question, const std::array<QString, 3> &options, const QString &asker,
                        const std::array<int, 3> &counts) override;
    bool ownVoteOpen() const override;
    void countAnswer(const QString &choice) override;

private:
    AdminContext m_ctx;
    TfrmSendVote *m_own = nullptr;
    QList<QPointer<TfrmGotVote>> m_answers;
    QList<QPointer<TfrmSendVote>> m_results;
    std::function<void(QWidget *)> m_made;
};

} // namespace tarnelo::admin
