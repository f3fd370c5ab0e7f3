#include "shell/RunStartup.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    RunStartup();
    return app.exec();
}
