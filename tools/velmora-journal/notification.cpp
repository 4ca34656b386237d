// SPDX-License-Identifier: GPL-3.0-or-later
#include "notification.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

using namespace Qt::Literals::StringLiterals;

namespace velmora::tool {

bool notifyDesktop(const QString& summary, const QString& body) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus there is no service to reach, so the call is not even tried.
    if (!bus.isConnected()) {
        return false;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(u"org.freedesktop.Notifications"_s, u"/org/freedesktop/Notifications"_s,
                                       u"org.freedesktop.Notifications"_s, u"Notify"_s);
    // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout (-1: the server's)
    call << u"Velmora"_s << 0U << u"velmora"_s << summary << body << QStringList() << QVariantMap() << -1;
    // Waits at most 5000 ms; a timeout, a missing service or an error reply all come back as a
    // type other than ReplyMessage, so the result is false.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace velmora::tool
