// SPDX-License-Identifier: GPL-3.0-or-later
// A desktop notification service for the tests: it takes the freedesktop notification service's
// name on the session bus it is given and prints each notification it is sent, one line each:
// "summary|body" (line breaks in the body as spaces). Prints "ready" once it holds the name.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <cstdio>

namespace {

class Notifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public slots:
    uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap& hints, int timeout) {
        (void)app, (void)replaces, (void)icon, (void)actions, (void)hints, (void)timeout;
        const QByteArray line =
            (summary + QLatin1Char('|') + QString(body).replace(QLatin1Char('\n'), QLatin1Char(' '))).toUtf8();
        std::printf("%s\n", line.constData());
        std::fflush(stdout);
        return ++count_;
    }

private:
    uint count_ = 0;
};

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    Notifications service;
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                            QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
        std::fprintf(stderr, "cannot take the notification service's name\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}

#include "fakenotifier.moc"
