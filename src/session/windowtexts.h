#pragma once
// Puts the rows of a language table onto the program's windows, found by objectName.

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "languagetables.h"

namespace tarnelo {

class TfrmLogin;

class WindowTexts : public lang::LanguageTarget {
public:
    explicit WindowTexts(TfrmLogin *login);

    // Each window registers itself with its rows once created, in the tables' window
    // order: login window, account editor, broadcast dialog, password dialog, room
    // window, profile window, admin panel, mute dialog, ban dialog, received-vote
    // dialog, vote request dialog, own-webcam window. Rows of windows not registered
    // are not in the tables.
    void addWindow(QWidget *window, const lang::WindowRows &rows);
    // The room window's computed rows and its language menu, once it exists.
    void setDynamicRows(std::function<void(const QString &code)> apply) { m_dynamic = std::move(apply); }
    void setMenuCheck(std::function<void(const QString &code)> check) { m_menu = std::move(check); }

    QList<lang::Row> table(bool arabic) const override { return arabic ? m_arabic : m_english; }
    void applyRow(const lang::Row &row) override;
    void applyDynamicRows(const QString &code) override;
    void setLanguageCode(const QString &code) override;

    int appliedRows() const { return m_applied; }

private:
    TfrmLogin *m_login;
    QHash<QString, QPointer<QWidget>> m_windows;
    QList<lang::Row> m_arabic;
    QList<lang::Row> m_english;
    std::function<void(const QString &)> m_dynamic;
    std::function<void(const QString &)> m_menu;
    int m_applied = 0;
};

} // namespace tarnelo
