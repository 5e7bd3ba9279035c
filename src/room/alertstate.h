#pragma once
// The alert template's state, without widgets: what the next copy shows and the
// last title, which the connection reads to know whether the user was kicked or
// banned.

#include <QString>
#include <optional>

namespace tarnelo {

struct AlertRequest {
    QString title;           // `Mg1`: the title line
    QString message;         // `Mg2`
    QString caption;         // the title strip
    int icon = 1;            // 1 message, 2 user, 3 cross, 4 warning, 5 check
    bool modal = false;      // `Bl1`: modal, with the ending button
    bool adminsOnly = false; // `Bl2`: "Only for Admins"
};

// Colours of the room that alerts take on once the room's settings are known.
struct AlertColours {
    QString back;   // title strip and edges, "#rrggbb"
    QString frame;  // button bar
    QString border; // separator lines
    bool flat = false;
    bool operator==(const AlertColours &) const = default;
};

class AlertTemplate {
public:
    // Sets the template up for one alert; an icon outside 1 … 5 shows none.
    void prepare(const AlertRequest &request, bool arabic);

    const AlertRequest &request() const { return m_request; }
    bool rightToLeft() const { return m_rightToLeft; }
    QString lastTitle() const { return m_request.title; }
    int visibleIcon() const { return m_request.icon >= 1 && m_request.icon <= 5 ? m_request.icon : 0; }
    bool endButtonVisible() const { return m_request.modal; }
    bool closeButtonVisible() const { return !m_request.modal; }
    // An alert with the ending button stands for an end of the program (kicked, banned,
    // reconnecting given up): Escape or the close picture must not leave the program
    // running behind it in a state nothing gets it out of.
    bool dismissable() const { return !m_request.modal; }

private:
    AlertRequest m_request;
    bool m_rightToLeft = false;
};

} // namespace tarnelo
