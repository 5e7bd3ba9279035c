#include "votewindows.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tarnelo::admin {

namespace {
void mirror(QWidget *w, const AdminContext &ctx)
{
    w->setLayoutDirection(ctx.language && ctx.language() == QLatin1String("1") ? Qt::RightToLeft : Qt::LeftToRight);
}
bool arabic(const AdminContext &ctx)
{
    return ctx.language && ctx.language() == QLatin1String("1");
}
} // namespace

TfrmSendVote::TfrmSendVote(AdminContext context, QWidget *parent) : QWidget(parent), m_ctx(std::move(context))
{
    setObjectName(QStringLiteral("TfrmSendVote"));
    setWindowFlag(Qt::Window);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto *grid = new QGridLayout(this);
    edtQ = new QLineEdit(this);
    edtQ->setMaxLength(200);
    grid->addWidget(new QLabel(this), 0, 0);
    grid->addWidget(edtQ, 0, 1, 1, 3);
    for (int i = 0; i < 3; ++i) {
        edtO[i] = new QLineEdit(this);
        edtO[i]->setMaxLength(50);
        P[i] = new QLabel(QStringLiteral("0"), this);
        P[i]->setObjectName(QStringLiteral("P%1").arg(i + 1));
        bar[i] = new QProgressBar(this);
        bar[i]->setObjectName(QStringLiteral("bar%1").arg(QChar(u'A' + i)));
        bar[i]->setTextVisible(false);
        grid->addWidget(new QLabel(this), i + 1, 0);
        grid->addWidget(edtO[i], i + 1, 1);
        grid->addWidget(bar[i], i + 1, 2);
        grid->addWidget(P[i], i + 1, 3);
        connect(edtO[i], &QLineEdit::textChanged, this, &TfrmSendVote::updateSend);
    }
    connect(edtQ, &QLineEdit::textChanged, this, &TfrmSendVote::updateSend);
    chkAdmins = new QCheckBox(this);
    lblBy = new QLabel(this);
    lblBy->setTextFormat(Qt::PlainText);
    grid->addWidget(chkAdmins, 4, 1, 1, 3);
    grid->addWidget(lblBy, 5, 0, 1, 4);
    auto *buttons = new QHBoxLayout;
    btnSend = new QPushButton(this);
    btnCancel = new QPushButton(this);
    buttons->addStretch(1);
    buttons->addWidget(btnSend);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, 6, 0, 1, 4);
    connect(btnSend, &QPushButton::clicked, this, &TfrmSendVote::send);
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
    resetForCompose();
    resize(440, 260);
}

void TfrmSendVote::applyLanguage()
{
    setWindowTitle(text(m_ctx, "طلب تصويت", "Request Vote"));
    auto *grid = static_cast<QGridLayout *>(layout());
    static_cast<QLabel *>(grid->itemAtPosition(0, 0)->widget())->setText(text(m_ctx, "السؤال :", "The Question :"));
    const char *arabicOptions[3] = {"الخيار 1 :", "الخيار 2 :", "الخيار 3 :"};
    const char *englishOptions[3] = {"Option 1 :", "Option 2 :", "Option 3 :"};
    for (int i = 0; i < 3; ++i)
        static_cast<QLabel *>(grid->itemAtPosition(i + 1, 0)->widget())
            ->setText(text(m_ctx, arabicOptions[i], englishOptions[i]));
    chkAdmins->setText(text(m_ctx, "ارسال للمشرفين فقط", "Send only to Administrators"));
    btnSend->setText(text(m_ctx, "ارسال", "Send"));
    btnCancel->setText(text(m_ctx, "الغاء", "Cancel"));
    if (!m_asker.isEmpty())
        lblBy->setText(arabic(m_ctx) ? QStringLiteral(" السؤال من : ") + m_asker
                                     : QStringLiteral(" requested by : ") + m_asker);
    mirror(this, m_ctx);
}

void TfrmSendVote::resetForCompose()
{
    OKCAN = QStringLiteral("1");
    m_tally = VoteTally();
    m_asker.clear();
    edtQ->clear();
    for (int i = 0; i < 3; ++i) {
        edtO[i]->clear();
        edtO[i]->setEnabled(true);
        P[i]->setText(QStringLiteral("0"));
        P[i]->hide();
        bar[i]->setValue(0);
        bar[i]->hide();
    }
    edtQ->setEnabled(true);
    chkAdmins->setEnabled(true);
    chkAdmins->setChecked(false);
    chkAdmins->show();
    lblBy->hide();
    btnSend->show();
    btnCancel->show();
    updateSend();
    applyLanguage();
}

void TfrmSendVote::updateSend()
{
    btnSend->setEnabled(!edtQ->text().isEmpty() && !edtO[0]->text().isEmpty() && !edtO[1]->text().isEmpty());
}

void TfrmSendVote::send()
{
    edtQ->setText(voteText(edtQ->text()));
    for (QLineEdit *e : edtO)
        e->setText(voteText(e->text()));
    if (edtQ->text().isEmpty() || edtO[0]->text().isEmpty() || edtO[1]->text().isEmpty())
        return;
    m_question.question = edtQ->text();
    for (int i = 0; i < 3; ++i)
        m_question.options[i] = edtO[i]->text();
    m_question.adminsOnly = chkAdmins->isChecked();
    m_question.asker = m_ctx.ownName();
    m_question.room = m_ctx.room();
    if (m_ctx.send)
        m_ctx.send(voteSendLine(m_question));
    const int users = m_ctx.usersInRoom ? m_ctx.usersInRoom() : 0;
    m_tally.open(users);
    edtQ->setEnabled(false);
    for (int i = 0; i < 3; ++i) {
        edtO[i]->setEnabled(false);
        bar[i]->setMaximum(qMax(1, users));
        bar[i]->show();
        P[i]->show();
    }
    btnSend->setEnabled(false);
    chkAdmins->setEnabled(false);
}

void TfrmSendVote::showCounts(const std::array<int, 3> &counts)
{
    for (int i = 0; i < 3; ++i) {
        P[i]->setText(QString::number(counts[i]));
        // More answers than the room held when the vote started still show as full.
        if (counts[i] > bar[i]->maximum())
            bar[i]->setMaximum(counts[i]);
        bar[i]->setValue(counts[i]);
    }
}

void TfrmSendVote::countAnswer(const QString &choice)
{
    if (m_tally.answer(choice))
        showCounts(m_tally.counts());
}

void TfrmSendVote::showResult(const QString &question, const std::array<QString, 3> &options, const QString &asker,
                              const std::array<int, 3> &counts)
{
    OKCAN = QStringLiteral("0");
    m_asker = asker;
    btnSend->hide();
    btnCancel->hide();
    edtQ->setText(question);
    edtQ->setEnabled(false);
    for (int i = 0; i < 3; ++i) {
        edtO[i]->setText(options[i]);
        edtO[i]->setEnabled(false);
        P[i]->show();
        bar[i]->show();
        // A result is a window of its own, with no room size behind it: the bars
        // share out the answers given.
        bar[i]->setMaximum(qMax(1, counts[0] + counts[1] + counts[2]));
    }
    showCounts(counts);
    chkAdmins->setEnabled(false);
    chkAdmins->hide();
    lblBy->show();
    applyLanguage();
}

void TfrmSendVote::closeEvent(QCloseEvent *event)
{
    if (OKCAN == QLatin1String("1") && m_tally.isOpen()) {
        if (m_ctx.send)
            m_ctx.send(voteEndLine(m_question, m_tally.counts()));
        m_tally.close();
    }
    QWidget::closeEvent(event);
}

TfrmGotVote::TfrmGotVote(AdminContext context, const QString &question, const std::array<QString, 3> &options,
                         const QString &asker, QWidget *parent)
    : QWidget(parent), By(asker), m_ctx(std::move(context))
{
    setObjectName(QStringLiteral("TfrmGotVote"));
    setWindowFlag(Qt::Window);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    lblQ = new QLabel(question, this);
    lblQ->setTextFormat(Qt::PlainText);
    lblQ->setWordWrap(true);
    layout->addWidget(lblQ);
    for (int i = 0; i < 3; ++i) {
        opt[i] = new QRadioButton(options[i], this);
        layout->addWidget(opt[i]);
        connect(opt[i], &QRadioButton::toggled, this, [this] { btnVote->setEnabled(true); });
    }
    lblBy = new QLabel(this);
    lblBy->setTextFormat(Qt::PlainText);
    layout->addWidget(lblBy);
    auto *buttons = new QHBoxLayout;
    btnVote = new QPushButton(this);
    btnVote->setEnabled(false);
    btnCancel = new QPushButton(this);
    buttons->addStretch(1);
    buttons->addWidget(btnVote);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnVote, &QPushButton::clicked, this, &TfrmGotVote::vote);
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
    applyLanguage();
}

void TfrmGotVote::applyLanguage()
{
    setWindowTitle(text(m_ctx, "تصويت", "Vote"));
    lblBy->setText(arabic(m_ctx) ? By + QStringLiteral(" السؤال من : ") : QStringLiteral(" Question by : ") + By);
    btnVote->setText(text(m_ctx, "تصويت", "Vote"));
    btnCancel->setText(text(m_ctx, "الغاء", "Cancel"));
    mirror(this, m_ctx);
}

void TfrmGotVote::vote()
{
    for (int i = 0; i < 3; ++i) {
        if (opt[i]->isChecked()) {
            if (m_ctx.send)
                m_ctx.send(voteAnswerLine(i + 1, By, m_ctx.room()));
            close();
            return;
        }
    }
}

VoteWindows::VoteWindows(AdminContext context, QObject *parent) : QObject(parent), m_ctx(std::move(context))
{
    m_own = new TfrmSendVote(m_ctx);
}

VoteWindows::~VoteWindows()
{
    for (const auto &w : m_answers)
        delete w.data();
    for (const auto &w : m_results)
        delete w.data();
    delete m_own;
}

void VoteWindows::openCompose()
{
    m_own->resetForCompose();
    m_own->show();
    m_own->raise();
}

QList<TfrmGotVote *> VoteWindows::answerWindows() const
{
    QList<TfrmGotVote *> list;
    for (const auto &w : m_answers)
        if (w)
            list << w.data();
    return list;
}

QList<TfrmSendVote *> VoteWindows::resultWindows() const
{
    QList<TfrmSendVote *> list;
    for (const auto &w : m_results)
        if (w)
            list << w.data();
    return list;
}

void VoteWindows::applyLanguage()
{
    m_own->applyLanguage();
    for (TfrmGotVote *w : answerWindows())
        w->applyLanguage();
    for (TfrmSendVote *w : resultWindows())
        w->applyLanguage();
}

void VoteWindows::showVote(const QString &question, const std::array<QString, 3> &options, const QString &asker)
{
    auto *w = new TfrmGotVote(m_ctx, question, options, asker);
    m_answers.removeAll(nullptr);
    m_answers << w;
    w->show();
}

void VoteWindows::showVoteResult(const QString &question, const std::array<QString, 3> &options, const QString &asker,
                                 const std::array<int, 3> &counts)
{
    // A result is a window of its own: the own running vote keeps its texts and counts.
    auto *w = new TfrmSendVote(m_ctx);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->showResult(question, options, asker, counts);
    m_results.removeAll(nullptr);
    m_results << w;
    w->show();
}

bool VoteWindows::ownVoteOpen() const
{
    return m_own->isRunning();
}

void VoteWindows::countAnswer(const QString &choice)
{
    m_own->countAnswer(choice);
}

} // namespace tarnelo::admin
