// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "team/pq.h"

#include <QString>

// The team journal's tables on the server, and who may do what with them.
namespace velmora::team {

// The group role every member is granted.
inline constexpr QStringView kTeamRole = u"velmora_team";

// Makes (or completes) the team schema, the group role and its rights on the database the
// connection is on, in one transaction; running it again changes nothing. Needs the database's
// owner with the right to create roles. Throws ETeamError.
void createServerSchema(PgConnection& server);

// Throws ETeamError with what to do when the database holds no team schema, or when the role
// connected is not a member of the team.
void checkServerSchema(PgConnection& server);

} // namespace velmora::team
