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

    // Each window registers itself once created; rows of windows not registered are skipped.
    void addWindow(QWidget *window);
    // The room window's computed rows and its language menu, once it exists.
    void setDynamicRows(std::function<void(const QString &code)> apply) { m_dynamic = std::move(apply); }
    void setMenuCheck(std::function<void(const QString &code)> check) { m_menu = std::move(check); }

    void applyRow(const lang::Row &row) override;
    void applyDynamicRows(const QString &code) override;
    void setLanguageCode(const QString &code) override;

    int appliedRows() const { return m_applied; }

private:
    TfrmLogin *m_login;
    QHash<QString, QPointer<QWidget>> m_windows;
    std::function<void(const QString &)> m_dynamic;
    std::function<void(const QString &)> m_menu;
    int m_applied = 0;
};

} // namespace tarnelo
