#include "startup.h"

#include "application.h"
#include "roomaddress.h"

#include <QMessageBox>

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

ClientStartup::~ClientStartup() = default;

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
    connect(m_login.get(), &TfrmLogin::languageChosen, this, [this](const QString &code) {
        m_store.setValue(QStringLiteral("LANG"), code);
        m_store.sync();
    });
    connect(m_login.get(), &TfrmLogin::closing, this, &ClientStartup::writeSettings);

    // The connection form comes last.
    m_soc = std::make_unique<TfrmSoc>(m_deployment, m_programDir);
    m_soc->computeIdentity(hardware);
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
    if (!startup.start(QCoreApplication::arguments(), readHardwareInfo()))
        return 0;
    app.exec();
    return 0;
}

}  // namespace tarnelo
