#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // A developer's own deployment file must never steer a test.
    qunsetenv("TARNELO_CONFIG");
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
