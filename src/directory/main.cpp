#include "directory/directorywindow.h"
#include "directory/schemeregistration.h"
#include "session/application.h"
#include "session/deployment.h"
#include "session/messagebox.h"
#include "session/version.h"

int main(int argc, char **argv)
{
    using namespace tarnelo;
    SafeApplication app(argc, argv); // an error escaping a handler is dropped, the program goes on
    // The same data folder as the client, as when both lay in one folder.
    QApplication::setApplicationName(QStringLiteral("Tarnelo"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tarnelo Rooms"));
    QApplication::setApplicationVersion(programVersion());

    const QString programDir = QCoreApplication::applicationDirPath();
    const DeploymentResult config = loadDeployment(programDir);
    if (!config.deployment) {
        showMessage(config.error);
        return 0;
    }

    directory::RoomDirectory::Options options;
    options.directoryBase = config.deployment->directoryBase;
    options.site = config.deployment->site;
    options.favouritesPath = directory::Favourites::defaultPath();
    directory::RoomDirectory rooms(options);

    directory::Tfrmmain window(rooms);
    rooms.start(); // before showing: the window shows the stored language from the start
    window.show();
    directory::registerUrlScheme(programDir); // a failure leaves rooms unopenable, without a message
    return app.exec();
}
