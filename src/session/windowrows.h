#pragma once
// The language rows of the windows other than the login and room windows, as data:
// one accessor per window, each giving the window's rows of both tables. A window
// registers them with the program's window texts once it exists; until then its rows
// are simply not applied.

#include <QStringList>

#include "languagetables.h"

namespace tarnelo::lang {

// The windows' object names, as the rows name them.
inline const QString kAccountEditor = QStringLiteral("TfrmAddUser");
inline const QString kBroadcastDialog = QStringLiteral("TfrmBroadCast");
inline const QString kPasswordDialog = QStringLiteral("TfrmChangePW");
inline const QString kProfileWindow = QStringLiteral("TfrmProfile");
inline const QString kAdminPanel = QStringLiteral("TfrmManage");
inline const QString kMuteDialog = QStringLiteral("TfrmMuteUser");
inline const QString kBanDialog = QStringLiteral("TfrmBanUser");
inline const QString kReceivedVoteDialog = QStringLiteral("TfrmGotVote");
inline const QString kVoteRequestDialog = QStringLiteral("TfrmSendVote");
inline const QString kOwnWebcamWindow = QStringLiteral("TfrmMyCam");
inline const QString kAboutWindow = QStringLiteral("TfrmAboutPro");
inline const QString kEmoticonPicker = QStringLiteral("TfrmEmoticons");

// The twelve windows of the tables in table order; rows of other windows follow them.
const QStringList &tableWindowOrder();

WindowRows accountEditorRows();
WindowRows broadcastDialogRows();
WindowRows passwordDialogRows();
WindowRows profileWindowRows();
WindowRows adminPanelRows();
WindowRows muteDialogRows();
WindowRows banDialogRows();
WindowRows receivedVoteDialogRows();
WindowRows voteRequestDialogRows();
WindowRows ownWebcamWindowRows();
// Windows this client adds to the tables' twelve.
WindowRows aboutWindowRows();
WindowRows emoticonPickerRows();

// The text a table gives a control (caption unless told), or empty when it gives none:
// for windows that build a line around it.
QString rowText(const WindowRows &rows, const QString &control, bool arabic, Property property = Property::Caption);

// The eight durations of the mute and ban dialogs (`cmbTime`), shortest first.
QStringList durationItems(bool arabic);

} // namespace tarnelo::lang
