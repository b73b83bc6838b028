// A launch for the single-instance test: claims `key` with the remaining arguments. Exits 0 when it
// handed them to a running instance, 1 when it became the primary itself. With "--hold <ms>" after
// the key, a primary keeps running (and taking hand-overs) that long before it exits.
#include "shell/SingleInstance.h"

#include <QCoreApplication>
#include <QTimer>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        return 2;
    }
    const QString key = args.at(1);
    args = args.mid(2);
    int holdMs = 0;
    if (args.size() >= 2 && args.first() == QLatin1String("--hold")) {
        holdMs = args.at(1).toInt();
        args = args.mid(2);
    }
    kelo::shell::SingleInstance instance(key);
    if (!instance.claim(args)) {
        return 0;
    }
    if (holdMs > 0) {
        QTimer::singleShot(holdMs, &app, &QCoreApplication::quit);
        app.exec();
    }
    return 1;
}
