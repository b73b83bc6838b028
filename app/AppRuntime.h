#pragma once

#include <QString>
#include <QUrl>

class QQmlApplicationEngine;

namespace kelo::app {

// The root of the interface, compiled into the binary.
QUrl rootUrl();

// Gives an engine the rules every engine of ours follows: QML loads only from the binary and Qt's
// own modules, and our modules resolve from the resource system.
void configureEngine(QQmlApplicationEngine &engine);

// Loads `root` into `engine`. Returns an empty string on success, otherwise what went wrong.
QString loadRoot(QQmlApplicationEngine &engine, const QUrl &root);

// The whole program: one instance, fonts, shell services, the window. Returns the exit status.
int runKelo(int argc, char *argv[]);

} // namespace kelo::app
