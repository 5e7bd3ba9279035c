#pragma once
// The about window `TfrmAboutPro`: facts about the room or about the program, one
// page at a time. Made when first needed, released when closed.

#include <QDialog>

class QLabel;
class QPushButton;
class QWidget;

namespace tarnelo {

struct AboutFacts {
    QString version; // the room window's version text, already in the interface's language
    QString nameArabic;
    QString nameEnglish;
    QString owner;
    QString email;
};

class TfrmAboutPro : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAboutPro(QWidget *parent = nullptr);

    // Opening from a menu entry: its caption as the window's, the room page or the
    // program page.
    void openPage(bool roomPage, const QString &caption);
    // Showing: the caption and button in the interface's language ("1" Arabic, "2"
    // English, other codes keep the caption of the opening), and the facts.
    void showFacts(const QString &code, const AboutFacts &facts);
    bool isRoomPage() const;

    QWidget *pnlRoom = nullptr;
    QWidget *pnlProgram = nullptr;
    QLabel *lblRoomArab = nullptr;
    QLabel *lblRoomEngl = nullptr;
    QLabel *lblRoomOwner = nullptr;
    QLabel *lblRoomEmail = nullptr;
    QLabel *lblVersion = nullptr;
    QPushButton *btnClose = nullptr;
};

} // namespace tarnelo
