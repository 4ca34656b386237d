// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The team server's address as the journal keeps it: a libpq connection URI or keyword string.
// It is stored and printed, so it must hold no password; passwords come from libpq's own
// sources (PGPASSWORD, ~/.pgpass, a service file).
namespace velmora::team {

enum class AddressCheck { Usable, Unreadable, CarriesPassword };

// Reads `address` as libpq will and says whether it can be kept: a password anywhere in it
// (user:password@ in a URI, ?password= or password=) makes it unusable.
AddressCheck checkAddress(const QString& address);

} // namespace velmora::team
