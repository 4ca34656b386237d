// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-bench-bare: the floor under the program's start-up. A plain Qt Widgets window with
// the same kinds of widgets, at the same places and in the same size, font and colours, that
// opens the journal beside its program file and lists the themes' names in its theme box, with
// nothing else: no components, no checks, no completion, no calendar drawing.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>

#include <sqlite3.h>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

QLabel* label(const QString& text, QWidget* parent, int left, int top) {
    auto* l = new QLabel(text, parent);
    l->move(left, top);
    l->adjustSize();
    return l;
}

// The names in Themes, in the table's order; false when the journal cannot be read.
bool readThemes(sqlite3* db, QStringList& names) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT Name FROM Themes", -1, &stmt, nullptr) != SQLITE_OK) {
        return false;
    }
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const auto* text = static_cast<const QChar*>(sqlite3_column_text16(stmt, 0));
        names << QString(text, sqlite3_column_bytes16(stmt, 0) / 2);
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);

    QWidget window;
    window.setWindowTitle(u"Velmora"_s);
    window.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QFont font(u"Arial"_s);
    font.setPixelSize(11);
    window.setFont(font);
    QPalette pal = window.palette();
    pal.setColor(QPalette::Window, QColor(0x52, 0x52, 0x52));
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        pal.setColor(role, Qt::red);
    }
    window.setPalette(pal);
    window.setAutoFillBackground(true);

    label(u"Тема"_s, &window, 32, 16);
    auto* note = new QPlainTextEdit(&window);
    note->setGeometry(24, 48, 457, 289);
    auto* group = new QGroupBox(u"Дата "_s, &window);
    group->setGeometry(24, 400, 457, 145);
    label(u"Месяц"_s, group, 16, 27);
    label(u"Год"_s, group, 16, 67);
    (new QLineEdit(u"1"_s, group))->setGeometry(80, 24, 73, 23);
    (new QLineEdit(u"1"_s, group))->setGeometry(80, 64, 73, 23);
    (new QWidget(group))->setGeometry(186, 24, 247, 97);
    auto* today = new QCheckBox(u"Текущая дата"_s, &window);
    today->setGeometry(24, 360, 97, 17);
    today->setChecked(true);
    (new QPushButton(u"Добавить"_s, &window))->setGeometry(400, 356, 81, 25);
    auto* themes = new QComboBox(&window);
    themes->setEditable(true);
    themes->setGeometry(80, 12, 401, 22);
    note->setFocus();

    // The journal beside the program file, kept open while the window is, as the program keeps it.
    const QString exe = QFile::symLinkTarget(u"/proc/self/exe"_s);
    const QByteArray path = (exe.left(exe.lastIndexOf(u'/') + 1) + u"db.mdb"_s).toUtf8();
    sqlite3* db = nullptr;
    QStringList names{u"Без темы"_s};
    const bool read =
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK && readThemes(db, names);
    if (!read) {
        std::fprintf(stderr, "velmora-bench-bare: cannot read the journal %s: %s\n", path.constData(),
                     db != nullptr ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return 1;
    }
    names << u"Выбрать другую тему"_s;
    themes->addItems(names);

    // The height the program's window settles at once its start-up has run.
    window.setFixedSize(501, 400);
    window.move(366, 150);
    window.show();
    const int code = app.exec();
    sqlite3_close(db);
    return code;
}
