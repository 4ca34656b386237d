// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/reader.h"

namespace velmora::report {

// Takes the selected entries in the reader's order and writes one format.
class EntryWriter {
public:
    virtual ~EntryWriter() = default;
    virtual void begin() = 0;
    virtual void entry(const Entry& e) = 0;
    virtual void end() = 0;
};

} // namespace velmora::report
