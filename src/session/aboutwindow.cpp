/*
 * Builds a dialog with two stacked pages, room facts in a form and program facts in a column, of
 * which one shows at a time. The constructor hides the program page, so a new window stays on the
 * room page until openPage chooses. openPage sets the caption and the page. showFacts then fills
 * the labels, fits the window to them and brings it up. The window deletes itself when it closes.
 */
#include "aboutwindow.h"

#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarnelo {

namespace {

// Every label made here is plain text, so markup in a field shows exactly as typed.
QLabel *named(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText); // room fields come from the network
    return label;
}

} // namespace

// The window stays above other windows.
TfrmAboutPro::TfrmAboutPro(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TfrmAboutPro"));
    // Closing, by btnClose or by the title bar, deletes the dialog.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("About The Room"));
    auto *column = new QVBoxLayout(this);
    // 360 pixels at least, wider where a larger desktop font needs it: a fixed minimum
    // of the window would stop its layout from growing it.
    column->addItem(new QSpacerItem(360, 0, QSizePolicy::Fixed, QSizePolicy::Fixed));
    pnlRoom = new QWidget(this);
    pnlRoom->setObjectName(QStringLiteral("pnlRoom"));
    auto *room = new QFormLayout(pnlRoom);
    lblRoomArab = named(pnlRoom, "lblRoomArab", QString());
    lblRoomEngl = named(pnlRoom, "lblRoomEngl", QString());
    lblRoomOwner = named(pnlRoom, "lblRoomOwner", QString());
    lblRoomEmail = named(pnlRoom, "lblRoomEmail", QString());
    room->addRow(named(pnlRoom, "lblNameArabic", QStringLiteral("Name Arabic : ")), lblRoomArab);
    room->addRow(named(pnlRoom, "lblNameEnglish", QStringLiteral("Name English : ")), lblRoomEngl);
    room->addRow(named(pnlRoom, "lblOwner", QStringLiteral("Room Owner : ")), lblRoomOwner);
    room->addRow(named(pnlRoom, "lblEmail", QStringLiteral("Email :")), lblRoomEmail);

    pnlProgram = new QWidget(this);
    pnlProgram->setObjectName(QStringLiteral("pnlProgram"));
    auto *program = new QVBoxLayout(pnlProgram);
    program->addWidget(named(pnlProgram, "lblProduct", QStringLiteral("TARNELO - Audio and Video Chat Rooms")));
    lblVersion = named(pnlProgram, "lblVersion", QStringLiteral("Version : -----"));
    program->addWidget(lblVersion);
    program->addWidget(named(pnlProgram, "lblBuild", QStringLiteral("Build : 1.0")));

    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);

    column->addWidget(pnlRoom);
    column->addWidget(pnlProgram);
    column->addStretch(1);
    column->addWidget(btnClose, 0, Qt::AlignHCenter);
    // The room page is the default until openPage says otherwise.
    pnlProgram->hide();
}

void TfrmAboutPro::openPage(bool roomPage, const QString &caption)
{
    setWindowTitle(caption);
    pnlRoom->setVisible(roomPage);
    pnlProgram->setVisible(!roomPage);
}

bool TfrmAboutPro::isRoomPage() const
{
    // Uses isHidden, not isVisible, so the answer holds before the window is shown, when isVisible
    // would be false for both pages.
    return !pnlRoom->isHidden();
}

void TfrmAboutPro::showFacts(const QString &code, const AboutFacts &facts)
{
    // Only "1" and "2" retitle the window and the button; any other code keeps what openPage set.
    if (code == QLatin1String("1")) {
        setWindowTitle(QStringLiteral("عن البرنامج"));
        btnClose->setText(QStringLiteral("اغلاق"));
    } else if (code == QLatin1String("2")) {
        setWindowTitle(QStringLiteral("About"));
        btnClose->setText(QStringLiteral("Close"));
    }
    lblVersion->setText(facts.version);
    lblRoomArab->setText(facts.nameArabic);
    lblRoomEngl->setText(facts.nameEnglish);
    lblRoomOwner->setText(facts.owner);
    lblRoomEmail->setText(facts.email);
    // Fits the window to the new texts before it appears.
    adjustSize();
    show();
    // Brings a window that is already open to the front.
    raise();
}

} // namespace tarnelo
