// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora::test {

// A folder named `bad<0xff>dir`, a name that is no valid UTF-8, inside a temporary folder.
// QTemporaryDir cannot name what lies in such a folder, so this empties it by its bytes.
class ByteNamedFolder {
public:
    ByteNamedFolder()
        : path_(QFile::encodeName(top_.path()) + "/bad\xff"
                                                 "dir") {
        made_ = top_.isValid() && ::mkdir(path_.constData(), 0755) == 0;
    }
    ~ByteNamedFolder() {
        if (DIR* dir = ::opendir(path_.constData())) {
            while (const dirent* entry = ::readdir(dir)) {
                const QByteArray name(entry->d_name);
                if (name != "." && name != "..") {
                    ::unlink((path_ + '/' + name).constData());
                }
            }
            ::closedir(dir);
        }
        ::rmdir(path_.constData());
    }
    ByteNamedFolder(const ByteNamedFolder&) = delete;
    ByteNamedFolder& operator=(const ByteNamedFolder&) = delete;

    bool made() const noexcept { return made_; }
    // The temporary folder that holds it, and the folder's own path as bytes.
    QString top() const { return top_.path(); }
    const QByteArray& path() const noexcept { return path_; }

private:
    QTemporaryDir top_;
    QByteArray path_;
    bool made_ = false;
};

} // namespace velmora::test
