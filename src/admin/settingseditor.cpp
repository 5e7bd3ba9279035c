/*
 * Builds the six-tab room settings editor, fills its widgets from the settings store, and turns
 * the visible tab's widgets back into one settings line. The constructor builds every page,
 * connects the store's slotStored signal to showStored so each stored change is mirrored at once,
 * and only then calls showAll. Radio choices sit in QButtonGroups whose ids are the button
 * positions 0..n-1, so showStored checks a position and lineFor reads checkedId back, with -1
 * meaning none. The five colours live in m_colours, which only setSwatch writes; each write also
 * repaints the preview.
 */
#include "settingseditor.h"

#include "room/emoticons.h"
#include "session/assets.h"
#include "session/settingsstore.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tarnelo::admin {

namespace {

// Returns the same pointer, so a widget can be created and named in one expression; the preview's
// style sheet selectors in paintPreview find pnlPreview, pvTitle, pvBar and pvBody by these names.
template <typename T> T *named(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The label starts with no text; it stays empty unless setText is called on it later, as the
// design captions and lblDurations are.
QLabel *label(const char *name)
{
    return named(new QLabel, name);
}

// The ids come from addButton, where every builder passes the button's position, so the result is
// 0-based. In lineFor the value goes to choice(), which turns -1 into an empty field.
int checkedPosition(const QButtonGroup *group)
{
    return group->checkedId(); // -1 when nothing is checked
}

// An empty optional leaves the group as it was and does not clear an earlier check. An id with no
// button, such as 7 in a four-button group, is also ignored because button() returns null. In an
// exclusive group, checking one button unchecks the one checked before.
void checkPosition(QButtonGroup *group, std::optional<int> position)
{
    if (!position)
        return;
    if (QAbstractButton *b = group->button(*position))
        b->setChecked(true);
}

} // namespace

// The addTab order must match the Tab enum (Design 0 … Advanced 5), because currentTab returns the
// tab index and lineFor switches on it.
SettingsEditor::SettingsEditor(SettingsStore &settings, QWidget *parent) : QWidget(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("pnlSettings"));
    auto *layout = new QVBoxLayout(this);
    PTab = named(new QTabWidget, "PTab");
    PTab->addTab(buildDesign(), QStringLiteral("Room Design"));
    PTab->addTab(buildVoice(), QStringLiteral("Voice "));
    PTab->addTab(buildWebcam(), QStringLiteral("Webcam"));
    PTab->addTab(buildEmoticons(), QStringLiteral("Emoticons"));
    PTab->addTab(buildPrivate(), QStringLiteral("Private Messages"));
    PTab->addTab(buildAdvanced(), QStringLiteral("Advanced Settings"));
    layout->addWidget(PTab, 1);
    btnApplyS = named(new QPushButton(QStringLiteral("Apply settings")), "btnApplyS");
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(btnApplyS);
    layout->addLayout(row);
    // Only the visible tab's index is emitted, so one click covers one tab's group of settings.
    connect(btnApplyS, &QPushButton::clicked, this, [this] { emit applyRequested(currentTab()); });
    // A stored slot change overwrites whatever the user has typed into the matching widget but not
    // yet applied.
    connect(&m_settings, &SettingsStore::slotStored, this, &SettingsEditor::showStored);
    // This call comes last because showStored dereferences widget pointers that the build
    // functions only create above.
    showAll();
}

QWidget *SettingsEditor::buildDesign()
{
    auto *page = new QWidget;
    auto *grid = new QHBoxLayout(page);
    auto *form = new QFormLayout;
    const char *labels[5] = {"Label15", "Label17", "Label18", "Label32", "Label31"};
    const char *captions[5] = {
        "Title bar color :", "Back color :", "Frame colors :", "Border colors :", "Font Colors :"};
    const char *names[5] = {"swTitle", "swBack", "swFrame", "swBorder", "swFont"};
    // Index i is also the m_colours and setSwatch index: 0 title, 1 back, 2 frame, 3 border, 4
    // font. This is the same order showStored gets from line - kTitleColour. The lambda captures i
    // by value, so each swatch opens its own colour.
    for (int i = 0; i < 5; ++i) {
        QLabel *l = label(labels[i]);
        l->setText(QString::fromLatin1(captions[i]));
        swatches[size_t(i)] = named(new QPushButton, names[i]);
        swatches[size_t(i)]->setFixedSize(60, 22);
        connect(swatches[size_t(i)], &QPushButton::clicked, this, [this, i] { chooseSwatch(i); });
        form->addRow(l, swatches[size_t(i)]);
    }
    cmbRoomStyle = named(new QComboBox, "cmbRoomStyle");
    // There are fifteen items, 0 to 14, and each item's text equals its index, so the index
    // lineFor reads is the style number itself.
    for (int s = 0; s <= 14; ++s)
        cmbRoomStyle->addItem(QString::number(s));
    // activated fires only on user choice, so showStored's setCurrentIndex never runs applyPreset
    // and never overwrites stored colours.
    connect(cmbRoomStyle, &QComboBox::activated, this, &SettingsEditor::applyPreset);
    form->addRow(label("Label47"), cmbRoomStyle);
    cmbTextStyle = named(new QComboBox, "cmbTextStyle");
    cmbTextStyle->addItems({QStringLiteral("Modern"), QStringLiteral("Classic")});
    form->addRow(label("Label46"), cmbTextStyle);
    chkFlat = named(new QCheckBox(QStringLiteral("Flat Frames")), "chkFlat");
    connect(chkFlat, &QCheckBox::toggled, this, &SettingsEditor::paintPreview);
    form->addRow(chkFlat);
    edtTitle = named(new QLineEdit, "edtTitle");
    edtTitle->setMaxLength(100);
    form->addRow(label("Label23"), edtTitle);
    txtWelcome = named(new QPlainTextEdit, "txtWelcome");
    txtWelcome->setMaximumHeight(90);
    form->addRow(label("Label13"), txtWelcome);
    // For example, pasting 350 characters leaves the first 300. setPlainText emits textChanged
    // again, but that second pass sees exactly 300 and stops. The cursor is moved to the end
    // because setPlainText puts it back at the start.
    connect(txtWelcome, &QPlainTextEdit::textChanged, this, [this] {
        // The welcome message holds at most 300 characters.
        const QString text = txtWelcome->toPlainText();
        if (text.size() > 300) {
            txtWelcome->setPlainText(text.left(300));
            txtWelcome->moveCursor(QTextCursor::End);
        }
    });
    grid->addLayout(form, 1);
    // The title strip, the bar and the body are repainted as a whole by paintPreview's style
    // sheet.
    pnlPreview = named(new QFrame, "pnlPreview");
    pnlPreview->setMinimumSize(160, 120);
    auto *pv = new QVBoxLayout(pnlPreview);
    pv->setContentsMargins(4, 4, 4, 4);
    auto *strip = named(new QLabel(QStringLiteral("Tarnelo")), "pvTitle");
    strip->setAutoFillBackground(true);
    pv->addWidget(strip);
    auto *bar = named(new QLabel, "pvBar");
    bar->setMinimumHeight(16);
    pv->addWidget(bar);
    auto *body = named(new QLabel(QStringLiteral("Aa")), "pvBody");
    pv->addWidget(body, 1);
    grid->addWidget(pnlPreview);
    return page;
}

QWidget *SettingsEditor::buildVoice()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(label("Label2"));
    // The group is parented to the editor, which owns it; ids 0..3 are the positions stored for
    // kWhoTalks.
    m_talk = new QButtonGroup(this);
    const char *names[4] = {"MF1", "MF2", "MF3", "MF4"};
    for (int i = 0; i < 4; ++i) {
        MF[size_t(i)] = named(new QRadioButton, names[i]);
        m_talk->addButton(MF[size_t(i)], i);
        layout->addWidget(MF[size_t(i)]);
    }
    auto *durationsLabel = label("lblDurations");
    durationsLabel->setText(QStringLiteral("Talking Durations"));
    layout->addWidget(durationsLabel);
    auto *form = new QFormLayout;
    const char *labels[5] = {"Label3", "Label4", "Label5", "Label6", "Label7"};
    const char *edits[5] = {"edtGuests", "edtMembers", "edtAdmins", "edtSuper", "edtMasters"};
    // The pattern allows zero to four digits, so an empty field is valid and is sent as an empty
    // duration. Together with setMaxLength(4) the range is 0 to 9999.
    static const QRegularExpression digits(QStringLiteral("\\d{0,4}"));
    // The order guests, members, admins, super admins, masters matches the line - kTalkGuests
    // offsets in showStored.
    for (int i = 0; i < 5; ++i) {
        durations[size_t(i)] = named(new QLineEdit, edits[i]);
        durations[size_t(i)]->setValidator(new QRegularExpressionValidator(digits, durations[size_t(i)]));
        durations[size_t(i)]->setMaxLength(4);
        form->addRow(label(labels[i]), durations[size_t(i)]);
    }
    layout->addLayout(form);
    layout->addWidget(label("Label8"));
    layout->addStretch();
    return page;
}

QWidget *SettingsEditor::buildWebcam()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(label("Label9"));
    // Publishing and quality are two separate exclusive groups, so one choice from each can be
    // checked at the same time.
    m_cam = new QButtonGroup(this);
    const char *names[4] = {"CF1", "CF2", "CF3", "CF4"};
    for (int i = 0; i < 4; ++i) {
        CF[size_t(i)] = named(new QRadioButton, names[i]);
        m_cam->addButton(CF[size_t(i)], i);
        layout->addWidget(CF[size_t(i)]);
    }
    layout->addWidget(label("Label11"));
    m_quality = new QButtonGroup(this);
    const char *quality[3] = {"CQ1", "CQ2", "CQ3"};
    for (int i = 0; i < 3; ++i) {
        CQ[size_t(i)] = named(new QRadioButton, quality[i]);
        m_quality->addButton(CQ[size_t(i)], i);
        layout->addWidget(CQ[size_t(i)]);
    }
    layout->addStretch();
    return page;
}

QWidget *SettingsEditor::buildEmoticons()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(label("Label25"));
    const char *names[5] = {"EG1", "EG2", "EG3", "EG4", "EG5"};
    for (int i = 0; i < 5; ++i) {
        // Each group shows its first picture beside its name.
        QCheckBox *group = EG[size_t(i)] = named(new QCheckBox, names[i]);
        group->setIcon(QIcon(assetPath(QStringLiteral("Smily/%1.gif").arg(chat::kEmoticonGroups[size_t(i)].first))));
        group->setIconSize(QSize(24, 24));
        layout->addWidget(group);
    }
    // EGX is not in a group, so it is stored and sent on its own, apart from the five group boxes.
    EGX = named(new QCheckBox, "EGX");
    layout->addWidget(EGX);
    layout->addStretch();
    return page;
}

QWidget *SettingsEditor::buildPrivate()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(label("Label24"));
    m_private = new QButtonGroup(this);
    const char *names[4] = {"OPVT1", "OPVT2", "OPVT3", "OPVT4"};
    for (int i = 0; i < 4; ++i) {
        OPVT[size_t(i)] = named(new QRadioButton, names[i]);
        m_private->addButton(OPVT[size_t(i)], i);
        layout->addWidget(OPVT[size_t(i)]);
    }
    layout->addStretch();
    return page;
}

QWidget *SettingsEditor::buildAdvanced()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(label("Label48"));
    chkAAM = named(new QCheckBox, "chkAAM");
    chkACRS = named(new QCheckBox, "chkACRS");
    layout->addWidget(chkAAM);
    layout->addWidget(chkACRS);
    layout->addWidget(label("Label10"));
    m_lock = new QButtonGroup(this);
    const char *names[3] = {"VQ1", "VQ2", "VQ3"};
    auto *lockRow = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        VQ[size_t(i)] = named(new QRadioButton, names[i]);
        m_lock->addButton(VQ[size_t(i)], i);
        lockRow->addWidget(VQ[size_t(i)]);
    }
    lockRow->addStretch();
    layout->addLayout(lockRow);
    auto *form = new QFormLayout;
    edtReason = named(new QLineEdit, "edtReason");
    edtReason->setMaxLength(60);
    form->addRow(label("Label54"), edtReason);
    layout->addLayout(form);
    layout->addWidget(label("lblExternal"));
    auto *external = new QFormLayout;
    edtDescription = named(new QLineEdit, "edtDescription");
    edtDescription->setMaxLength(60);
    edtImage = named(new QLineEdit, "edtImage");
    edtImage->setMaxLength(60);
    external->addRow(label("Label56"), edtDescription);
    external->addRow(label("Label49"), edtImage);
    layout->addLayout(external);
    layout->addStretch();
    return page;
}

void SettingsEditor::showAll()
{
    // Lines marked Unused are skipped. A used line with no case in showStored falls to default and
    // changes nothing.
    for (const room::SettingLineInfo &info : room::settingLines())
        if (info.kind != room::SettingKind::Unused)
            showStored(info.line, m_settings.slot(info.line));
}

void SettingsEditor::showStored(int line, const QString &value)
{
    // Which field of the result is read depends on the case below.
    const room::EditorValue shown = room::editorValueFor(line, value);
    switch (line) {
    case room::kTitleColour:
    case room::kBackColour:
    case room::kFrameColour:
    case room::kBorderColour:
    case room::kFontColour:
        // If a colour does not parse, the swatch keeps its current colour. The combo boxes below
        // instead fall back to item 0 when there is no choice.
        if (shown.colour)
            setSwatch(line - room::kTitleColour, *shown.colour);
        break;
    case room::kRoomStyle:
        cmbRoomStyle->setCurrentIndex(shown.choice.value_or(0));
        break;
    case room::kTextStyle:
        cmbTextStyle->setCurrentIndex(shown.choice.value_or(0));
        break;
    case room::kFlatFrames:
        chkFlat->setChecked(shown.checked);
        break;
    case room::kRoomTitle:
        edtTitle->setText(shown.text);
        break;
    case room::kWelcome:
        // The stored welcome uses CRLF line breaks; the editor shows LF. On the way out,
        // designLine passes the text through room::encodeWelcome.
        txtWelcome->setPlainText(QString(shown.text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
        break;
    case room::kWhoTalks:
        // With no parsed choice, checkPosition leaves the earlier check in place rather than
        // clearing the group.
        checkPosition(m_talk, shown.choice);
        break;
    case room::kTalkGuests:
    case room::kTalkMembers:
    case room::kTalkAdmins:
    case room::kTalkSuperAdmins:
    case room::kTalkMasters:
        // There is no bounds check here, so the five duration lines must be consecutive, starting
        // at kTalkGuests.
        durations[size_t(line - room::kTalkGuests)]->setText(shown.text);
        break;
    case room::kWhoPublishes:
        checkPosition(m_cam, shown.choice);
        break;
    case room::kVideoQuality:
        checkPosition(m_quality, shown.choice);
        break;
    case 31:
    case 32:
    case 33:
    case 34:
    case 35:
        EG[size_t(line - 31)]->setChecked(shown.checked);
        break;
    case room::kEmoticonsOff:
        EGX->setChecked(shown.checked);
        break;
    case room::kWhoPrivate:
        checkPosition(m_private, shown.choice);
        break;
    case room::kMastersAddMasters:
        chkAAM->setChecked(shown.checked);
        break;
    case room::kMastersChangeSettings:
        chkACRS->setChecked(shown.checked);
        break;
    case room::kExternalDescription:
        edtDescription->setText(shown.text);
        break;
    case room::kExternalImage:
        edtImage->setText(shown.text);
        break;
    case room::kRoomLock:
        checkPosition(m_lock, shown.choice);
        break;
    case room::kLockReason:
        edtReason->setText(shown.text);
        break;
    default:
        break;
    }
}

// Reads the tab's widgets into that tab's value struct and hands it to the matching builder in
// settingslines. Any index outside 0..5 gives an empty string.
QString SettingsEditor::lineFor(int tab, const QString &room, const QString &own) const
{
    switch (tab) {
    case Design: {
        DesignValues v;
        // The colours come from m_colours, not from the swatches' style sheets or their colour
        // property.
        v.title = m_colours[0];
        v.back = m_colours[1];
        v.frame = m_colours[2];
        v.border = m_colours[3];
        v.font = m_colours[4];
        v.roomStyle = cmbRoomStyle->currentIndex();
        v.textStyle = cmbTextStyle->currentIndex();
        v.roomTitle = edtTitle->text();
        v.welcome = txtWelcome->toPlainText();
        v.flat = chkFlat->isChecked();
        return designLine(v, room, own);
    }
    case Voice: {
        VoiceValues v;
        v.whoTalks = checkedPosition(m_talk);
        for (int i = 0; i < 5; ++i)
            v.durations[size_t(i)] = durations[size_t(i)]->text();
        return voiceLine(v, room, own);
    }
    case Webcam:
        return webcamLine({checkedPosition(m_cam), checkedPosition(m_quality)}, room, own);
    case Emoticons: {
        EmoticonValues v;
        for (int i = 0; i < 5; ++i)
            v.groups[size_t(i)] = EG[size_t(i)]->isChecked();
        v.disabled = EGX->isChecked();
        return emoticonsLine(v, room, own);
    }
    case Private:
        return privateLine(checkedPosition(m_private), room, own);
    case Advanced: {
        AdvancedValues v;
        v.addMasters = chkAAM->isChecked();
        v.changeSettings = chkACRS->isChecked();
        v.description = edtDescription->text();
        v.image = edtImage->text();
        v.roomLock = checkedPosition(m_lock);
        v.reason = edtReason->text();
        return advancedLine(v, room, own);
    }
    default:
        return {};
    }
}

int SettingsEditor::currentTab() const
{
    // Because of the addTab order in the constructor, this index equals the Tab enum value.
    return PTab->currentIndex();
}

void SettingsEditor::setMasterOptionsEnabled(bool enabled)
{
    // Disabling only blocks clicks. lineFor still reads isChecked, so a disabled box still sends
    // its current state.
    chkAAM->setEnabled(enabled);
    chkACRS->setEnabled(enabled);
}

// setSwatch is the shared path used by showStored, the colour dialog, applyPreset and outside
// callers. It stores the colour, paints the button, records the colour text in the "colour"
// property, and repaints the preview.
void SettingsEditor::setSwatch(int index, room::ColourValue colour)
{
    if (index < 0 || index > 4)
        return;
    m_colours[size_t(index)] = colour;
    swatches[size_t(index)]->setStyleSheet(
        QStringLiteral("background: %1; border: 1px solid #808080;").arg(room::htmlColour(colour)));
    swatches[size_t(index)]->setProperty("colour", room::colourText(colour));
    paintPreview();
}

void SettingsEditor::chooseSwatch(int index)
{
    const room::ColourValue current = m_colours[size_t(index)];
    // open() returns at once and the dialog deletes itself on close. colorSelected fires only when
    // the user accepts, so cancelling leaves the swatch unchanged.
    auto *dialog = new QColorDialog(QColor(room::redOf(current), room::greenOf(current), room::blueOf(current)), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QColorDialog::colorSelected, this,
            [this, index](const QColor &c) { setSwatch(index, room::colourFromRgb(c.red(), c.green(), c.blue())); });
    dialog->open();
}

void SettingsEditor::applyPreset(int style)
{
    const auto preset = room::stylePreset(style);
    // If the style number has no preset, the current colours stay as they are.
    if (!preset)
        return;
    setSwatch(0, preset->title);
    setSwatch(1, preset->back);
    setSwatch(2, preset->frame);
    setSwatch(3, preset->border);
    setSwatch(4, preset->font);
}

void SettingsEditor::paintPreview()
{
    // This guards calls made before buildDesign has created the preview frame. chkFlat is
    // null-checked below for the same reason.
    if (!pnlPreview)
        return;
    const QString title = room::htmlColour(m_colours[0]);
    const QString back = room::htmlColour(m_colours[1]);
    const QString frame = room::htmlColour(m_colours[2]);
    const QString border = room::htmlColour(m_colours[3]);
    const QString font = room::htmlColour(m_colours[4]);
    // Flat frames paint the bar in the plain frame colour. Otherwise the bar is a vertical
    // gradient from white at the top to the frame colour at the bottom.
    const QString bar =
        chkFlat && chkFlat->isChecked()
            ? frame
            : QStringLiteral("qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 white, stop:1 %1)").arg(frame);
    // The arguments are %1 back, %2 border, %3 title, %4 bar and %5 font. The body stays white
    // whatever the back colour is.
    pnlPreview->setStyleSheet(QStringLiteral("QFrame#pnlPreview { background: %1; border: 2px solid %2; }"
                                             "QLabel#pvTitle { color: %3; background: %1; font-weight: bold; }"
                                             "QLabel#pvBar { background: %4; border: 1px solid %2; }"
                                             "QLabel#pvBody { background: white; color: %5; border: 1px solid %2; }")
                                  .arg(back, border, title, bar, font));
}

} // namespace tarnelo::admin
