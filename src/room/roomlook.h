#pragma once
// The room's look and titles as the settings slots give them. Every stored slot is
// applied at once; the room window and the dialogs paint from this object.

#include <QObject>
#include <QString>
#include <array>
#include <optional>

#include "alertstate.h"
#include "roomsettings.h"

namespace tarnelo {
class SettingsStore;
}

namespace tarnelo::room {

// A title from the room's settings as a window may show it: one line of plain text,
// without control or direction-override characters, at most 100 characters.
QString plainTitle(const QString &text);

class RoomLook : public QObject {
    Q_OBJECT
public:
    explicit RoomLook(SettingsStore &settings, QObject *parent = nullptr);

    // Colours of lines 14 … 18; none until a slot held a colour.
    std::optional<ColourValue> colour(int line) const;
    std::optional<ColourValue> titleColour() const { return colour(kTitleColour); }
    std::optional<ColourValue> backColour() const { return colour(kBackColour); }
    std::optional<ColourValue> frameColour() const { return colour(kFrameColour); }
    std::optional<ColourValue> borderColour() const { return colour(kBorderColour); }
    std::optional<ColourValue> fontColour() const { return colour(kFontColour); }
    bool flat() const { return m_flat; }

    // The room window's title: the room title, or the Arabic room name when it is empty.
    QString roomTitle() const;
    // Line 0 of the last settings block (the program's title).
    QString applicationTitle() const { return m_applicationTitle; }
    // The welcome message, decoded.
    QString welcomeText() const { return m_welcome; }

    // A shaded bar: white to the frame colour, or the frame colour throughout when
    // frames are flat. Empty while there is no frame colour yet.
    QString barBackground() const;
    // What a dialog of the room paints in the room's colours besides its background (the
    // window colour): tab strips and list headers in the bar shading (the chosen tab
    // plain white), their edges in the border colour, the tabs' captions in the font
    // colour. Empty before the colours came.
    QString dialogSheet() const;
    // The colours the alert windows paint with; none before the room's colours came.
    std::optional<AlertColours> alertColours() const;

signals:
    void lookChanged(); // a colour or the flat switch
    void titleChanged(const QString &title);
    void roomNamesChanged(); // line 0 or 1 (the status bar's room name)
    void applicationTitleChanged(const QString &title);

private:
    void onStored(int line, const QString &value);

    SettingsStore &m_settings;
    std::array<std::optional<ColourValue>, 5> m_colours;
    bool m_flat = false;
    QString m_welcome;
    QString m_applicationTitle;
};

} // namespace tarnelo::room
