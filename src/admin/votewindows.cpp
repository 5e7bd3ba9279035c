#include "votewindows.h"
#include "titlestrip.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QShowEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "session/plaintooltip.h"
#include "session/windowrows.h"

namespace tarnelo::admin {

namespace {
bool arabic(const AdminContext &ctx)
{
    return ctx.language && ctx.language() == QLatin1String("1");
}
// The asker's line: the rows' words, then the name (an answer window puts the name
// first in Arabic).
QString askerLine(const lang::WindowRows &rows, const AdminContext &ctx, const QString &asker, bool nameFirstInArabic)
{
    const QString words = lang::rowText(rows, QStringLiteral("lblBy"), arabic(ctx));
    return arabic(ctx) && nameFirstInArabic ? asker + words : words + asker;
}
// A question, an option or a name comes from another client and may be one long
// word: the windows keep their width and wrap it, breaking a word where it has to.
constexpr int kVoteWindowWidth = 420;
constexpr int kWordRun = 24; // letters before a break may fall inside a word

QString breakableText(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / kWordRun);
    int run = 0;
    for (const QChar c : text) {
        out += c;
        run = c.isSpace() ? 0 : run + 1;
        if (run >= kWordRun && !c.isHighSurrogate()) {
            out += QChar(0x200B); // a zero-width space: a break opportunity, nothing drawn
            run = 0;
        }
    }
    return out;
}

// The composer sends questions of at most 200 letters and names are short: a longer
// text is cut, so that the window also keeps a height that fits on a screen.
QString shownText(const QString &text, int longest)
{
    return breakableText(text.size() > longest ? text.left(longest) + QChar(0x2026) : text);
}
constexpr int kLongestQuestion = 400;
constexpr int kLongestName = 100;

QLabel *wrappedLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(shownText(text, kLongestQuestion), parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

template <typename T> T *named(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}
} // namespace

TfrmSendVote::TfrmSendVote(AdminContext context, QWidget *parent) : QWidget(parent), m_ctx(std::move(context))
{
    // The texts come from the language rows of the vote request dialog, by these names.
    setObjectName(QStringLiteral("TfrmSendVote"));
    setWindowFlag(Qt::Window);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto *grid = new QGridLayout(this);
    lblTitle = titleStrip(this, QStringLiteral("lblTitle"));
    grid->addWidget(lblTitle, 0, 0, 1, 4);
    txtMessage = named(new QLineEdit(this), "txtMessage");
    txtMessage->setMaxLength(200);
    Label1 = named(new QLabel(this), "Label1");
    grid->addWidget(Label1, 1, 0);
    grid->addWidget(txtMessage, 1, 1, 1, 3);
    Label2 = named(new QLabel(this), "Label2");
    Label3 = named(new QLabel(this), "Label3");
    lblO3 = named(new QLabel(this), "lblO3");
    QLabel *captions[3] = {Label2, Label3, lblO3};
    for (int i = 0; i < 3; ++i) {
        edtO[i] = new QLineEdit(this);
        edtO[i]->setObjectName(QStringLiteral("edtO%1").arg(i + 1));
        edtO[i]->setMaxLength(50);
        P[i] = new QLabel(QStringLiteral("0"), this);
        P[i]->setObjectName(QStringLiteral("P%1").arg(i + 1));
        bar[i] = new QProgressBar(this);
        bar[i]->setObjectName(QStringLiteral("bar%1").arg(QChar(u'A' + i)));
        bar[i]->setTextVisible(false);
        grid->addWidget(captions[i], i + 2, 0);
        grid->addWidget(edtO[i], i + 2, 1);
        grid->addWidget(bar[i], i + 2, 2);
        grid->addWidget(P[i], i + 2, 3);
        connect(edtO[i], &QLineEdit::textChanged, this, &TfrmSendVote::updateSend);
    }
    connect(txtMessage, &QLineEdit::textChanged, this, &TfrmSendVote::updateSend);
    CheckBox2 = named(new QCheckBox(this), "CheckBox2");
    lblBy = named(wrappedLabel(QString(), this), "lblBy");
    grid->addWidget(CheckBox2, 5, 1, 1, 3);
    grid->addWidget(lblBy, 6, 0, 1, 4);
    auto *buttons = new QHBoxLayout;
    btnOK = named(new QPushButton(this), "btnOK");
    btnCancel = named(new QPushButton(this), "btnCancel");
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, 7, 0, 1, 4);
    connect(btnOK, &QPushButton::clicked, this, &TfrmSendVote::send);
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
    resetForCompose();
    resize(440, 260);
}

void TfrmSendVote::applyLanguage()
{
    if (!m_asker.isEmpty())
        lblBy->setText(shownText(askerLine(lang::voteRequestDialogRows(), m_ctx, m_asker.left(kLongestName), false),
                                 kLongestQuestion));
}

void TfrmSendVote::resetForCompose()
{
    OKCAN = QStringLiteral("1");
    m_tally = VoteTally();
    m_asker.clear();
    txtMessage->clear();
    for (int i = 0; i < 3; ++i) {
        edtO[i]->clear();
        edtO[i]->setEnabled(true);
        P[i]->setText(QStringLiteral("0"));
        P[i]->hide();
        bar[i]->setValue(0);
        bar[i]->hide();
    }
    txtMessage->setEnabled(true);
    CheckBox2->setEnabled(true);
    CheckBox2->setChecked(false);
    CheckBox2->show();
    lblBy->hide();
    btnOK->show();
    btnCancel->show();
    updateSend();
    applyLanguage();
}

void TfrmSendVote::updateSend()
{
    btnOK->setEnabled(!txtMessage->text().isEmpty() && !edtO[0]->text().isEmpty() && !edtO[1]->text().isEmpty());
}

void TfrmSendVote::send()
{
    txtMessage->setText(voteText(txtMessage->text()));
    for (QLineEdit *e : edtO)
        e->setText(voteText(e->text()));
    if (txtMessage->text().isEmpty() || edtO[0]->text().isEmpty() || edtO[1]->text().isEmpty())
        return;
    m_question.question = txtMessage->text();
    for (int i = 0; i < 3; ++i)
        m_question.options[i] = edtO[i]->text();
    m_question.adminsOnly = CheckBox2->isChecked();
    m_question.asker = m_ctx.ownName();
    m_question.room = m_ctx.room();
    if (m_ctx.send)
        m_ctx.send(voteSendLine(m_question));
    const int users = m_ctx.usersInRoom ? m_ctx.usersInRoom() : 0;
    m_tally.open(users);
    txtMessage->setEnabled(false);
    for (int i = 0; i < 3; ++i) {
        edtO[i]->setEnabled(false);
        bar[i]->setMaximum(qMax(1, users));
        bar[i]->show();
        P[i]->show();
    }
    btnOK->setEnabled(false);
    CheckBox2->setEnabled(false);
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
    btnOK->hide();
    btnCancel->hide();
    txtMessage->setText(question);
    txtMessage->setEnabled(false);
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
    CheckBox2->setEnabled(false);
    CheckBox2->hide();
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
    // The texts come from the language rows of the received-vote dialog, by these names.
    setObjectName(QStringLiteral("TfrmGotVote"));
    setWindowFlag(Qt::Window);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    lblTitle = titleStrip(this, QStringLiteral("lblTitle"));
    layout->addWidget(lblTitle);
    lblQ = named(wrappedLabel(question, this), "lblQ");
    layout->addWidget(lblQ);
    for (int i = 0; i < 3; ++i) {
        // A radio button does not wrap: its text is the option cut to the window, and
        // the option whole is written beside it, wrapped.
        opt[i] = new QRadioButton(this);
        opt[i]->setObjectName(QStringLiteral("opt%1").arg(i + 1));
        opt[i]->setAccessibleName(options[i]);
        opt[i]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        const QString shown = opt[i]->fontMetrics().elidedText(options[i], Qt::ElideRight, kVoteWindowWidth - 60);
        opt[i]->setText(QString(shown).replace(QLatin1Char('&'), QStringLiteral("&&")));
        if (shown != options[i])
            setPlainToolTip(opt[i], options[i]);
        layout->addWidget(opt[i]);
        connect(opt[i], &QRadioButton::toggled, this, [this] { btnOK->setEnabled(true); });
        // A vote without a third option shows no empty choice: nothing to pick, and
        // nothing a screen reader could call it.
        if (options[i].isEmpty())
            opt[i]->hide();
    }
    lblBy = named(wrappedLabel(QString(), this), "lblBy");
    layout->addWidget(lblBy);
    auto *buttons = new QHBoxLayout;
    btnOK = named(new QPushButton(this), "btnOK");
    btnOK->setEnabled(false);
    btnCancel = named(new QPushButton(this), "btnCancel");
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &TfrmGotVote::vote);
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
    setFixedWidth(kVoteWindowWidth);
    applyLanguage();
}

void TfrmGotVote::applyLanguage()
{
    lblBy->setText(
        shownText(askerLine(lang::receivedVoteDialogRows(), m_ctx, By.left(kLongestName), true), kLongestQuestion));
}

void TfrmGotVote::showEvent(QShowEvent *event)
{
    // A window takes the height its wrapped texts need at its width only when asked.
    resize(width(), qMax(height(), heightForWidth(width())));
    QWidget::showEvent(event);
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
    if (m_made) {
        m_made(w);
        w->applyLanguage(); // the asker's line, over the rows' bare words
    }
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
    if (m_made)
        m_made(w);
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
