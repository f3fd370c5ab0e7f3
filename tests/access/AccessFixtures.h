#pragma once

#include "AccessWriter.h"

#include <QList>
#include <QString>

// The Access files committed beside the writer (tests/access/fixtures), each with what it holds,
// so the tests know what a reader must find and make_access_fixtures can make them again.
struct AccessFixture {
    QString file;
    access_writer::Database database;
};

QList<AccessFixture> AccessFixtures();

// The rows of table tarot in the fixtures that have one.
std::vector<std::vector<access_writer::Value>> FixtureTarotRows();
