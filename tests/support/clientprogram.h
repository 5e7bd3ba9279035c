#pragma once
// A client program started with a stored interface language and the demo room's
// address, its room window made but not entered; in a home folder of its own.

#include "app/clientapp.h"
#include "room/roomwindow.h"

#include "testenv.h"

#include <QString>
#include <memory>

namespace tarnelo::test {

struct ClientProgram {
    IsolatedHome home;
    std::unique_ptr<ClientApp> app;

    explicit ClientProgram(const QString &lang);
    TfrmMain &room() { return *app->room(); }
};

} // namespace tarnelo::test
