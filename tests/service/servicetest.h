#pragma once
// Shared set-up of the service tests: a fresh service per test and helpers for lines.
#include "lineclient.h"
#include "servicefixture.h"
#include "testenv.h"

#include <gtest/gtest.h>

#include <memory>

namespace tarnelo::test {

class ServiceTest : public ::testing::Test {
protected:
    virtual QStringList serviceArgs() const { return {}; }
    void SetUp() override { ASSERT_TRUE(service.start(serviceArgs())) << service.output().toStdString(); }

    LoginFields as(const QString &name) const
    {
        LoginFields f;
        f.name = name;
        f.room = service.roomText();
        return f;
    }
    // A connected client that has entered the room.
    std::unique_ptr<LineClient> enter(const LoginFields &fields)
    {
        auto c = std::make_unique<LineClient>();
        EXPECT_TRUE(c->connectTo(service.controlPort()));
        EXPECT_TRUE(c->enter(fields)) << fields.name.toStdString() << ": " << c->lines().join('\n').toStdString();
        return c;
    }
    std::unique_ptr<LineClient> enter(const QString &name) { return enter(as(name)); }
    // The same from another loopback address (127.0.0.x): a user of its own.
    std::unique_ptr<LineClient> enterFrom(const QString &address, const LoginFields &fields)
    {
        auto c = std::make_unique<LineClient>();
        EXPECT_TRUE(c->connectFrom(address, service.controlPort()));
        EXPECT_TRUE(c->enter(fields)) << fields.name.toStdString() << ": " << c->lines().join('\n').toStdString();
        return c;
    }
    void admin(const QStringList &args)
    {
        const auto r = service.admin(args);
        ASSERT_TRUE(r.ok()) << args.join(' ').toStdString() << ": " << r.output.toStdString();
    }

    ServiceFixture service;
};

inline QString sep()
{
    return wire::kSeparator;
}

} // namespace tarnelo::test
