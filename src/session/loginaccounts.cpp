// The login window's remembered accounts: the list under the name box, and saving,
// choosing and deleting an account. The accounts file itself is read and written by
// accounts.cpp; this part only moves its rows into and out of the window.
#include "loginwindow.h"

#include <QFile>
#include <QLineEdit>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <utility>

namespace tarnelo {

// Copies a remembered row into the rank, both password boxes and the icon; the name box is left to
// the caller. A type code that rankFromCode does not know leaves the rank as it is, and an icon
// that is not a number leaves the icon as it is. Both passwords are always overwritten, even with
// empty text.
void TfrmLogin::applyAccount(const RememberedAccount &account)
{
    if (const auto rank = login::rankFromCode(account.type))
        selectRank(*rank);
    edtPass->setText(account.password);
    edtPass2->setText(account.nickPassword);
    bool ok = false;
    const int icon = account.icon.toInt(&ok);
    if (ok)
        selectIcon(icon);
}

// Rebuilds the list from m_accounts in row order, so list row i is always m_accounts.rows[i],
// which chooseAccount relies on.
void TfrmLogin::showAccounts()
{
    UA->clear();
    for (const RememberedAccount &account : m_accounts.rows) {
        auto *item = new QTreeWidgetItem(UA);
        item->setText(0, account.name);
        item->setText(1, account.password);
        item->setText(2, account.nickPassword);
        item->setText(3, account.type);
        item->setText(4, account.icon);
    }
}

// A missing accounts file, or one that fails to load, keeps the accounts already held. The list is
// still redrawn, and a name already in the box gets its stored settings.
void TfrmLogin::reloadAccounts()
{
    if (QFile::exists(m_accountsPath)) {
        if (auto loaded = loadAccounts(m_accountsPath))
            m_accounts = std::move(*loaded);
    }
    showAccounts();
    const QString name = edtName->text();
    if (!name.isEmpty()) {
        if (const auto row = m_accounts.find(name))
            applyAccount(m_accounts.rows[*row]);
    }
}

void TfrmLogin::chooseAccount(int row)
{
    // A negative row, or one past the end, does nothing.
    if (row < 0 || row >= m_accounts.rows.size())
        return;
    const RememberedAccount account = m_accounts.rows[row];
    edtName->setText(account.name);
    applyAccount(account);
    UA->hide();
}

void TfrmLogin::toggleAccountList()
{
    UA->setVisible(!UA->isVisible());
    if (UA->isVisible())
        UA->raise();
}

void TfrmLogin::writeAccounts()
{
    saveAccounts(m_accounts, m_accountsPath); // a file that cannot be written is left as it was
    showAccounts();
}

// The list is hidden even when nothing is saved. An empty name saves nothing.
void TfrmLogin::saveAccount()
{
    UA->hide();
    const QString name = edtName->text();
    if (name.isEmpty())
        return;
    const RememberedAccount account{name, edtPass->text(), edtPass2->text(), login::rankCode(m_rank),
                                    QString::number(m_icon)};
    // Only a newly added account emits nicknameStored. Ignored shows no message and writes no
    // file.
    switch (m_accounts.save(account)) {
    case AccountList::SaveResult::Ignored:
        return;
    case AccountList::SaveResult::Changed:
        message(login::accountChangedText(Lang));
        writeAccounts();
        return;
    case AccountList::SaveResult::Added:
        message(login::accountSavedText(Lang));
        writeAccounts();
        emit nicknameStored(name);
        return;
    }
}

void TfrmLogin::passwordChangeSent(const QString &current, const QString &next)
{
    // Kept until the server answers, so passwordChangeAnswered knows which text to replace.
    m_passwordChange = std::make_pair(current, next);
}

void TfrmLogin::passwordChangeAnswered(bool accepted)
{
    // Taking the pending change out means a second answer finds nothing and does nothing.
    const auto change = std::exchange(m_passwordChange, std::nullopt);
    if (!accepted || !change || change->first.isEmpty())
        return;
    const auto &[current, next] = *change;
    // Each box and each stored password that equals the old text gets the new one. The file is
    // written only when a stored password changed.
    for (QLineEdit *box : {edtPass, edtPass2})
        if (box->text() == current)
            box->setText(next);
    if (const auto row = m_accounts.find(edtName->text())) {
        RememberedAccount &account = m_accounts.rows[*row];
        bool changed = false;
        for (QString *stored : {&account.password, &account.nickPassword})
            if (*stored == current) {
                *stored = next;
                changed = true;
            }
        if (changed)
            writeAccounts();
    }
}

void TfrmLogin::deleteAccount()
{
    // The name is cleared and the rank reset to Guest only when at least one row was removed. The
    // message and the file write happen either way.
    const int removed = m_accounts.remove(edtName->text());
    for (int i = 0; i < removed; ++i) {
        edtName->clear();
        selectRank(Rank::Guest);
    }
    UA->hide();
    UA->clearSelection();
    message(login::accountDeletedText(Lang));
    writeAccounts();
}

} // namespace tarnelo
