#pragma once
// The room's look and titles as the settings slots give them. Every stored slot is
// applied at once; the room window and the dialogs paint from this object.

#include <QObject>
#include <QString>
#include <array>
#include <optional>
#include <utility>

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

    // The interface language ("1" Arabic, any other code English): it picks which of the
    // room's two names the titles show. Arabic until told otherwise.
    void setLanguage(const QString &code);
    // The room's name in the interface's language, or its other name when that one is empty.
    QString roomName() const;
    // The room window's title: the room title, or the room's first name (line 0) when
    // it is empty, whatever the interface language (line 1 only when line 0 is empty).
    QString roomTitle() const;
    // The program's title: the first name (line 0) in the last settings block (line 1
    // only when line 0 is empty).
    QString applicationTitle() const;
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
    // The room window's style sheet: the colours above on its bars, title and lists, and
    // its menus (with these pictures for separators and checks).
    QString windowSheet(const QString &separatorPicture, const QString &checkPicture) const;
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
    // The room's Arabic and English names as the last settings block gave them.
    std::optional<std::pair<QString, QString>> m_blockNames;
    bool m_arabic = true;
};

} // namespace tarnelo::room
