// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "access/accessfile.h"

#include <QString>

#include <functional>
#include <vector>

namespace velmora::importing {

// Where an import's rows come from: an Access file, or rows made up by a test or a benchmark.
class ImportSource {
public:
    virtual ~ImportSource() = default;
    virtual QString formatName() const = 0;
    virtual std::vector<access::Theme> themes() = 0;
    virtual qint64 eventCount() const = 0;
    // Calls `take` with each entry while it returns true; throws EFileError when it cannot.
    virtual void readEvents(const std::function<bool(const access::Event&)>& take) = 0;
};

} // namespace velmora::importing
