// SPDX-License-Identifier: GPL-3.0-or-later
#include "team/serveraddress.h"

#include <libpq-fe.h>

#include <QByteArray>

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
        if (QByteArray(option->keyword) == "password" && option->val != nullptr) {
            check = AddressCheck::CarriesPassword;
        }
    }
    PQconninfoFree(options);
    return check;
}

} // namespace velmora::team
