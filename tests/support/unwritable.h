// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFile>
#include <QString>

namespace velmora::test {

// Makes a file or a folder unwritable while it lives. Permission bits do not stop root, so the
// immutable attribute is tried first; effective() tells whether writes are really refused, so a
// test can skip instead of passing on a journal that was writable all along.
class Unwritable {
public:
    explicit Unwritable(QString path);
    ~Unwritable();
    Unwritable(const Unwritable&) = delete;
    Unwritable& operator=(const Unwritable&) = delete;

    bool effective() const;

private:
    QString path_;
    bool immutable_ = false;
    QFile::Permissions permissions_;
};

} // namespace velmora::test
