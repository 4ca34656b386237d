// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/accesscopy.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <memory>

#include <mdbtools.h>

namespace velmora::test {

QString accessFixture() {
    const QString path = QStringLiteral(VELMORA_FIXTURES_DIR "/access-journal.mdb");
    return QFileInfo::exists(path) ? path : QString();
}

void copyAccessFixture(const QString& path) {
    // QFile::copy refuses to overwrite an existing file, so a copy left by an earlier run is
    // removed first; a missing fixture leaves the source empty and the copy fails.
    QFile::remove(path);
    if (!QFile::copy(accessFixture(), path) ||
        !QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup)) {
        // qFatal ends the whole test run, so no later step runs without the copy.
        qFatal("cannot copy the Access fixture to %s", qUtf8Printable(path));
    }
}

void appendAccessRow(const QString& path, const char* table, const std::vector<AccessValue>& values) {
    // The deleter closes the handle on every return; MDB_WRITABLE is needed because a row is
    // written through it.
    std::unique_ptr<MdbHandle, void (*)(MdbHandle*)> mdb(mdb_open(QFile::encodeName(path).constData(), MDB_WRITABLE),
                                                         &mdb_close);
    if (!mdb) {
        qFatal("libmdb cannot open %s", qUtf8Printable(path));
    }
    GPtrArray* catalog = mdb_read_catalog(mdb.get(), MDB_TABLE);
    std::unique_ptr<MdbTableDef, void (*)(MdbTableDef*)> def(nullptr, &mdb_free_tabledef);
    // Table names match exactly and case-sensitively, and the first match wins; a null catalog
    // leaves def empty, which the check below turns into a fatal error.
    for (guint i = 0; catalog != nullptr && i < catalog->len && !def; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(catalog->pdata[i]);
        if (std::strcmp(entry->object_name, table) == 0) {
            def.reset(mdb_read_table(entry));
        }
    }
    // One value per column, in the table's column order: a four-column table takes exactly four
    // values.
    if (!def || mdb_read_columns(def.get()) == nullptr || def->num_cols != values.size()) {
        qFatal("libmdb cannot open the table %s", table);
    }
    mdb_read_indices(def.get());
    // libmdb copies each value's bytes as the file keeps them: little-endian numbers, UTF-16LE text.
    std::vector<QByteArray> bytes(values.size());
    std::vector<MdbField> fields(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        const AccessValue& v = values[i];
        bool fixed = true;
        if (const auto* n = std::get_if<qint32>(&v)) {
            bytes[i] = QByteArray(reinterpret_cast<const char*>(n), sizeof(*n));
        } else if (const auto* d = std::get_if<double>(&v)) {
            bytes[i] = QByteArray(reinterpret_cast<const char*>(d), sizeof(*d));
        } else if (const auto* s = std::get_if<QString>(&v)) {
            // Two bytes per UTF-16 unit and no terminator: a three-letter text gives 6 bytes, and
            // text is never passed as fixed.
            bytes[i] = QByteArray(reinterpret_cast<const char*>(s->utf16()), s->size() * 2);
            fixed = false;
        }
        const auto* col = static_cast<const MdbColumn*>(def->columns->pdata[i]);
        // A NULL value gives zero bytes and the null flag 1; the last argument is the column's
        // index.
        mdb_fill_temp_field(&fields[i], bytes[i].data(), int(bytes[i].size()), col->is_fixed != 0 && fixed,
                            std::holds_alternative<std::monostate>(v) ? 1 : 0, 0, int(i));
    }
    if (mdb_insert_row(def.get(), int(fields.size()), fields.data()) == 0) {
        qFatal("libmdb cannot add a row to %s", table);
    }
    // libmdb's writer leaves the row count in the table's definition page as it was; Access keeps
    // it, and the reader relies on it to notice rows it could not read.
    const qint64 countAt = qint64(def->entry->table_pg) * mdb->fmt->pg_size + mdb->fmt->tab_num_rows_offset;
    // Both are freed before QFile opens the file, so libmdb is done with it when the count is read
    // and rewritten.
    def.reset();
    mdb.reset();
    QFile file(path);
    quint32 count = 0;
    // The second seek returns to the same four bytes, so the write replaces the count in place,
    // one higher for the one row added.
    if (!file.open(QIODevice::ReadWrite) || !file.seek(countAt) ||
        file.read(reinterpret_cast<char*>(&count), sizeof(count)) != sizeof(count) || !file.seek(countAt)) {
        qFatal("cannot update the row count of %s", table);
    }
    ++count;
    file.write(reinterpret_cast<const char*>(&count), sizeof(count));
}

} // namespace velmora::test
