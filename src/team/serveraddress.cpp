// SPDX-License-Identifier: GPL-3.0-or-later
#include "team/serveraddress.h"

#include <libpq-fe.h>

#include <QByteArray>
#include <QString>

namespace velmora::team {

AddressCheck checkAddress(const QString& address) {
    // libpq's own parser, so what is checked is exactly what it would connect with. Its error
    // text is not kept: it can quote the address, password included.
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(address.toUtf8().constData(), &error);
    PQfreemem(error);
    if (options == nullptr) {
        return AddressCheck::Unreadable;
    }
    AddressCheck check = AddressCheck::Usable;
    for (const PQconninfoOption* option = options; option->keyword != nullptr; ++option) {
        if (option->val == nullptr) {
            continue;
        }
        const QByteArray keyword(option->keyword);
        // The key of a client certificate is a secret as well.
        if (keyword == "password" || keyword == "sslpassword") {
            check = AddressCheck::CarriesPassword;
        }
        // A database name may itself be a whole connection string, which would be kept with
        // its password as it stands.
        const QByteArray value(option->val);
        if (keyword == "dbname" && (value.contains('=') || value.startsWith("postgres")) &&
            QString::fromUtf8(value) != address &&
            checkAddress(QString::fromUtf8(value)) == AddressCheck::CarriesPassword) {
            check = AddressCheck::CarriesPassword;
        }
    }
    PQconninfoFree(options);
    return check;
}

} // namespace velmora::team
