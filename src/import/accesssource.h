// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "access/accessfile.h"
#include "import/importsource.h"

namespace velmora::importing {

// An Access journal file as a source of rows.
class AccessSource : public ImportSource {
public:
    // Throws EFileError when the file cannot be read as an Access journal.
    explicit AccessSource(const QString& path, access::ReaderOptions options = {});
    QString formatName() const override;
    std::vector<access::Theme> themes() override;
    qint64 eventCount() const override;
    void readEvents(const std::function<bool(const access::Event&)>& take) override;

private:
    access::AccessReader reader_;
};

} // namespace velmora::importing
