#pragma once
// The alert window (a new copy of the template per use), the notification toast and
// the mention toast.

#include <QDialog>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <optional>

#include "alertstate.h"
#include "session/surfaces.h"

class QPlainTextEdit;

namespace tarnelo {

class TfrmAlert : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAlert(QWidget *parent = nullptr);

    // Lays the copy out from the template.
    void takeFrom(const AlertTemplate &alertTemplate);
    // Repaints strip, bar and lines in the room's colours (every 50 ms while shown).
    void setColourSource(std::function<std::optional<AlertColours>()> source);
    void setEndAction(std::function<void()> end) { m_end = std::move(end); }

    QLabel *lblCaption = nullptr;
    QPushButton *btnTitle = nullptr;
    QPlainTextEdit *mmoMessage = nullptr;
    QLabel *lblAdmins = nullptr;
    QPushButton *btnClose = nullptr;
    QPushButton *btnEnd = nullptr;
    QPushButton *imgClose = nullptr;
    QLabel *icons[5] = {};
    QWidget *pnlTitle = nullptr;
    QWidget *pnlButtons = nullptr;

    std::optional<AlertColours> shownColours() const { return m_shownColours; }

    // Closes a dismissable alert; an ending alert stays until its button is pressed.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void repaintColours();
    void setTitleSide(Qt::LayoutDirection direction);

    bool m_dismissable = true;
    QTimer m_paintTimer;
    std::function<std::optional<AlertColours>()> m_colours;
    std::optional<AlertColours> m_shownColours;
    std::function<void()> m_end;
};

class TfrmNotification : public QWidget {
    Q_OBJECT
public:
    explicit TfrmNotification(int lifetimeMs = 2500);
    QLabel *lblN = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    int m_lifetime;
    bool m_timerStarted = false;
};

class TFrmAlertClock : public QWidget {
    Q_OBJECT
public:
    explicit TFrmAlertClock(int lifetimeMs = 5000);
    QLabel *lblText = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    int m_lifetime;
    bool m_timerStarted = false;
};

// The program's alert surface over real windows.
class AlertWindows : public QObject, public AlertSurface {
    Q_OBJECT
public:
    explicit AlertWindows(QObject *parent = nullptr);
    ~AlertWindows() override;

    // Arabic interface or not, asked at each alert.
    void setLanguageSource(std::function<QString()> language) { m_language = std::move(language); }
    // Also given to the alerts still open; an empty source leaves them their colours.
    void setColourSource(std::function<std::optional<AlertColours>()> colours);
    void setEndAction(std::function<void()> end) { m_end = std::move(end); }
    // Called around a modal alert, so that received lines wait until it closes.
    void setModalHooks(std::function<void()> opened, std::function<void()> closed);
    void setLifetimes(int notificationMs, int mentionMs);

    void FormClone(const QString &title, const QString &message, const QString &caption, int icon, bool modal,
                   bool adminsOnly) override;
    QString alertTitle() const override { return m_template.lastTitle(); }
    void showNotification(const QString &text) override;
    void showMentionToast(const QString &text) override;

    const AlertTemplate &alertTemplate() const { return m_template; }
    TfrmNotification *notification() const { return m_notification; }
    TFrmAlertClock *mentionToast() const { return m_mention; }

signals:
    void alertShown(TfrmAlert *alert);

private:
    static void showToast(QWidget *toast);

    AlertTemplate m_template;
    std::function<QString()> m_language;
    std::function<std::optional<AlertColours>()> m_colours;
    std::function<void()> m_end;
    std::function<void()> m_modalOpened, m_modalClosed;
    QList<QPointer<TfrmAlert>> m_open;
    QPointer<TfrmNotification> m_notification;
    QPointer<TFrmAlertClock> m_mention;
    int m_notificationMs = 2500;
    int m_mentionMs = 5000;
};

// Centres a top-level window on the desktop's work area.
void centreOnDesktop(QWidget *window);

} // namespace tarnelo
