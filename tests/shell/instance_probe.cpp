// A second launch, for the single-instance test: claims `key` with the remaining arguments.
// Exits 0 when it handed them to a running instance, 1 when it became the primary itself.
#include "shell/SingleInstance.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        return 2;
    }
    kelo::shell::SingleInstance instance(args.at(1));
    return instance.claim(args.mid(2)) ? 1 : 0;
}
