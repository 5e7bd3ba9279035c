#pragma once
// The "Room Settings" page of the administration panel: six tabs that show the
// stored settings slots, let staff change them, and build the line of the visible
// tab for "Apply settings". A broadcast of a group replaces what was shown for it.

#include <QWidget>
#include <array>

#include "room/roomsettings.h"
#include "settingslines.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace tarnelo {
class SettingsStore;
}

namespace tarnelo::admin {

class SettingsEditor : public QWidget {
    Q_OBJECT
public:
    explicit SettingsEditor(SettingsStore &settings, QWidget *parent = nullptr);

    enum Tab { Design = 0, Voice = 1, Webcam = 2, Emoticons = 3, Private = 4, Advanced = 5 };

    // Shows every stored slot.
    void showAll();
    // The line "Apply settings" sends for a tab.
    QString lineFor(int tab, const QString &room, const QString &own) const;
    int currentTab() const;
    void setMasterOptionsEnabled(bool enabled);

    // A swatch's colour, as the colour chooser would set it (0 title … 4 font).
    void setSwatch(int index, room::ColourValue colour);
    room::ColourValue swatch(int index) const { return m_colours[size_t(index)]; }

    QTabWidget *PTab = nullptr;
    std::array<QPushButton *, 5> swatches{};
    QComboBox *cmbRoomStyle = nullptr;
    QComboBox *cmbTextStyle = nullptr;
    QCheckBox *chkFlat = nullptr;
    QLineEdit *edtTitle = nullptr;
    QPlainTextEdit *txtWelcome = nullptr;
    QFrame *pnlPreview = nullptr;
    std::array<QRadioButton *, 4> MF{};
    std::array<QLineEdit *, 5> durations{};
    std::array<QRadioButton *, 4> CF{};
    std::array<QRadioButton *, 3> CQ{};
    std::array<QCheckBox *, 5> EG{};
    QCheckBox *EGX = nullptr;
    std::array<QRadioButton *, 4> OPVT{};
    QCheckBox *chkAAM = nullptr;
    QCheckBox *chkACRS = nullptr;
    std::array<QRadioButton *, 3> VQ{};
    QLineEdit *edtReason = nullptr;
    QLineEdit *edtDescription = nullptr;
    QLineEdit *edtImage = nullptr;
    QPushButton *btnApplyS = nullptr;

signals:
    void applyRequested(int tab);

private:
    QWidget *buildDesign();
    QWidget *buildVoice();
    QWidget *buildWebcam();
    QWidget *buildEmoticons();
    QWidget *buildPrivate();
    QWidget *buildAdvanced();
    void showStored(int line, const QString &value);
    void chooseSwatch(int index);
    void applyPreset(int style);
    void paintPreview();

    SettingsStore &m_settings;
    std::array<room::ColourValue, 5> m_colours{};
    QButtonGroup *m_talk = nullptr;
    QButtonGroup *m_cam = nullptr;
    QButtonGroup *m_quality = nullptr;
    QButtonGroup *m_private = nullptr;
    QButtonGroup *m_lock = nullptr;
};

} // namespace tarnelo::admin
