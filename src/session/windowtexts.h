#pragma once
// Puts the rows of a language table onto the program's windows, found by objectName.

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <QTranslator>
#include <functional>
#include <memory>

#include "languagetables.h"

namespace tarnelo {

class TfrmLogin;

class WindowTexts : public lang::LanguageTarget {
public:
    explicit WindowTexts(TfrmLogin *login);

    // Each window registers itself with its rows once created (one call per window,
    // found by its objectName); the rows take their place in the tables' window order
    // (login window, account editor, broadcast dialog, password dialog, room window,
    // profile window, admin panel, mute dialog, ban dialog, received-vote dialog, vote
    // request dialog, own-webcam window), other windows after them. Rows of windows not
    // registered are not in the tables. A window made again later (one that is released
    // when closed) registers again and gets the language in force at once, texts and
    // reading direction, so every later window speaks it too; copies of a window made
    // per use (vote answers, vote results) register alike and all follow each switch.
    // One made while French or Turkish is in force gets the English rows.
    void addWindow(QWidget *window, const lang::WindowRows &rows);
    // The language last applied ("1" … "4"; empty before the first).
    QString languageCode() const { return m_code; }
    // The room window's computed rows and its language menu, once it exists.
    void setDynamicRows(std::function<void(const QString &code)> apply) { m_dynamic = std::move(apply); }
    void setMenuCheck(std::function<void(const QString &code)> check) { m_menu = std::move(check); }
    // Called with every window that registers from now on, after its texts.
    void setWindowAdded(std::function<void(QWidget *)> added) { m_added = std::move(added); }
    // Every registered window that is still there.
    QList<QWidget *> windows() const;

    QList<lang::Row> table(bool arabic) const override;
    void applyRow(const lang::Row &row) override;
    void applyDynamicRows(const QString &code) override;
    void setLanguageCode(const QString &code) override;

    int appliedRows() const { return m_applied; }

private:
    TfrmLogin *m_login;
    void applyWindow(QWidget *window, const QString &name);
    void applyRowTo(QWidget *window, const lang::Row &row);
    QList<QWidget *> windowsNamed(const QString &name) const;
    void setDirection(QWidget *window) const;
    void useQtCatalogue(const QString &code);

    QHash<QString, QList<QPointer<QWidget>>> m_windows; // by name: the window and its copies
    QStringList m_order;                                // registered windows, in table order
    QHash<QString, lang::WindowRows> m_rows;
    QString m_code;
    std::function<void(const QString &)> m_dynamic;
    std::function<void(const QString &)> m_menu;
    std::function<void(QWidget *)> m_added;
    int m_applied = 0;
    // Qt's Arabic catalogue while Arabic is in force, for Qt's own texts (colour and file
    // choosers, standard buttons, edit-box menus); Qt's built-in English otherwise.
    std::unique_ptr<QTranslator> m_qtArabic;
};

} // namespace tarnelo
