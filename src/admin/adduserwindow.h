#pragma once
// The account editor `TfrmAddUser`: nickname, password, rank, machine lock and the
// fifteen privileges of a member account, in add or edit mode. It checks the input,
// sends one line and closes; the service's answer comes back as a reply line.

#include <QWidget>
#include <array>
#include <functional>
#include <optional>

#include "accounteditor.h"
#include "session/windowtexts.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace tarnelo::admin {

struct EditorHooks {
    std::function<QString()> ownRank;
    std::function<QString()> ownName;
    std::function<QString()> room;
    std::function<QString()> language;
    std::function<bool(const QString &line)> send;
    std::function<void(const QString &text)> notify;
    std::function<std::optional<QString>(const QString &name)> presentRank;
    // The alert window (warning icon, not modal) and a plain message box.
    std::function<void(const QString &title, const QString &text)> errorWindow;
    std::function<void(const QString &text)> messageBox;
};

class TfrmAddUser : public QWidget {
    Q_OBJECT
public:
    explicit TfrmAddUser(QWidget *parent = nullptr);

    void setHooks(EditorHooks hooks) { m_hooks = std::move(hooks); }
    void setAccountNames(const QStringList &names) { m_names = names; }
    void setLanguageCode(const QString &code);

    void openAdd(const QString &buttonCaption);
    // `password`: none when the list's value did not decode (shown as unreadable).
    void openEdit(const QString &buttonCaption, const QString &name, const std::optional<QString> &password,
                  const QString &id, const QString &lock, int rankPosition, const QString &privileges);
    void chooseRank(int position); // a click in the rank list
    void btnOKClick();

    EditorMode mode() const { return m_mode; } // `TypeBtn`
    int rankPosition() const { return m_rank; }
    // The privilege string the boxes give now.
    QString privileges() const;

    QLabel *lblTitle = nullptr;
    QLineEdit *edtName = nullptr;
    QLineEdit *edtPass = nullptr;
    QToolButton *btnReveal = nullptr;
    QLineEdit *edtType = nullptr;
    QToolButton *btnType = nullptr;
    QListWidget *lstRanks = nullptr;
    QCheckBox *chkLK = nullptr;
    std::array<QCheckBox *, kPrivilegeCount> boxes{};
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    void prepare(const QString &buttonCaption);
    void fillRankList();
    void showTitle();
    void showTicks();
    QString lang() const;

    EditorHooks m_hooks;
    EditorMode m_mode = EditorMode::Add;
    int m_rank = 0;
    // The ticks of the fifteen boxes. A box that does not apply to the chosen rank shows
    // unticked (it is sent as a space) and gets its tick back when a rank applies it.
    std::array<bool, kPrivilegeCount> m_ticks{};
    QString m_id;
    QStringList m_names;
    WindowTexts m_texts;
    QString m_code = QStringLiteral("2");
};

} // namespace tarnelo::admin
