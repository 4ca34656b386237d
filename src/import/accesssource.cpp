// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/accesssource.h"

namespace velmora::importing {

// Presents an access::AccessReader as an ImportSource: the constructor opens the file through the
// reader, and every other member hands its call straight to the reader's own.
AccessSource::AccessSource(const QString& path, access::ReaderOptions options) : reader_(path, options) {}

QString AccessSource::formatName() const {
    return reader_.formatName();
}

std::vector<access::Theme> AccessSource::themes() {
    return reader_.themes();
}

qint64 AccessSource::eventCount() const {
    return reader_.eventCount();
}

void AccessSource::readEvents(const std::function<bool(const access::Event&)>& take) {
    reader_.readEvents(take);
}

} // namespace velmora::importing
