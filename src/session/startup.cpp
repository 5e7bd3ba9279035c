#include "startup.h"

#include "application.h"
#include "assets.h"
#include "dispatch/clientsession.h"
#include "processend.h"
#include "room/alertwindows.h"
#include "roomaddress.h"

#include <QFile>
#include <QMessageBox>
#include <QSoundEffect>
#include <cstdio>

namespace tarnelo {

void showMessage(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("MessageBox"));
    box.exec();
}

ClientStartup::ClientStartup(Deployment deployment, QString programDir, QObject *parent)
    : QObject(parent), m_deployment(std::move(deployment)), m_programDir(std::move(programDir)),
      m_store(settingsKeyPath())
{
}

ClientStartup::~ClientStartup()
{
    // The session refers to the windows and the form: it goes first.
    m_session.reset();
}

namespace {

// Plays one of the program's sounds; a missing file is no sound. The player is made
// on first use so that it costs nothing at start.
void playProgramSound(const QString &file)
{
    static QSoundEffect *effect = nullptr;
    const QString path = assetPath(QStringLiteral("sounds/") + file);
    if (!QFile::exists(path))
        return;
    if (!effect)
        effect = new QSoundEffect(qApp);
    effect->setSource(QUrl::fromLocalFile(path));
    effect->play();
}

}  // namespace

void ClientStartup::applyLanguage(const QString &code)
{
    if (m_texts)
        lang::Lang(*m_texts, code);
}

bool ClientStartup::start(const QStringList &arguments, const HardwareInfo &hardware)
{
    // Login window first: it is the main window.
    m_login = std::make_unique<TfrmLogin>(m_deployment);
    const auto address = parseRoomAddress(arguments.value(1));
    if (!address) {
        showMessage(kBadAddressText);
        return false;
    }
    m_login->EDRoom->setText(address->room);
    m_login->EDPort->setText(address->port);

    m_settings = UserSettings::read(m_store);
    if (m_settings.keyExisted) {
        m_login->Lang = m_settings.lang;
        m_login->edtName->setText(m_settings.nickname);
    } else {
        m_login->Lang = QStringLiteral("2");
        m_login->showLanguagePanel();
    }
    m_texts = std::make_unique<WindowTexts>(m_login.get());
    connect(m_login.get(), &TfrmLogin::languageChosen, this, [this](const QString &code) {
        applyLanguage(code);
        m_store.setValue(QStringLiteral("LANG"), code);
        m_store.sync();
    });
    connect(m_login.get(), &TfrmLogin::nicknameStored, this, [this](const QString &name) {
        m_store.setValue(QStringLiteral("NICKNAME"), name);
        m_store.sync();
    });
    connect(m_login.get(), &TfrmLogin::closing, this, &ClientStartup::writeSettings);
    m_login->setSoundPlayer(&playProgramSound);

    // The alert template.
    m_alerts = std::make_unique<AlertWindows>();
    m_alerts->setLanguageSource([this] {
        return m_session ? m_session->roomLanguage() : m_login->Lang;
    });

    // The connection form comes last.
    m_soc = std::make_unique<TfrmSoc>(m_deployment, m_programDir);
    m_soc->computeIdentity(hardware);
    m_session = std::make_unique<ClientSession>(*m_soc, *m_login, *m_alerts);
    m_session->setSoundPlayer(&playProgramSound);
    m_alerts->setModalHooks([this] { m_soc->holdLines(); }, [this] { m_soc->releaseLines(); });
    connect(m_login.get(), &TfrmLogin::loginRequested, m_soc.get(), &TfrmSoc::loginAttempt);
    if (m_settings.keyExisted)
        applyLanguage(m_settings.lang);
    if (!m_login->isVisible())
        m_login->show();
    m_soc->readBios(hardware.biosSerial);
    return true;
}

void ClientStartup::writeSettings()
{
    m_settings.lang = m_login->Lang;
    m_settings.nickname = m_login->edtName->text();
    m_settings.write(m_store);  // a store that cannot be written keeps its old values
}

namespace {

class StartupReport : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->objectName() == QLatin1String("TfrmLogin")) {
            std::printf("tarnelo: login window shown\n");
            endProcessNow();
        }
        return false;
    }
};

}  // namespace

int runClient(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);  // QtWebEngine needs it before the app
    SafeApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarnelo"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tarnelo"));

    const DeploymentResult config = loadDeployment(QCoreApplication::applicationDirPath());
    if (!config.deployment) {
        showMessage(config.error);
        return 0;
    }
    ClientStartup startup(*config.deployment, QCoreApplication::applicationDirPath());
    // TARNELO_STARTUP_REPORT=1: print when the login window first paints, then end
    // (used by the start-up timing harness).
    StartupReport report;
    if (qEnvironmentVariableIsSet("TARNELO_STARTUP_REPORT"))
        QApplication::instance()->installEventFilter(&report);
    if (!startup.start(QCoreApplication::arguments(), readHardwareInfo()))
        return 0;
    // The login window is the main window: closing it ends the program even while an
    // alert or a toast is still open.
    QObject::connect(startup.login(), &TfrmLogin::closing, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    app.exec();
    return 0;
}

}  // namespace tarnelo
