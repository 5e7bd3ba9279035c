#include <QApplication>
#include <QFont>
#include "room/chataccessibility.h"
#include "session/accessibility.h"
#include "testenv.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <string_view>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The web engine refuses to run as root (CI) without these.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    // A developer's own deployment file must never steer a test.
    qunsetenv("TARNELO_CONFIG");
    // As the program does: readers (and the accessibility tests) see the chat pages.
    tarnelo::chat::enableWebAccessibility();
    const tarnelo::test::RuntimeFolder runtime;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); // QtWebEngine needs it before the app
    QApplication app(argc, argv);
    tarnelo::installAccessibleRoles(); // as the programs' application object does
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        // The same tests against a service that relays room lines plainly.
        if (std::string_view(argv[i]) == "--plain-relay")
            qputenv("TARNELO_PLAIN_RELAY", "1");
        // The same window checks with a larger desktop font, as a user who needs one
        // sets it: every window made afterwards starts with it.
        if (std::string_view(argv[i]) == "--font-scale" && i + 1 < argc) {
            const double scale = std::atof(argv[++i]);
            QFont larger = QApplication::font();
            if (scale > 0 && larger.pointSizeF() > 0) {
                larger.setPointSizeF(larger.pointSizeF() * scale);
                QApplication::setFont(larger);
                qputenv("TARNELO_TEST_SHOT_VARIANT", QByteArray("-font") + QByteArray::number(qRound(scale * 100)));
            }
        }
    }
    return RUN_ALL_TESTS();
}
