/*
 * Checks what the account editor is about to send, builds the lines it sends, and picks its
 * messages by language code. checkAccount runs its tests in a fixed order, and the first failure
 * is the only one reported: name length, password length, then the staff-name test, which applies
 * in both modes. Add mode alone goes on to the spacing and duplicate tests. addLine and editLine
 * share accountLine, so both carry the same fields in the same order. editLine also appends the
 * account id at the end.
 */
#include "accounteditor.h"

#include "session/wire.h"

namespace tarnelo::admin {

QString cleanName(const QString &name)
{
    // QString::replace folds every non-overlapping pair in one pass, so each pass roughly halves a
    // run of spaces. A run of eight goes 8 → 4 → 2 → 1, but a run of nine goes 9 → 5 → 3 → 2, and
    // a doubled space is left.
    QString clean = name.trimmed();
    for (int i = 0; i < 3; ++i)
        clean.replace(QStringLiteral("  "), QStringLiteral(" "));
    return clean;
}

EditorError checkAccount(const EditorInput &input,
                         const std::function<std::optional<QString>(const QString &)> &presentRank,
                         const QStringList &accountNames)
{
    if (input.name.size() < 2)
        return EditorError::ShortName;
    if (input.password.size() < 4)
        return EditorError::ShortPassword;
    // An empty presentRank function skips the staff-name test entirely.
    if (presentRank) {
        const auto rank = presentRank(input.name);
        if (rank && (*rank == QLatin1String("7") || *rank == QLatin1String("8") || *rank == QLatin1String("9")))
            return EditorError::StaffName;
    }
    // Edit mode stops here, so an existing account's name is never tested for spacing or
    // duplicates.
    if (input.mode == EditorMode::Edit)
        return EditorError::None;
    // Any difference from the cleaned form means spaces at an end or doubled inside, e.g. " ann"
    // or "a  b".
    if (cleanName(input.name) != input.name)
        return EditorError::BadSpaces;
    for (const QString &existing : accountNames)
        if (existing.compare(input.name, Qt::CaseInsensitive) == 0)
            return EditorError::Duplicate;
    return EditorError::None;
}

// Out-of-range positions are clamped rather than refused: -3 gives "1", 0 gives "1", 4 gives "5"
// and 9 gives "5".
QString rankCode(int rankPosition)
{
    return QString::number(qBound(0, rankPosition, 4) + 1);
}

QString lockField(bool machineLock)
{
    return machineLock ? QStringLiteral("add hdd") : QStringLiteral(" ");
}

namespace {

// The builder is returned unbuilt so that editLine can append the account id after the shared
// fields. Name and password pass through neutraliseMarkers, while room and own are added as given.
wire::LineBuilder accountLine(const QString &token, const EditorInput &input, const QString &room, const QString &own)
{
    const QString rank = rankCode(input.rankPosition);
    wire::LineBuilder b(token, wire::sfile);
    b.add(rank)
        .add(wire::neutraliseMarkers(input.name))
        .add(wire::neutraliseMarkers(input.password))
        .add(buildPrivileges(input.ticked, rank))
        .add(lockField(input.machineLock))
        .add(room)
        .add(own);
    return b;
}

} // namespace

QString addLine(const EditorInput &input, const QString &room, const QString &own)
{
    return accountLine(QStringLiteral("**Adm(Pri)**"), input, room, own).build();
}

QString editLine(const EditorInput &input, const QString &room, const QString &own)
{
    return accountLine(QStringLiteral("**Adm(edt)**"), input, room, own).add(input.accountId).build();
}

EditorMessage errorMessage(EditorError error, const QString &language)
{
    // Every code other than "1", "3" and "4" falls through to the English texts.
    const bool ar = language == QLatin1String("1");
    const bool fr = language == QLatin1String("3");
    const bool tr = language == QLatin1String("4");
    const QString title = ar   ? QStringLiteral("خطأ في اضافة الاسم")
                          : fr ? QStringLiteral("Erreur Ajout de l'utilisateur")
                          : tr ? QStringLiteral("Hata ekleme Kullanıcı")
                               : QStringLiteral("Error Adding User");
    switch (error) {
    case EditorError::None:
        return {};
    case EditorError::ShortName:
        // Only this error has texts for all four codes; the others offer the code "1" text or
        // English.
        return {title, ar   ? QStringLiteral("اسم المستخدم يجب ان يكون حرفين او اكثر")
                       : fr ? QStringLiteral("nom d'utilisateur doit être de 2 caractères ou plus")
                       : tr ? QStringLiteral("adı 2 karakter veya daha fazla olmalıdır")
                            : QStringLiteral("username must be 2 characters or more")};
    case EditorError::ShortPassword:
        return {title, ar ? QStringLiteral("كلمة المرور يجب ان تكون 4 أحرف على الاقل")
                          : QStringLiteral("The password must have at least 4 characters")};
    // StaffName and BadSpaces return no title and set plainBox, so they are shown as a plain box.
    case EditorError::StaffName:
        return {{}, ar ? QStringLiteral("لآيمكن اضافة هذا الاسم") : QStringLiteral("This name cannot be added"), true};
    case EditorError::BadSpaces:
        return {{},
                ar ? QStringLiteral("الاسم خاطئ يرجة حذف الفراغات من البداية والنهاية")
                   : QStringLiteral("Wrong name: please remove the spaces at the start and the end"),
                true};
    case EditorError::Duplicate:
        return {title, ar ? QStringLiteral("الاسم موجود مسبقاً") : QStringLiteral("Name already exists")};
    }
    // Reached only by a value outside the enum; it gives an empty message, the same as None.
    return {};
}

QString successNotice(EditorMode mode, const QString &language)
{
    const bool ar = language == QLatin1String("1");
    if (mode == EditorMode::Edit)
        return ar ? QStringLiteral("تم التعديل بنجاح") : QStringLiteral("Has been edit successfully");
    return ar ? QStringLiteral("تم الاضافة بنجاح") : QStringLiteral("Has been added successfully");
}

QString editorTitle(EditorMode mode, const QString &language)
{
    const bool ar = language == QLatin1String("1");
    if (mode == EditorMode::Edit)
        return ar ? QStringLiteral("تعديل حساب") : QStringLiteral("Edit Account");
    return ar ? QStringLiteral("اضافة حساب") : QStringLiteral("Add Account");
}

QString deletedNotice(const QString &language)
{
    return language == QLatin1String("1") ? QStringLiteral("تم الغاء الحساب")
                                          : QStringLiteral("The account has been canceled");
}

QString deleteQuestion(const QString &name, const QString &language)
{
    if (language == QLatin1String("1"))
        return QStringLiteral("سيتم الحذف ") + name + QStringLiteral("\rمتاكد ؟");
    return QStringLiteral("The account ") + name + QStringLiteral(" will be deleted.\rAre you sure?");
}

} // namespace tarnelo::admin

namespace tarnelo::admin {

// The fields go out in this order after the token: name, type, room, own.
QString deleteLine(const QString &name, const QString &type, const QString &room, const QString &own)
{
    return wire::LineBuilder(QStringLiteral("**Adm(Del)**"), wire::sfile)
        .add(name)
        .add(type)
        .add(room)
        .add(own)
        .build();
}

} // namespace tarnelo::admin
