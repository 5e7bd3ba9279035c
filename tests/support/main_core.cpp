#include <QCoreApplication>
#include "testenv.h"

#include <gtest/gtest.h>
#include <string_view>

int main(int argc, char **argv)
{
    // A developer's own deployment file must never steer a test.
    qunsetenv("TARNELO_CONFIG");
    const tarnelo::test::RuntimeFolder runtime;
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // The same tests against a service that relays room lines plainly.
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--plain-relay")
            qputenv("TARNELO_PLAIN_RELAY", "1");
    return RUN_ALL_TESTS();
}
