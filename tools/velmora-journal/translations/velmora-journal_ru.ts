<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru">
<context>
    <name>AccessFile</name>
    <message>
        <source>&apos;%1&apos; is damaged: %2</source>
        <translation>Файл «%1» повреждён: %2</translation>
    </message>
    <message>
        <source>it asks for more memory than there is</source>
        <translation>он требует больше памяти, чем есть</translation>
    </message>
    <message>
        <source>the table %1 cannot be read: its definition lies outside the file</source>
        <translation>таблицу %1 нельзя прочитать: её описание лежит за пределами файла</translation>
    </message>
    <message>
        <source>the table %1 cannot be read: its definition page is no definition</source>
        <translation>таблицу %1 нельзя прочитать: на странице её описания нет описания</translation>
    </message>
    <message>
        <source>the table %1 cannot be read</source>
        <translation>таблицу %1 нельзя прочитать</translation>
    </message>
    <message>
        <source>&apos;%1&apos; holds no table %2, so it is no journal</source>
        <translation>В «%1» нет таблицы %2, значит, это не журнал</translation>
    </message>
    <message>
        <source>the definition of %1 numbers its column %2 as %3, but the table has at most %4</source>
        <translation>описание %1 даёт столбцу %2 номер %3, а столбцов в таблице не больше %4</translation>
    </message>
    <message>
        <source>the definition of %1 counts %2 columns of variable size, but describes %3</source>
        <translation>в описании %1 указано столбцов переменной длины: %2, а описано: %3</translation>
    </message>
    <message>
        <source>In &apos;%1&apos;, the column %2.%3 is not %4</source>
        <translation>В «%1» столбец %2.%3 — не %4</translation>
    </message>
    <message>
        <source>the definition of %1 describes the column %2 in a way no row can hold</source>
        <translation>описание %1 задаёт столбец %2 так, что его не вместит ни одна строка</translation>
    </message>
    <message>
        <source>&apos;%1&apos; has no column %2 in %3, so it is no journal</source>
        <translation>В «%1» нет столбца %2 в %3, значит, это не журнал</translation>
    </message>
    <message>
        <source>the row cannot be split into its columns</source>
        <translation>строку нельзя разделить на столбцы</translation>
    </message>
    <message>
        <source>the value of %1 lies outside its row</source>
        <translation>значение %1 лежит за пределами своей строки</translation>
    </message>
    <message>
        <source>the row lacks the column %1</source>
        <translation>в строке нет столбца %1</translation>
    </message>
    <message>
        <source>the value of %1 is %2 bytes, not %3</source>
        <translation>значение %1 занимает байтов: %2, а не %3</translation>
    </message>
    <message>
        <source>the text of %1 is not whole (%2 bytes that are no UTF-16 text)</source>
        <translation>текст %1 неполон (байтов, которые не являются текстом UTF-16: %2)</translation>
    </message>
    <message>
        <source>%1: its list of pages names page %2, outside the file or out of order</source>
        <translation>%1: в списке страниц есть страница %2 за пределами файла или не по порядку</translation>
    </message>
    <message>
        <source>%1: page %2 is on its list of pages, but holds no rows of it</source>
        <translation>%1: страница %2 есть в списке страниц, но строк этой таблицы на ней нет</translation>
    </message>
    <message>
        <source>%1, page %2: %3</source>
        <translation>%1, страница %2: %3</translation>
    </message>
    <message>
        <source>%1, row %2 (page %3): %4</source>
        <translation>%1, строка %2 (страница %3): %4</translation>
    </message>
    <message>
        <source>%1 should hold %2 rows, but %3 could be read</source>
        <translation>в %1 должно быть строк: %2, а прочитать удалось: %3</translation>
    </message>
    <message>
        <source>&apos;%1&apos; does not exist</source>
        <translation>«%1» не существует</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a file</source>
        <translation>«%1» — не файл</translation>
    </message>
    <message>
        <source>&apos;%1&apos; cannot be read: %2</source>
        <translation>Не удалось прочитать «%1»: %2</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not an Access database</source>
        <translation>«%1» — не база данных Access</translation>
    </message>
    <message>
        <source>its size is not a whole number of pages; it may have been cut short</source>
        <translation>его размер не кратен размеру страницы; возможно, файл обрезан</translation>
    </message>
    <message>
        <source>its header contradicts its first page</source>
        <translation>его заголовок противоречит первой странице</translation>
    </message>
    <message>
        <source>its header cannot be read</source>
        <translation>его заголовок нельзя прочитать</translation>
    </message>
    <message>
        <source>its list of tables cannot be read</source>
        <translation>его список таблиц нельзя прочитать</translation>
    </message>
    <message>
        <source>a whole number</source>
        <translation>целое число</translation>
    </message>
    <message>
        <source>a text</source>
        <translation>текст</translation>
    </message>
    <message>
        <source>a date</source>
        <translation>дата</translation>
    </message>
    <message>
        <source>a memo</source>
        <translation>поле MEMO</translation>
    </message>
    <message>
        <source>number %1 (without a name)</source>
        <translation>номер %1 (без имени)</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is %2 MiB, larger than any Access file can be (2048 MiB)</source>
        <translation>«%1» занимает %2 МиБ — больше, чем может быть файл Access (2048 МиБ)</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is encrypted, and this tool cannot read encrypted Access files; remove the encryption in Access, then import the file</source>
        <translation>«%1» зашифрован, а зашифрованные файлы Access эта программа прочитать не может; снимите шифрование в Access, затем импортируйте файл</translation>
    </message>
    <message>
        <source>it cannot be read: %1</source>
        <translation>его нельзя прочитать: %1</translation>
    </message>
    <message>
        <source>page %1 lies beyond the end of the file (%2 pages)</source>
        <translation>страница %1 лежит за концом файла (страниц в нём: %2)</translation>
    </message>
    <message>
        <source>page %1 cannot be read: %2</source>
        <translation>страницу %1 нельзя прочитать: %2</translation>
    </message>
    <message>
        <source>the page claims %1 rows, more than it can hold</source>
        <translation>страница заявляет строк: %1, больше, чем на ней помещается</translation>
    </message>
    <message>
        <source>the page claims %1 rows, but row %2 of them starts at %3, outside the room for rows</source>
        <translation>страница заявляет строк: %1, но строка %2 из них начинается на %3, вне места для строк</translation>
    </message>
    <message>
        <source>the row was moved, but its old place is %1 bytes, too short to say where</source>
        <translation>строка перенесена, но её прежнее место занимает байтов: %1 — слишком мало, чтобы сказать куда</translation>
    </message>
    <message>
        <source>the row was moved to page %1, outside the file</source>
        <translation>строка перенесена на страницу %1 за пределами файла</translation>
    </message>
    <message>
        <source>the row was moved to page %1, which holds no rows of its table</source>
        <translation>строка перенесена на страницу %1, где нет строк её таблицы</translation>
    </message>
    <message>
        <source>the row was moved to row %1 of page %2, which does not exist</source>
        <translation>строка перенесена в строку %1 страницы %2, а такой строки нет</translation>
    </message>
    <message>
        <source>the row was moved to row %1 of page %2, which is moved elsewhere too</source>
        <translation>строка перенесена в строку %1 страницы %2, которая сама перенесена</translation>
    </message>
    <message>
        <source>the row was moved to row %1 of page %2, which is also a row of its own</source>
        <translation>строка перенесена в строку %1 страницы %2, которая читается и как отдельная строка</translation>
    </message>
    <message>
        <source>the row was moved to row %1 of page %2, where another row moved too</source>
        <translation>строка перенесена в строку %1 страницы %2, куда перенесена и другая строка</translation>
    </message>
    <message>
        <source>the note points at the file&apos;s header page</source>
        <translation>заметка указывает на страницу заголовка файла</translation>
    </message>
    <message>
        <source>a note is shorter than its length says: its page %1 lies beyond the end of the file (%2 pages)</source>
        <translation>заметка короче заявленной длины: её страница %1 лежит за концом файла (страниц в нём: %2)</translation>
    </message>
    <message>
        <source>the note points at page %1, which holds no long values</source>
        <translation>заметка указывает на страницу %1, где нет длинных значений</translation>
    </message>
    <message>
        <source>the note points at row %1 of page %2, which does not exist</source>
        <translation>заметка указывает на строку %1 страницы %2, а такой строки нет</translation>
    </message>
    <message>
        <source>the note&apos;s head is %1 bytes, not %2</source>
        <translation>заголовок заметки занимает байтов: %1, а не %2</translation>
    </message>
    <message>
        <source>the note declares %1 bytes, but its row holds %2</source>
        <translation>заметка заявляет байтов: %1, а в её строке их %2</translation>
    </message>
    <message>
        <source>the note declares no text, yet points at pages</source>
        <translation>заметка заявляет, что текста нет, но указывает на страницы</translation>
    </message>
    <message>
        <source>the note declares %1 bytes, but its page holds %2</source>
        <translation>заметка заявляет байтов: %1, а на её странице их %2</translation>
    </message>
    <message>
        <source>the note&apos;s chain of pages loops (back to row %1 of page %2)</source>
        <translation>цепочка страниц заметки замыкается (обратно на строку %1 страницы %2)</translation>
    </message>
    <message>
        <source>a page of the note&apos;s chain is cut short</source>
        <translation>страница из цепочки заметки обрезана</translation>
    </message>
    <message>
        <source>the note declares %1 bytes, but its pages hold more</source>
        <translation>заметка заявляет байтов: %1, а на её страницах их больше</translation>
    </message>
    <message>
        <source>the note declares %1 bytes, but its pages hold %2</source>
        <translation>заметка заявляет байтов: %1, а на её страницах их %2</translation>
    </message>
    <message>
        <source>the row is %1 bytes long, too short for any row</source>
        <translation>длина строки в байтах: %1 — слишком мало для любой строки</translation>
    </message>
    <message>
        <source>the row claims %1 columns, but the table has at most %2</source>
        <translation>строка заявляет столбцов: %1, а в таблице их не больше %2</translation>
    </message>
    <message>
        <source>the row claims %1 columns, which its %2 bytes cannot hold</source>
        <translation>строка заявляет столбцов: %1, а её %2 байт(а) их не вмещают</translation>
    </message>
    <message>
        <source>the row claims %1 variable values, which its %2 bytes cannot hold</source>
        <translation>строка заявляет значений переменной длины: %1, а её %2 байт(а) их не вмещают</translation>
    </message>
    <message>
        <source>the row&apos;s variable value %1 starts at %2, outside the row&apos;s room for values</source>
        <translation>значение переменной длины %1 начинается на %2, вне места для значений строки</translation>
    </message>
    <message>
        <source>the row holds %1 columns, too few for the column %2, yet holds its value</source>
        <translation>в строке столбцов: %1 — слишком мало для столбца %2, но его значение в ней есть</translation>
    </message>
    <message>
        <source>the row lacks the column %1 (it holds %2 columns)</source>
        <translation>в строке нет столбца %1 (столбцов в ней: %2)</translation>
    </message>
    <message>
        <source>the value of %1 lies outside the row&apos;s fixed values</source>
        <translation>значение %1 лежит вне значений постоянной длины в строке</translation>
    </message>
</context>
<context>
    <name>Advice</name>
    <message>
        <source>Make a new one with this command:
%1</source>
        <translation>Создайте новый журнал командой:
%1</translation>
    </message>
    <message>
        <source>Make a new one in its place with this command:
%1</source>
        <translation>Создайте на его месте новый такой командой:
%1</translation>
    </message>
    <message>
        <source>Put the journal back there (from a backup), or make a new, empty one there with this command:
%1</source>
        <translation>Верните журнал на место (из резервной копии) или создайте там новый, пустой, этой командой:
%1</translation>
    </message>
    <message>
        <source>Rename it to old.mdb, then bring it across with:
%1</source>
        <translation>Переименуйте его в old.mdb и перенесите командой:
%1</translation>
    </message>
    <message>
        <source>Move it away first, for example with:
%1</source>
        <translation>Сначала уберите его, например так:
%1</translation>
    </message>
</context>
<context>
    <name>Backup</name>
    <message>
        <source>Cannot make a temporary folder for the copy: %1</source>
        <translation>Не удалось создать временную папку для копии: %1</translation>
    </message>
    <message>
        <source>Cannot write the copy &apos;%1&apos;: %2</source>
        <translation>Не удалось записать копию «%1»: %2</translation>
    </message>
    <message>
        <source>Cannot read the copy &apos;%1&apos;: %2</source>
        <translation>Не удалось прочитать копию «%1»: %2</translation>
    </message>
    <message>
        <source>Cannot write the copy: %1</source>
        <translation>Не удалось записать копию: %1</translation>
    </message>
    <message>
        <source>copy the journal safely, even while velmora adds to it</source>
        <translation>надёжно скопировать журнал, даже пока velmora добавляет в него записи</translation>
    </message>
    <message>
        <source>Copies the journal &quot;db.mdb&quot; in FOLDER (default: the folder this program lies in)
to FILE, consistent at one moment even while velmora goes on adding entries: a plain
copy of db.mdb taken during an Add can be damaged. The journal is only read.

The copy is itself a journal: velmora can use it as db.mdb. It is written under a
temporary name beside FILE and put in place only once complete and on disk, so an
older backup at FILE is replaced only by a good one. FILE &apos;-&apos; is standard output; a
FIFO or a device is written, never replaced. The journal itself is never overwritten.
</source>
        <translation>Копирует журнал «db.mdb» из ПАПКИ (по умолчанию — папки, где лежит эта программа)
в ФАЙЛ. Копия отражает состояние журнала на один момент, даже если velmora тем
временем добавляет записи: обычная копия db.mdb, снятая во время добавления, может
оказаться повреждённой. Журнал только читается.

Копия сама является журналом: velmora может работать с ней как с db.mdb. Она пишется под
временным именем рядом с ФАЙЛОМ и встаёт на место, только когда готова и записана на диск,
поэтому прежняя копия в ФАЙЛЕ заменяется только исправной. ФАЙЛ «-» — стандартный вывод;
в FIFO или устройство копия записывается, но они никогда не заменяются. Сам журнал никогда
не перезаписывается.
</translation>
    </message>
    <message>
        <source>Exit codes: 0 copied, 1 failed (nothing is replaced), 2 bad usage.
</source>
        <translation>Коды выхода: 0 — скопировано, 1 — ошибка (ничего не заменено), 2 — неверный вызов.
</translation>
    </message>
    <message>
        <source>FILE needs a name</source>
        <translation>FILE: нужно имя файла</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is the journal itself; choose another file for the copy</source>
        <translation>«%1» — это сам журнал; выберите для копии другой файл</translation>
    </message>
    <message>
        <source>Cannot back up the journal &apos;%1&apos;: it kept changing while it was copied (%2 times); try again when it is less busy</source>
        <translation>Не удалось скопировать журнал «%1»: он менялся во время копирования (повторов: %2); попробуйте ещё раз, когда он будет менее занят</translation>
    </message>
    <message>
        <source>Cannot back up the journal &apos;%1&apos;: another program holds it locked</source>
        <translation>Не удалось скопировать журнал «%1»: его заблокировала другая программа</translation>
    </message>
    <message>
        <source>Cannot back up the journal &apos;%1&apos;: %2</source>
        <translation>Не удалось скопировать журнал «%1»: %2</translation>
    </message>
    <message>
        <source>the copy fails its integrity check: %1</source>
        <translation>копия не прошла проверку целостности: %1</translation>
    </message>
    <message>
        <source>Backed up the journal &apos;%1&apos; to &apos;%2&apos;</source>
        <translation>Журнал «%1» скопирован в «%2»</translation>
    </message>
</context>
<context>
    <name>Command</name>
    <message>
        <source>Usage:</source>
        <translation>Использование:</translation>
    </message>
    <message>
        <source>show this text</source>
        <translation>показать эту справку</translation>
    </message>
    <message>
        <source>Options:</source>
        <translation>Параметры:</translation>
    </message>
    <message>
        <source>%1 needs a value</source>
        <translation>%1: нужно значение</translation>
    </message>
    <message>
        <source>unknown option &apos;%1&apos;</source>
        <translation>неизвестный параметр «%1»</translation>
    </message>
    <message>
        <source>%1 is given twice</source>
        <translation>%1 указан дважды</translation>
    </message>
    <message>
        <source>%1 is needed</source>
        <translation>нужен %1</translation>
    </message>
    <message>
        <source>unexpected word &apos;%1&apos;</source>
        <translation>лишнее слово «%1»</translation>
    </message>
    <message>
        <source>one folder only: &apos;%1&apos; and &apos;%2&apos;</source>
        <translation>папка может быть только одна: «%1» и «%2»</translation>
    </message>
    <message>
        <source>See &apos;velmora-journal %1 --help&apos;.</source>
        <translation>Подробнее: «velmora-journal %1 --help».</translation>
    </message>
    <message>
        <source>Unexpected failure</source>
        <translation>Непредвиденная ошибка</translation>
    </message>
    <message>
        <source>%1 takes no value</source>
        <translation>%1 не принимает значения</translation>
    </message>
</context>
<context>
    <name>DurableFile</name>
    <message>
        <source>Cannot open the %1 &apos;%2&apos; to write it to disk: %3</source>
        <translation>Не удалось открыть %1 «%2», чтобы записать на диск: %3</translation>
    </message>
    <message>
        <source>Cannot write the %1 &apos;%2&apos; to disk: %3</source>
        <translation>Не удалось записать на диск %1 «%2»: %3</translation>
    </message>
    <message>
        <source>Cannot rename &apos;%1&apos; to &apos;%2&apos;: %3</source>
        <translation>Не удалось переименовать «%1» в «%2»: %3</translation>
    </message>
    <message>
        <source>Cannot put &apos;%1&apos; back in its place: %2</source>
        <translation>Не удалось вернуть «%1» на место: %2</translation>
    </message>
    <message>
        <source>file</source>
        <translation>файл</translation>
    </message>
    <message>
        <source>folder</source>
        <translation>папку</translation>
    </message>
    <message>
        <source>Cannot rename &apos;%1&apos;: no free name beside it</source>
        <translation>Не удалось переименовать «%1»: рядом нет свободного имени</translation>
    </message>
</context>
<context>
    <name>Export</name>
    <message>
        <source>write entries as CSV, JSON Lines, an HTML page or a workbook</source>
        <translation>выгрузить записи в CSV, JSON Lines, HTML-страницу или книгу xlsx</translation>
    </message>
    <message>
        <source>Writes the entries of the journal &quot;db.mdb&quot; in FOLDER (default: the folder this program lies in)
to standard output or to FILE. The journal is only read.

Formats:
  csv     a header id,date,theme,note, then one row per entry (RFC 4180, UTF-8, CR LF)
  jsonl   one JSON object per line: id, date, theme (name or null), theme_id, note
  html    one page with the report and a chart of entries per theme, readable offline
  xlsx    a workbook: one row per entry (a date cell, the note always as text, never run as a
          formula), more sheets past 1,048,575 rows, and a sheet of entries per theme per month

PERIOD and filters as for &apos;velmora-journal report&apos; (default: the current week; --all: every
entry); a folder named like a date is written ./2026-12.
</source>
        <translation>Выгружает записи журнала «db.mdb» из ПАПКИ (по умолчанию — папки, где лежит эта
программа) в стандартный вывод или в ФАЙЛ. Журнал только читается.

Форматы:
  csv     заголовок id,date,theme,note, затем по строке на запись (RFC 4180, UTF-8, CR LF)
  jsonl   по объекту JSON в строке: id, date, theme (название или null), theme_id, note
  html    одна страница с отчётом и диаграммой записей по темам, открывается без сети
  xlsx    книга: по строке на запись (ячейка с датой, заметка всегда текстом, никогда не
          формулой), новые листы после 1&#x202f;048&#x202f;575 строк и лист с числом записей по темам за месяц

PERIOD и фильтры — как у «velmora-journal report» (по умолчанию — текущая неделя; --all — все
записи); папку с именем, похожим на дату, пишите так: ./2026-12.
</translation>
    </message>
</context>
<context>
    <name>Import</name>
    <message>
        <source>Checking the file: %1 of %2 MB</source>
        <translation>Проверка файла: %1 из %2 МБ</translation>
    </message>
    <message>
        <source>bring in a journal kept in the old Access format</source>
        <translation>перенести журнал, который вёлся в старом формате Access</translation>
    </message>
    <message>
        <source>Brings the themes and entries of OLD.mdb, a journal kept in the old Access format
(Jet 3 or Jet 4), into the journal &quot;db.mdb&quot; in FOLDER (default: the folder this
program lies in, where velmora looks for its journal).

  - No journal in FOLDER yet: a new one is made, and every theme and entry keeps
    its id, so the entries keep their themes. An id of 0 or below, which the
    journal does not allow, is replaced by a new one after the others, and the
    report counts them.
  - A journal in FOLDER already: the entries are added after its own with new ids.
    An old theme whose name equals the name of a theme there, character for
    character, becomes that theme; the other themes are added.

The import is all or nothing: when it fails, is refused or is interrupted
(Ctrl+C), the journal is left exactly as it was and no new file is left behind.
What a killed import or init left in FOLDER is removed by the next one there.

What is kept exactly:
  - dates: the day, written YYYY-MM-DD, for every year from 1 to 9999; an entry
    that also holds a time of day keeps its day, and the report counts them;
  - texts: names and notes character for character, line breaks included;
  - an entry without a date is stored without one;
  - an entry whose Theme names no theme of OLD.mdb is stored without a theme
    (never under another one), and the report lists it with the old number.

What is refused:
  - a theme name longer than 50 characters, which the journal does not allow:
    each is named by its row and nothing is imported (see --truncate-names);
  - a file this journal already took in: the journal remembers every import
    (in its table Imports, by the file&apos;s SHA-256), so a second run adds nothing
    twice (see --again).

At the end a report says how many themes and entries were read, added and
matched, and counts each oddity. While importing, the progress shows when
standard error is a terminal.
</source>
        <translation>Переносит темы и записи из OLD.mdb — журнала в старом формате Access (Jet 3 или Jet 4) —
в журнал «db.mdb» в ПАПКЕ (по умолчанию — папке, где лежит эта программа и где
velmora ищет свой журнал).

  - В ПАПКЕ ещё нет журнала: создаётся новый, и каждая тема и запись сохраняет свой
    номер (id), так что записи остаются при своих темах. Номер 0 и меньше журнал
    не допускает: такой заменяется новым, после остальных, и отчёт считает такие.
  - В ПАПКЕ уже есть журнал: записи добавляются после его собственных с новыми номерами.
    Старая тема, название которой совпадает с названием темы журнала знак в знак,
    становится этой темой; остальные темы добавляются.

Импорт выполняется полностью или никак: если он не удался, отклонён или прерван (Ctrl+C),
журнал остаётся в точности прежним и новых файлов не остаётся. То, что оставил в ПАПКЕ
принудительно завершённый импорт или init, удаляет следующий запуск в этой папке.

Что сохраняется в точности:
  - даты: день в виде YYYY-MM-DD для любого года от 1 до 9999; у записи, где есть ещё
    и время суток, сохраняется день, а отчёт считает такие записи;
  - тексты: названия и заметки знак в знак, включая переводы строк;
  - запись без даты сохраняется без даты;
  - запись, поле Theme которой не указывает ни на одну тему OLD.mdb, сохраняется без темы
    (никогда не под другой темой), и отчёт перечисляет её со старым номером.

Что отклоняется:
  - название темы длиннее 50 знаков, которое журнал не допускает: каждое такое
    называется по своей строке, и ничего не импортируется (см. --truncate-names);
  - файл, который этот журнал уже принял: журнал помнит каждый импорт (в таблице
    Imports, по SHA-256 файла), так что повторный запуск ничего не добавит дважды
    (см. --again).

В конце отчёт сообщает, сколько тем и записей прочитано, добавлено и сопоставлено,
и считает каждую странность. Во время импорта ход работы виден, если стандартный
поток ошибок — терминал.
</translation>
    </message>
    <message>
        <source>import a file that this journal already took in</source>
        <translation>импортировать файл, который этот журнал уже принял</translation>
    </message>
    <message>
        <source>keep the first 50 characters of longer theme names</source>
        <translation>оставить первые 50 знаков от более длинных названий тем</translation>
    </message>
    <message>
        <source>also show the warnings of the library that reads Access files</source>
        <translation>показывать и предупреждения библиотеки, читающей файлы Access</translation>
    </message>
    <message>
        <source>Exit codes: 0 imported, 1 failed or refused (nothing written), 2 bad usage.
</source>
        <translation>Коды выхода: 0 — импортировано, 1 — ошибка или отказ (ничего не записано), 2 — неверный вызов.
</translation>
    </message>
    <message>
        <source>Reading entries: %1 of %2</source>
        <translation>Чтение записей: %1 из %2</translation>
    </message>
    <message>
        <source>Writing entries: %1 of %2</source>
        <translation>Запись в журнал: %1 из %2</translation>
    </message>
    <message>
        <source>Imported &apos;%1&apos; (%2) into the new journal &apos;%3&apos;.</source>
        <translation>«%1» (%2) импортирован в новый журнал «%3».</translation>
    </message>
    <message>
        <source>Imported &apos;%1&apos; (%2) into the journal &apos;%3&apos;.</source>
        <translation>«%1» (%2) импортирован в журнал «%3».</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is itself a journal in the old Access format. Rename it to old.mdb, then run: %2</source>
        <translation>«%1» сам является журналом в старом формате Access. Переименуйте его в old.mdb и выполните: %2</translation>
    </message>
</context>
<context>
    <name>ImportReport</name>
    <message>
        <source>entry %1 (old theme %2)</source>
        <translation>запись %1 (старая тема %2)</translation>
    </message>
    <message>
        <source>Themes:  %1 read, %2 added, %3 matched to themes of the same name</source>
        <translation>Темы:   прочитано %1, добавлено %2, сопоставлено с одноимёнными темами %3</translation>
    </message>
    <message>
        <source>Entries: %1 read, %2 added</source>
        <translation>Записи: прочитано %1, добавлено %2</translation>
    </message>
    <message>
        <source>Oddities:</source>
        <translation>Замечания:</translation>
    </message>
    <message>
        <source>entries with a time of day (the day was kept): %1</source>
        <translation>записи со временем суток (день сохранён): %1</translation>
    </message>
    <message>
        <source>entries without a date (stored without one; report --all and export --all list them last, under «Без даты»): %1</source>
        <translation>записи без даты (сохранены без даты; report --all и export --all выводят их последними, под «Без даты»): %1</translation>
    </message>
    <message>
        <source>entries whose theme does not exist (stored without a theme): %1</source>
        <translation>записи с несуществующей темой (сохранены без темы): %1</translation>
    </message>
    <message numerus="yes">
        <source>theme names shortened to %n characters: %1</source>
        <translation>
            <numerusform>названия тем, сокращённые до %n знака: %1</numerusform>
            <numerusform>названия тем, сокращённые до %n знаков: %1</numerusform>
            <numerusform>названия тем, сокращённые до %n знаков: %1</numerusform>
        </translation>
    </message>
    <message>
        <source>themes whose id was below 1, given new ids (their entries kept them): %1</source>
        <translation>темы с id меньше 1, получившие новые id (их записи остались при них): %1</translation>
    </message>
    <message>
        <source>entries whose id was below 1, given new ids: %1</source>
        <translation>записи с id меньше 1, получившие новые id: %1</translation>
    </message>
</context>
<context>
    <name>Init</name>
    <message>
        <source>make a new, empty journal</source>
        <translation>создать новый пустой журнал</translation>
    </message>
    <message>
        <source>Creates an empty journal &quot;db.mdb&quot; in FOLDER (default: the folder this program
lies in, where velmora looks for its journal). An existing file is never
overwritten, except an empty (0-byte) one, which holds nothing to lose.
</source>
        <translation>Создаёт пустой журнал «db.mdb» в ПАПКЕ (по умолчанию — в папке, где лежит эта
программа и где velmora ищет свой журнал). Существующий файл никогда не перезаписывается,
кроме пустого (0 байт): в нём нечего потерять.
</translation>
    </message>
    <message>
        <source>Created the journal &apos;%1&apos;</source>
        <translation>Создан журнал «%1»</translation>
    </message>
</context>
<context>
    <name>JournalFile</name>
    <message>
        <source>no free temporary name beside it</source>
        <translation>рядом с ним нет свободного временного имени</translation>
    </message>
    <message>
        <source>&apos;%1&apos; already exists; it was left unchanged</source>
        <translation>«%1» уже существует; он оставлен без изменений</translation>
    </message>
    <message>
        <source>The folder &apos;%1&apos; does not exist</source>
        <translation>Папка «%1» не существует</translation>
    </message>
    <message>
        <source>Cannot create the journal &apos;%1&apos;: %2</source>
        <translation>Не удалось создать журнал «%1»: %2</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is a folder, not a journal file</source>
        <translation>«%1» — папка, а не файл журнала</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a regular file, so it cannot be a journal</source>
        <translation>«%1» — не обычный файл, поэтому журналом он быть не может</translation>
    </message>
    <message>
        <source>Cannot open the journal &apos;%1&apos;: %2</source>
        <translation>Не удалось открыть журнал «%1»: %2</translation>
    </message>
    <message>
        <source>Cannot open the journal &apos;%1&apos;: a program stopped in the middle of writing to it, and it must be brought back to what was last saved before it can be read. That needs the right to write the folder &apos;%2&apos;%3. Open it once with velmora, or run this command as a user who may write that folder</source>
        <translation>Не удалось открыть журнал «%1»: программа остановилась посреди записи в него, и прежде чем его читать, его нужно вернуть к последнему сохранённому состоянию. Для этого нужно право записи в папку «%2»%3. Откройте его один раз в velmora или выполните эту команду от имени пользователя, который может писать в эту папку</translation>
    </message>
    <message>
        <source>moved &apos;%1&apos; aside to &apos;%2&apos;: it was left behind by some other file, and it would have been rolled into the new journal. It is kept; remove it once it is known to be of no use</source>
        <translation>«%1» переименован в «%2»: его оставил какой-то другой файл, и его содержимое попало бы в новый журнал. Файл сохранён; удалите его, когда убедитесь, что он не нужен</translation>
    </message>
    <message>
        <source>The journal &apos;%1&apos; was made, but its folder could not be written to disk (%2); it may be lost if the power fails now</source>
        <translation>Журнал «%1» создан, но его папку не удалось записать на диск (%2); при отключении питания он может пропасть</translation>
    </message>
    <message>
        <source>The journal &apos;%1&apos; is a link to &apos;%2&apos;, but the folder &apos;%3&apos; is not there. Connect the drive or restore the folder that holds the journal, or point the link at the journal&apos;s new place.</source>
        <translation>Журнал «%1» — ссылка на «%2», но папки «%3» нет. Подключите диск или восстановите папку, в которой лежит журнал, или направьте ссылку на новое место журнала.</translation>
    </message>
    <message>
        <source>The journal &apos;%1&apos; is a link to &apos;%2&apos;, which is not there. Put the journal back there (from a backup), or point the link at its new place.</source>
        <translation>Журнал «%1» — ссылка на «%2», а там ничего нет. Верните журнал на место (из резервной копии) или направьте ссылку на его новое место.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; was left behind by some other file, and it would be rolled into the new journal (%2).</source>
        <translation>«%1» оставлен каким-то другим файлом, и его содержимое попало бы в новый журнал (%2).</translation>
    </message>
    <message>
        <source>The journal &apos;%1&apos; is a link to &apos;%2&apos;, which is not there.</source>
        <translation>Журнал «%1» — ссылка на «%2», а там ничего нет.</translation>
    </message>
    <message>
        <source>Could not find the journal file &apos;%1&apos;.</source>
        <translation>Не найден файл журнала «%1».</translation>
    </message>
    <message>
        <source>The journal file &apos;%1&apos; is empty (0 bytes), so it holds no journal.</source>
        <translation>Файл журнала «%1» пуст (0 байт), журнала в нём нет.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is a journal in the old Access format.</source>
        <translation>«%1» — журнал в старом формате Access.</translation>
    </message>
</context>
<context>
    <name>JournalImport</name>
    <message>
        <source>&apos;%1&apos; cannot be read: %2</source>
        <translation>Не удалось прочитать «%1»: %2</translation>
    </message>
    <message>
        <source>An entry has no id, so it cannot keep it</source>
        <translation>У записи нет номера (id), поэтому сохранить его нельзя</translation>
    </message>
    <message>
        <source>The entry id %1 occurs twice</source>
        <translation>Номер записи %1 встречается дважды</translation>
    </message>
    <message>
        <source>Entry %1</source>
        <translation>Запись %1</translation>
    </message>
    <message>
        <source>An entry without an id</source>
        <translation>Запись без номера</translation>
    </message>
    <message>
        <source>%1 has a date outside the years 1 to 9999 (the raw value %2)</source>
        <translation>%1: дата вне лет с 1 по 9999 (исходное значение %2)</translation>
    </message>
    <message>
        <source>; no journal was made</source>
        <translation>; журнал не создан</translation>
    </message>
    <message>
        <source>; the journal &apos;%1&apos; was left as it was</source>
        <translation>; журнал «%1» остался прежним</translation>
    </message>
    <message>
        <source>&apos;%1&apos; was already imported into this journal (as %2). Nothing was imported; use --again to import it once more</source>
        <translation>«%1» уже импортирован в этот журнал (как %2). Ничего не импортировано; чтобы импортировать его ещё раз, укажите --again</translation>
    </message>
    <message>
        <source>&apos;%1&apos; appeared while importing; it was left unchanged and nothing was imported</source>
        <translation>«%1» появился во время импорта; он оставлен без изменений, ничего не импортировано</translation>
    </message>
    <message>
        <source>The journal &apos;%1&apos; was imported, but its folder could not be written to disk (%2); it may be lost if the power fails now</source>
        <translation>Журнал «%1» импортирован, но его папку не удалось записать на диск (%2); если сейчас пропадёт питание, журнал может пропасть</translation>
    </message>
    <message>
        <source>Interrupted</source>
        <translation>Прервано</translation>
    </message>
    <message>
        <source>&apos;%1&apos; on %2</source>
        <translation>«%1» от %2</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a folder</source>
        <translation>«%1» — не папка</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is itself a journal in the old Access format; rename it to old.mdb and import that</source>
        <translation>«%1» сам является журналом в старом формате Access; переименуйте его в old.mdb и импортируйте его</translation>
    </message>
</context>
<context>
    <name>Output</name>
    <message>
        <source>Cannot write the output: %1</source>
        <translation>Не удалось записать результат: %1</translation>
    </message>
</context>
<context>
    <name>OutputFile</name>
    <message>
        <source>Cannot write to standard output</source>
        <translation>Не удалось писать в стандартный вывод</translation>
    </message>
    <message>
        <source>Cannot write &apos;%1&apos;: it is %2</source>
        <translation>Не удалось записать «%1»: это %2</translation>
    </message>
    <message>
        <source>a folder</source>
        <translation>папка</translation>
    </message>
    <message>
        <source>neither a file, a FIFO nor a character device</source>
        <translation>не файл, не FIFO и не символьное устройство</translation>
    </message>
    <message>
        <source>Cannot write &apos;%1&apos;: %2</source>
        <translation>Не удалось записать «%1»: %2</translation>
    </message>
    <message>
        <source>&apos;%1&apos; was written and is in place, but its folder could not be written to disk (%2); it may be lost if the power fails now</source>
        <translation>Файл «%1» записан и уже на месте, но его папку не удалось записать на диск (%2); при отключении питания он может пропасть</translation>
    </message>
</context>
<context>
    <name>Placeholder</name>
    <message>
        <source>YYYY-MM-DD</source>
        <translation>ГГГГ-ММ-ДД</translation>
    </message>
    <message>
        <source>YYYY-MM</source>
        <translation>ГГГГ-ММ</translation>
    </message>
    <message>
        <source>COMMAND</source>
        <translation>КОМАНДА</translation>
    </message>
    <message>
        <source>ARGUMENTS</source>
        <translation>АРГУМЕНТЫ</translation>
    </message>
    <message>
        <source>FOLDER</source>
        <translation>ПАПКА</translation>
    </message>
    <message>
        <source>FILE</source>
        <translation>ФАЙЛ</translation>
    </message>
    <message>
        <source>DAY</source>
        <translation>ДЕНЬ</translation>
    </message>
    <message>
        <source>TEXT</source>
        <translation>ТЕКСТ</translation>
    </message>
    <message>
        <source>NAME</source>
        <translation>ИМЯ</translation>
    </message>
    <message>
        <source>PERIOD</source>
        <translation>ПЕРИОД</translation>
    </message>
    <message>
        <source>URL</source>
        <translation>URL</translation>
    </message>
</context>
<context>
    <name>ReadCommand</name>
    <message>
        <source>%1: &apos;%2&apos; is not a day; write it as YYYY-MM-DD, for example 2026-03-31</source>
        <translation>%1: «%2» — не день; пишите в виде YYYY-MM-DD, например 2026-03-31</translation>
    </message>
    <message>
        <source>--month: &apos;%1&apos; is not a month; write it as YYYY-MM, for example 2026-03</source>
        <translation>--month: «%1» — не месяц; пишите в виде YYYY-MM, например 2026-03</translation>
    </message>
    <message>
        <source>that day (DAY is YYYY-MM-DD)</source>
        <translation>этот день (DAY в виде YYYY-MM-DD)</translation>
    </message>
    <message>
        <source>Monday to Sunday of the week holding DAY (default: today)</source>
        <translation>с понедельника по воскресенье недели, в которую входит DAY (по умолчанию — сегодня)</translation>
    </message>
    <message>
        <source>that month (default: this month)</source>
        <translation>этот месяц (по умолчанию — текущий)</translation>
    </message>
    <message>
        <source>with --to: those days and the days between</source>
        <translation>вместе с --to: эти дни и дни между ними</translation>
    </message>
    <message>
        <source>the last day of --from</source>
        <translation>последний день для --from</translation>
    </message>
    <message>
        <source>every entry, those without a date last</source>
        <translation>все записи, записи без даты — последними</translation>
    </message>
    <message>
        <source>only entries of the theme of that name, letter case ignored (&quot;Без темы&quot;: without a theme; &quot;#17&quot;: theme id 17, which names no stored theme)</source>
        <translation>только записи темы с этим названием, без учёта регистра («Без темы» — записи без темы; «#17» — тема с номером 17, которой нет среди тем журнала)</translation>
    </message>
    <message>
        <source>only entries whose note holds TEXT, letter case ignored, е and ё alike; given again, notes holding every TEXT</source>
        <translation>только записи, в заметке которых есть TEXT, без учёта регистра, е и ё не различаются; если указан несколько раз — заметки, где есть каждый TEXT</translation>
    </message>
    <message>
        <source>the language of headings, dates and counts (default: ru)</source>
        <translation>язык заголовков, дат и подсчётов (по умолчанию ru)</translation>
    </message>
    <message>
        <source>text (default): plain text that is also valid Markdown; markdown: Markdown with every markup character of the notes escaped</source>
        <translation>text (по умолчанию): простой текст, который к тому же правильный Markdown; markdown: Markdown, где экранирован каждый знак разметки в заметках</translation>
    </message>
    <message>
        <source>the format, see above</source>
        <translation>формат, см. выше</translation>
    </message>
    <message>
        <source>write FILE (a file is replaced only once it is complete; a FIFO or a device is written, never replaced; - is standard output)</source>
        <translation>записать в ФАЙЛ (файл заменяется, только когда запись завершена; FIFO или устройство записывается, но не заменяется; - — стандартный вывод)</translation>
    </message>
    <message>
        <source>--lang: &apos;%1&apos; is not one of ru, en</source>
        <translation>--lang: «%1» — не ru и не en</translation>
    </message>
    <message>
        <source>%1 and %2: choose one period</source>
        <translation>%1 и %2: выберите один период</translation>
    </message>
    <message>
        <source>--from and --to go together</source>
        <translation>--from и --to указываются вместе</translation>
    </message>
    <message>
        <source>%1 and --from/--to: choose one period</source>
        <translation>%1 и --from/--to: выберите один период</translation>
    </message>
    <message>
        <source>--from %1 is after --to %2</source>
        <translation>--from %1 позже, чем --to %2</translation>
    </message>
    <message>
        <source>--format is needed: csv, jsonl, html or xlsx</source>
        <translation>нужен --format: csv, jsonl, html или xlsx</translation>
    </message>
    <message>
        <source>--format: &apos;%1&apos; is not one of %2</source>
        <translation>--format: неизвестный формат «%1»; допустимы %2</translation>
    </message>
    <message>
        <source>--output needs a file name</source>
        <translation>--output: нужно имя файла</translation>
    </message>
    <message>
        <source>the journal has no theme «%1»; --theme takes a theme&apos;s name, or «%2» for entries without one</source>
        <translation>в журнале нет темы «%1»; --theme принимает название темы или «%2» для записей без темы</translation>
    </message>
    <message>
        <source>--theme «%1» names several themes; give one exactly: «%2»</source>
        <translation>--theme «%1» подходит под несколько тем; укажите одну точно: «%2»</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is the journal itself; choose another file for -o</source>
        <translation>«%1» — это сам журнал; выберите для -o другой файл</translation>
    </message>
    <message numerus="yes">
        <source>warning: %n unpaired surrogate code unit(s) cannot be written as UTF-8; each was written as U+FFFD</source>
        <translation>
            <numerusform>предупреждение: %n испорченный символ нельзя записать в UTF-8; вместо него записан U+FFFD</numerusform>
            <numerusform>предупреждение: %n испорченных символа нельзя записать в UTF-8; вместо каждого записан U+FFFD</numerusform>
            <numerusform>предупреждение: %n испорченных символов нельзя записать в UTF-8; вместо каждого записан U+FFFD</numerusform>
        </translation>
    </message>
    <message>
        <source>with --team: only that person&apos;s entries</source>
        <translation>с --team: только записи этого человека</translation>
    </message>
    <message>
        <source>--person goes with --team</source>
        <translation>--person работает только вместе с --team</translation>
    </message>
    <message>
        <source>the team&apos;s entries, read from the team server the journal in FOLDER has joined, with each entry&apos;s person; --theme then takes a theme&apos;s exact name</source>
        <translation>записи команды с сервера команды, к которому подключён журнал в ПАПКЕ, с автором каждой записи; --theme тогда принимает точное название темы</translation>
    </message>
    <message>
        <source>%1: there is no year 0000; years run from 0001 to 9999</source>
        <translation>%1: года 0000 не бывает; годы идут от 0001 до 9999</translation>
    </message>
    <message>
        <source>%1: %2 has no month %3; months run from 01 to 12</source>
        <translation>%1: в %2 нет месяца %3; месяцы идут от 01 до 12</translation>
    </message>
    <message numerus="yes">
        <source>%1: there is no day %2: %3 has %n day(s)</source>
        <translation>
            <numerusform>%1: дня %2 нет: в месяце %3 %n день</numerusform>
            <numerusform>%1: дня %2 нет: в месяце %3 %n дня</numerusform>
            <numerusform>%1: дня %2 нет: в месяце %3 %n дней</numerusform>
        </translation>
    </message>
    <message>
        <source>--format xlsx writes a workbook, which a terminal cannot show; write it to a file with -o FILE, or pipe it on</source>
        <translation>--format xlsx выдаёт книгу, которую терминал показать не может; запишите её в файл через -o ФАЙЛ или передайте по конвейеру</translation>
    </message>
</context>
<context>
    <name>Reader</name>
    <message>
        <source>The journal has no table &apos;%1&apos;</source>
        <translation>В журнале нет таблицы «%1»</translation>
    </message>
    <message>
        <source>Table &apos;%1&apos; has no field &apos;%2&apos;</source>
        <translation>В таблице «%1» нет поля «%2»</translation>
    </message>
    <message>
        <source>Cannot read the journal &apos;%1&apos;: %2</source>
        <translation>Не удалось прочитать журнал «%1»: %2</translation>
    </message>
</context>
<context>
    <name>Report</name>
    <message>
        <source>show the entries of a day, week or month with counts per theme</source>
        <translation>показать записи за день, неделю или месяц с подсчётом по темам</translation>
    </message>
    <message>
        <source>Shows the entries of the journal &quot;db.mdb&quot; in FOLDER (default: the folder this program lies in)
by day, oldest first, with a count per theme for each day and totals for the period.
The journal is only read: the window can go on adding entries meanwhile.

PERIOD is one of --day, --week, --month, --from with --to, or --all (default: the current
week). The word after --week or --month is their value when it looks like a date
(2026-12, 12.2026, 2026-12-14) or a month&apos;s name (декабрь, Dec); a folder of such a name is
written ./2026-12.
</source>
        <translation>Показывает записи журнала «db.mdb» из ПАПКИ (по умолчанию — папки, где лежит эта
программа) по дням, начиная с самых старых, с подсчётом по темам за каждый день и итогами
за период. Журнал только читается: окно может тем временем добавлять записи.

PERIOD — один из --day, --week, --month, --from вместе с --to или --all (по умолчанию —
текущая неделя). Слово после --week или --month считается их значением, если похоже на дату
(2026-12, 12.2026, 2026-12-14) или на название месяца (декабрь, Dec); папку с таким именем
пишите так: ./2026-12.
</translation>
    </message>
</context>
<context>
    <name>Restore</name>
    <message>
        <source>put a backup back in the journal&apos;s place</source>
        <translation>вернуть резервную копию на место журнала</translation>
    </message>
    <message>
        <source>Puts the journal BACKUP (a copy made by &apos;velmora-journal backup&apos;) in the place of the
journal &quot;db.mdb&quot; in FOLDER (default: the folder this program lies in).

BACKUP is checked first (a whole journal, with the journal&apos;s tables); the journal
it replaces is kept beside it as db.mdb.replaced-YYYYMMDD-HHMMSS, never deleted.
The restore is refused while another program writes to the journal; a window that
is open on it must be started again afterwards. The restored journal notes that it
was put back, and new entries never take an id the replaced journal had given.
</source>
        <translation>Ставит журнал BACKUP (копию, сделанную «velmora-journal backup») на место журнала
«db.mdb» в папке FOLDER (по умолчанию — папка, где лежит эта программа).

Сначала BACKUP проверяется (целый ли это журнал, есть ли в нём таблицы журнала);
заменяемый журнал сохраняется рядом под именем db.mdb.replaced-ГГГГММДД-ЧЧММСС
и никогда не удаляется. Пока другая программа пишет в журнал, восстановление
не выполняется; открытое на журнале окно после него нужно запустить заново.
Восстановленный журнал отмечает, что он был возвращён, и новые записи никогда
не получают номер, уже выданный заменённым журналом.
</translation>
    </message>
    <message>
        <source>Exit codes: 0 restored, 1 failed or refused (the journal is left as it was), 2 bad usage.
</source>
        <translation>Коды выхода: 0 — восстановлено, 1 — ошибка или отказ (журнал оставлен как был), 2 — неверный вызов.
</translation>
    </message>
    <message>
        <source>BACKUP needs a name</source>
        <translation>Для BACKUP нужно имя файла</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is the journal itself, not a backup of it</source>
        <translation>«%1» — это сам журнал, а не его резервная копия</translation>
    </message>
    <message>
        <source>The journal it replaced is kept as %1</source>
        <translation>Заменённый журнал сохранён как %1</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is no journal: it lacks the column %2 of the table %3</source>
        <translation>«%1» — не журнал: в нём нет столбца %2 таблицы %3</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is damaged: %2</source>
        <translation>Файл «%1» повреждён: %2</translation>
    </message>
    <message>
        <source>Cannot keep the journal &apos;%1&apos; as &apos;%2&apos;: %3</source>
        <translation>Не удалось сохранить журнал «%1» как «%2»: %3</translation>
    </message>
    <message>
        <source>Cannot keep the journal &apos;%1&apos;: no free name beside it</source>
        <translation>Не удалось сохранить журнал «%1»: рядом нет свободного имени</translation>
    </message>
    <message>
        <source>The journal &apos;%1&apos; is being written by another program; nothing was restored. Try again once it has finished</source>
        <translation>В журнал «%1» сейчас пишет другая программа; ничего не восстановлено. Повторите, когда она закончит</translation>
    </message>
    <message>
        <source>Cannot lock the journal &apos;%1&apos;: %2</source>
        <translation>Не удалось заблокировать журнал «%1»: %2</translation>
    </message>
    <message>
        <source>Cannot read the highest ids of the journal &apos;%1&apos; (%2); nothing was restored. Move it away first, then restore into the empty place</source>
        <translation>Не удалось прочитать наибольшие номера записей журнала «%1» (%2); ничего не восстановлено. Сначала уберите его, затем восстановите копию на освободившееся место</translation>
    </message>
    <message>
        <source>Cannot put the backup in the place of &apos;%1&apos;: %2</source>
        <translation>Не удалось поставить резервную копию на место «%1»: %2</translation>
    </message>
    <message>
        <source>&apos;%1&apos; appeared while restoring; it was left unchanged and nothing was restored</source>
        <translation>«%1» появился во время восстановления; он оставлен без изменений, ничего не восстановлено</translation>
    </message>
    <message>
        <source>Cannot read the backup &apos;%1&apos;: %2</source>
        <translation>Не удалось прочитать резервную копию «%1»: %2</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a regular file, so it cannot be a backup</source>
        <translation>«%1» — не обычный файл, поэтому резервной копией он быть не может</translation>
    </message>
    <message>
        <source>Restored the journal &apos;%1&apos; from &apos;%2&apos;</source>
        <translation>Журнал «%1» восстановлен из «%2»</translation>
    </message>
</context>
<context>
    <name>Sqlite</name>
    <message numerus="yes">
        <source>the journal did not answer within %n seconds, so the operation was stopped (the journal may hold a rule that never ends)</source>
        <translation>
            <numerusform>журнал не ответил за %n секунду, и операция остановлена (возможно, в журнале есть правило, которое никогда не завершается)</numerusform>
            <numerusform>журнал не ответил за %n секунды, и операция остановлена (возможно, в журнале есть правило, которое никогда не завершается)</numerusform>
            <numerusform>журнал не ответил за %n секунд, и операция остановлена (возможно, в журнале есть правило, которое никогда не завершается)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Team</name>
    <message>
        <source>gather the journal with the team&apos;s on a PostgreSQL server</source>
        <translation>собрать журналы команды на сервере PostgreSQL</translation>
    </message>
    <message>
        <source>unknown team command &apos;%1&apos;</source>
        <translation>неизвестная команда team «%1»</translation>
    </message>
    <message>
        <source>Each person keeps the journal beside velmora; these commands gather everyone&apos;s
entries in one PostgreSQL database, where they are only ever added.
</source>
        <translation>Каждый ведёт свой журнал рядом с velmora; эти команды собирают записи всех в одной
базе данных PostgreSQL, где записи только добавляются.
</translation>
    </message>
    <message>
        <source>&apos;velmora-journal team COMMAND --help&apos; explains a command.</source>
        <translation>«velmora-journal team КОМАНДА --help» расскажет о команде.</translation>
    </message>
    <message>
        <source>URL is empty</source>
        <translation>URL пуст</translation>
    </message>
    <message>
        <source>URL is not a PostgreSQL connection URI (postgresql://USER@HOST/DATABASE)</source>
        <translation>URL — не URI подключения к PostgreSQL (postgresql://USER@HOST/DATABASE)</translation>
    </message>
    <message>
        <source>URL carries a password, which would be kept in the journal; give the password through ~/.pgpass, PGPASSWORD or a service file instead, and leave it out of URL</source>
        <translation>в URL есть пароль, а он сохранился бы в журнале; укажите пароль в ~/.pgpass, PGPASSWORD или в файле служб, а из URL уберите</translation>
    </message>
    <message>
        <source>the journal &apos;%1&apos; has joined no team: run &apos;velmora-journal team join URL FOLDER&apos; first</source>
        <translation>журнал «%1» не подключён к команде: сначала выполните «velmora-journal team join URL FOLDER»</translation>
    </message>
</context>
<context>
    <name>TeamCreate</name>
    <message>
        <source>make the team journal on the server (once, by the database&apos;s owner)</source>
        <translation>создать журнал команды на сервере (один раз, от имени владельца базы)</translation>
    </message>
    <message>
        <source>Exit codes: 0 made, 1 failed, 2 bad usage.
</source>
        <translation>Коды выхода: 0 — создано, 1 — ошибка, 2 — неверный вызов.
</translation>
    </message>
    <message>
        <source>The team journal is ready on the server; add people with GRANT %1 TO name</source>
        <translation>Журнал команды готов на сервере; добавляйте людей командой GRANT %1 TO name</translation>
    </message>
    <message>
        <source>Makes the team journal in the PostgreSQL database URL names (a connection URI such as
postgresql://owner@server/team): its tables in the schema velmora, and the group role
velmora_team whose members may add entries to their own journals under their own name
and read everyone&apos;s. The tables belong to the role velmora_keeper, which nobody logs in
as: changing or deleting an entry takes the server&apos;s superuser or a role with the right
to create roles. Only the team&apos;s members may connect to the database. Run it as the
database&apos;s owner, with the right to create roles; running it again changes nothing, and
on a team made by an earlier release it upgrades the tables, keeping every entry. Then
add each person:
    CREATE ROLE name LOGIN PASSWORD &apos;...&apos;; GRANT velmora_team TO name;
The password comes from ~/.pgpass, PGPASSWORD or a service file, never from URL.
</source>
        <translation>Создаёт журнал команды в базе данных PostgreSQL, которую называет URL (URI подключения,
например postgresql://owner@server/team): его таблицы в схеме velmora и групповую роль
velmora_team, участники которой добавляют записи в свои журналы под своим именем и читают
записи всех. Таблицы принадлежат роли velmora_keeper, под которой никто не входит: изменить
или удалить запись может только суперпользователь сервера или роль с правом создавать роли.
Подключаться к базе могут только участники команды. Запускайте от имени владельца базы с
правом создавать роли; повторный запуск ничего не меняет, а журнал команды, созданный прежним
выпуском, обновляется на месте, и все записи сохраняются. Затем добавьте каждого человека:
    CREATE ROLE name LOGIN PASSWORD &apos;...&apos;; GRANT velmora_team TO name;
Пароль берётся из ~/.pgpass, PGPASSWORD или файла служб, но никогда не из URL.
</translation>
    </message>
</context>
<context>
    <name>TeamJoin</name>
    <message>
        <source>make the journal push to a team server, and push it once</source>
        <translation>подключить журнал к серверу команды и сразу отправить его</translation>
    </message>
    <message>
        <source>give the journal a new id: for a copy of another journal, whose entries would otherwise meet the original&apos;s on the server</source>
        <translation>дать журналу новый id: для копии другого журнала, чьи записи иначе столкнулись бы на сервере с записями оригинала</translation>
    </message>
    <message>
        <source>Exit codes: 0 joined and pushed, 1 failed (see the message), 2 bad usage.
</source>
        <translation>Коды выхода: 0 — подключён и отправлен, 1 — ошибка (см. сообщение), 2 — неверный вызов.
</translation>
    </message>
    <message>
        <source>the password came from PGPASSWORD, which the timer that pushes the journal never sees, so its pushes would fail: put the password in ~/.pgpass (a line host:port:database:user:password, the file readable by you only) or in a service file</source>
        <translation>пароль взят из PGPASSWORD, а таймер, который отправляет журнал, её никогда не видит, так что его отправки не пройдут: запишите пароль в ~/.pgpass (строкой host:port:database:user:password, файл должен быть доступен только вам) или в файл служб</translation>
    </message>
    <message>
        <source>Records the team server URL (a PostgreSQL connection URI such as
postgresql://name@server/team; the person is the role it logs in as) in the journal
&quot;db.mdb&quot; in FOLDER (default: the folder this program lies in), gives the journal an
id of its own if it has none, then pushes it as &apos;team push&apos; does. Nothing is recorded
until the server has taken the person and the journal. URL must hold no password: it
is kept in the journal. The password comes from ~/.pgpass or a service file (which
the timer&apos;s pushes see), or PGPASSWORD (which they do not).
</source>
        <translation>Записывает URL сервера команды (URI подключения к PostgreSQL, например
postgresql://name@server/team; человек — это роль, под которой идёт вход) в журнал
«db.mdb» в папке FOLDER (по умолчанию — в папке, где лежит эта программа), даёт журналу
собственный id, если его нет, и отправляет журнал, как «team push». Ничего не записывается,
пока сервер не принял человека и журнал. В URL не должно быть пароля: URL хранится в журнале.
Пароль берётся из ~/.pgpass или файла служб (их видят и отправки по таймеру) либо из
PGPASSWORD (её они не видят).
</translation>
    </message>
</context>
<context>
    <name>TeamPush</name>
    <message numerus="yes">
        <source>and %n more</source>
        <translation>
            <numerusform>и ещё %n</numerusform>
            <numerusform>и ещё %n</numerusform>
            <numerusform>и ещё %n</numerusform>
        </translation>
    </message>
    <message>
        <source>%1, %2; %3</source>
        <comment>pushed entries, pushed themes, entries already there</comment>
        <translation>%1, %2; %3</translation>
    </message>
    <message numerus="yes">
        <source>Pushed %n entries</source>
        <translation>
            <numerusform>Отправлена %n запись</numerusform>
            <numerusform>Отправлены %n записи</numerusform>
            <numerusform>Отправлено %n записей</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n themes</source>
        <translation>
            <numerusform>%n тема</numerusform>
            <numerusform>%n темы</numerusform>
            <numerusform>%n тем</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n already there</source>
        <comment>entries</comment>
        <translation>
            <numerusform>%n уже была на сервере</numerusform>
            <numerusform>%n уже были на сервере</numerusform>
            <numerusform>%n уже было на сервере</numerusform>
        </translation>
    </message>
    <message>
        <source>send the entries and themes the team server lacks</source>
        <translation>отправить записи и темы, которых нет на сервере команды</translation>
    </message>
    <message>
        <source>Exit codes: 0 pushed, 1 failed or some entries not sent (see the message), 2 bad usage.
</source>
        <translation>Коды выхода: 0 — отправлено, 1 — ошибка или не все записи отправлены (см. сообщение),
2 — неверный вызов.
</translation>
    </message>
    <message>
        <source>%1 before it stopped; the journal is unchanged, and the next push sends the rest</source>
        <translation>%1 до остановки; журнал не изменился, следующая отправка передаст остальное</translation>
    </message>
    <message numerus="yes">
        <source>%n entries were not pushed: the server cannot keep them as they are (a NUL character, a broken character or a day before the year 1) (local ids %1)</source>
        <translation>
            <numerusform>%n запись не отправлена: сервер не может сохранить её как есть (символ NUL, испорченный символ или день раньше 1 года) (локальные id: %1)</numerusform>
            <numerusform>%n записи не отправлены: сервер не может сохранить их как есть (символ NUL, испорченный символ или день раньше 1 года) (локальные id: %1)</numerusform>
            <numerusform>%n записей не отправлено: сервер не может сохранить их как есть (символ NUL, испорченный символ или день раньше 1 года) (локальные id: %1)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n themes were not pushed: the server cannot keep their names as they are (a NUL character or a broken character)</source>
        <translation>
            <numerusform>%n тема не отправлена: сервер не может сохранить её название как есть (символ NUL или испорченный символ)</numerusform>
            <numerusform>%n темы не отправлены: сервер не может сохранить их названия как есть (символ NUL или испорченный символ)</numerusform>
            <numerusform>%n тем не отправлено: сервер не может сохранить их названия как есть (символ NUL или испорченный символ)</numerusform>
        </translation>
    </message>
    <message>
        <source>The journal &apos;%1&apos; has joined no team: run &apos;velmora-journal team join URL FOLDER&apos; first</source>
        <translation>Журнал «%1» не подключён к команде: сначала выполните «velmora-journal team join URL FOLDER»</translation>
    </message>
    <message numerus="yes">
        <source>%n entries changed since their push went as new versions; the server keeps every version. If they were not changed in this journal, it is a copy of another journal pushing under the same id: give the copy an id of its own with &apos;velmora-journal team join --new-id URL FOLDER&apos;</source>
        <translation>
            <numerusform>%n запись, изменённая после отправки, ушла новой версией; сервер хранит все версии. Если их не меняли в этом журнале, это копия другого журнала, отправляющая записи под тем же идентификатором: дайте копии собственный идентификатор командой «velmora-journal team join --new-id URL FOLDER»</numerusform>
            <numerusform>%n записи, изменённые после отправки, ушли новыми версиями; сервер хранит все версии. Если их не меняли в этом журнале, это копия другого журнала, отправляющая записи под тем же идентификатором: дайте копии собственный идентификатор командой «velmora-journal team join --new-id URL FOLDER»</numerusform>
            <numerusform>%n записей, изменённых после отправки, ушли новыми версиями; сервер хранит все версии. Если их не меняли в этом журнале, это копия другого журнала, отправляющая записи под тем же идентификатором: дайте копии собственный идентификатор командой «velmora-journal team join --new-id URL FOLDER»</numerusform>
        </translation>
    </message>
    <message>
        <source>Another push of this journal kept adding the same entries meanwhile; push again</source>
        <translation>Другая отправка этого журнала тем временем добавляла те же записи; отправьте журнал ещё раз</translation>
    </message>
    <message>
        <source>Sends every entry and theme of the journal &quot;db.mdb&quot; in FOLDER (default: the folder
this program lies in) that the team server lacks; the journal must have joined a team
(&apos;team join&apos;); velmora may go on adding meanwhile. The journal keeps only what the
push did, for &apos;team status&apos;. A push stopped at any point and run again sends each entry
once. An entry changed after its push goes as a new version, and the server keeps every
version. Entries made after a restore from an older backup are kept apart from the older
ones they share ids with. &apos;team join --new-id&apos; is for a journal copied to a second
machine. An entry the server cannot keep is reported once, then skipped.
</source>
        <translation>Отправляет все записи и темы журнала «db.mdb» в папке FOLDER (по умолчанию — в папке, где
лежит эта программа), которых нет на сервере команды; журнал должен быть уже подключён к команде
(«team join»); velmora может тем временем добавлять записи. В журнале сохраняется только итог
отправки, для «team status». Отправка, прерванная в любой момент и запущенная снова, передаёт
каждую запись один раз. Запись, изменённая после отправки, уходит новой версией, и сервер хранит
все версии. Записи, сделанные после восстановления из более старой копии, хранятся отдельно от
старых записей с теми же номерами. «team join --new-id» нужен для журнала, скопированного на
второй компьютер. О записи, которую сервер не может сохранить, сообщается один раз, потом она
пропускается.
</translation>
    </message>
    <message>
        <source>run as the timer does: not at all after a refusal only a person can mend (a password, membership, a journal id of another&apos;s) until a push by hand succeeds, and tell the desktop when pushes fail and when they work again</source>
        <translation>работать как таймер: после отказа, который может исправить только человек (пароль, участие в команде, чужой id журнала), не отправлять, пока не пройдёт отправка вручную, и сообщать на рабочий стол, когда отправки перестают и снова начинают проходить</translation>
    </message>
    <message>
        <source>the push&apos;s outcome could not be kept in the journal: %1</source>
        <translation>итог отправки не удалось сохранить в журнале: %1</translation>
    </message>
    <message>
        <source>the timer does not push until &apos;velmora-journal team push&apos; run by hand succeeds, since: %1</source>
        <translation>таймер не отправляет журнал, пока не пройдёт «velmora-journal team push», запущенная вручную, потому что: %1</translation>
    </message>
    <message>
        <source>The journal is not reaching the team server</source>
        <translation>Журнал не доходит до сервера команды</translation>
    </message>
    <message>
        <source>Pushes stop until &apos;velmora-journal team push&apos; run by hand succeeds.</source>
        <translation>Отправки остановлены, пока не пройдёт «velmora-journal team push», запущенная вручную.</translation>
    </message>
    <message>
        <source>The journal reaches the team server again</source>
        <translation>Журнал снова доходит до сервера команды</translation>
    </message>
    <message>
        <source>compare the whole journal with the server, which finds notes changed after their push (done by itself once a day)</source>
        <translation>сравнить весь журнал с сервером, чтобы найти заметки, изменённые после отправки (это делается само раз в день)</translation>
    </message>
</context>
<context>
    <name>TeamRead</name>
    <message>
        <source>the team journal has no theme «%1»; with --team, --theme takes a theme&apos;s exact name, or «%2» for entries without one</source>
        <translation>в журнале команды нет темы «%1»; с --team параметр --theme принимает точное название темы или «%2» для записей без темы</translation>
    </message>
    <message>
        <source>the team journal has no person «%1»; --person takes the exact name of a member&apos;s login role</source>
        <translation>в журнале команды нет участника «%1»; --person принимает точное имя роли, под которой входит участник</translation>
    </message>
</context>
<context>
    <name>TeamServer</name>
    <message>
        <source>Cannot reach the team server: out of memory</source>
        <translation>Не удалось связаться с сервером команды: не хватает памяти</translation>
    </message>
    <message>
        <source>Cannot connect to the team server: %1</source>
        <translation>Не удалось подключиться к серверу команды: %1</translation>
    </message>
    <message>
        <source>Lost the connection to the team server: %1</source>
        <translation>Потеряно соединение с сервером команды: %1</translation>
    </message>
    <message>
        <source>The team server refused: %1</source>
        <translation>Сервер команды отказал: %1</translation>
    </message>
    <message>
        <source>The team database must use the UTF8 encoding, and this one uses %1; make it with CREATE DATABASE ... ENCODING &apos;UTF8&apos; TEMPLATE template0</source>
        <translation>База данных команды должна быть в кодировке UTF8, а у этой — %1; создайте её командой CREATE DATABASE ... ENCODING &apos;UTF8&apos; TEMPLATE template0</translation>
    </message>
    <message>
        <source>an unknown one</source>
        <translation>неизвестная</translation>
    </message>
    <message>
        <source>The team server holds no team journal, or this role may not see it: the database&apos;s owner makes it with &apos;velmora-journal team create URL&apos;, and grants velmora_team to each person</source>
        <translation>На сервере команды нет журнала команды, или этой роли он не виден: владелец базы создаёт его командой «velmora-journal team create URL» и выдаёт каждому человеку роль velmora_team</translation>
    </message>
    <message>
        <source>You are not a member of the team on this server: the role %1 may not use the team journal. Ask the team database&apos;s owner to run: GRANT velmora_team TO %1;</source>
        <translation>Вы не участник команды на этом сервере: роли %1 не разрешено работать с журналом команды. Попросите владельца базы данных команды выполнить: GRANT velmora_team TO %1;</translation>
    </message>
    <message>
        <source>The team server holds this journal&apos;s id (%1) for a journal of %2, not of yours: this journal is a copy of that one. Give it an id of its own with &apos;velmora-journal team join --new-id URL FOLDER&apos;</source>
        <translation>Сервер команды хранит идентификатор этого журнала (%1) за журналом участника %2, а не вашим: этот журнал — копия того. Дайте ему собственный идентификатор командой «velmora-journal team join --new-id URL FOLDER»</translation>
    </message>
</context>
<context>
    <name>TeamStatus</name>
    <message>
        <source>show the last push and what is not yet pushed</source>
        <translation>показать последнюю отправку и что ещё не отправлено</translation>
    </message>
    <message>
        <source>Shows, for the journal &quot;db.mdb&quot; in FOLDER (default: the folder this program lies in),
its team server, when it was last pushed and how that went, whether the timer pushes,
and how many entries are not yet on the server. Asks no server.
</source>
        <translation>Показывает для журнала «db.mdb» в папке FOLDER (по умолчанию — в папке, где лежит эта
программа) его сервер команды, когда и с каким итогом он отправлялся в последний раз, работает
ли таймер и сколько записей ещё нет на сервере. К серверу не обращается.
</translation>
    </message>
    <message>
        <source>Exit codes: 0 the last push succeeded, 1 it failed, none was made or the journal has joined no team, 2 bad usage.
</source>
        <translation>Коды выхода: 0 — последняя отправка прошла, 1 — она не прошла, отправок не было или журнал
не подключён к команде, 2 — неверный вызов.
</translation>
    </message>
    <message>
        <source>Team server: %1</source>
        <translation>Сервер команды: %1</translation>
    </message>
    <message>
        <source>Journal id: %1</source>
        <translation>Id журнала: %1</translation>
    </message>
    <message>
        <source>Last push: none yet</source>
        <translation>Последняя отправка: ещё не было</translation>
    </message>
    <message>
        <source>Last push: %1, succeeded</source>
        <translation>Последняя отправка: %1, прошла</translation>
    </message>
    <message>
        <source>Last push: %1, failed: %2</source>
        <translation>Последняя отправка: %1, не прошла: %2</translation>
    </message>
    <message>
        <source>Timer: stopped until &apos;velmora-journal team push&apos; run by hand succeeds</source>
        <translation>Таймер: остановлен, пока не пройдёт «velmora-journal team push», запущенная вручную</translation>
    </message>
    <message>
        <source>Entries not yet on the server: %1</source>
        <translation>Записей ещё нет на сервере: %1</translation>
    </message>
</context>
<context>
    <name>ThemeCheck</name>
    <message>
        <source>&apos;%1&apos;, Themes, row %2: %3; nothing was imported</source>
        <translation>«%1», Themes, строка %2: %3; ничего не импортировано</translation>
    </message>
    <message>
        <source>the theme has no id, so no entry can point at it</source>
        <translation>у темы нет id, поэтому ни одна запись не может на неё указывать</translation>
    </message>
    <message>
        <source>theme %1 has the id of row %2 too, so entries cannot tell the two apart</source>
        <translation>у темы %1 тот же id, что и в строке %2, поэтому записи не могут их различить</translation>
    </message>
    <message numerus="yes">
        <source>the name has %n characters, more than the journal allows (%1): shorten it in the old file, or run again with --truncate-names to keep its first %1 characters</source>
        <translation>
            <numerusform>в названии %n знак, больше, чем допускает журнал (%1): сократите его в старом файле или запустите снова с --truncate-names, чтобы оставить первые %1 знаков</numerusform>
            <numerusform>в названии %n знака, больше, чем допускает журнал (%1): сократите его в старом файле или запустите снова с --truncate-names, чтобы оставить первые %1 знаков</numerusform>
            <numerusform>в названии %n знаков, больше, чем допускает журнал (%1): сократите его в старом файле или запустите снова с --truncate-names, чтобы оставить первые %1 знаков</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Tool</name>
    <message>
        <source>COMMAND [ARGUMENTS]</source>
        <translation>КОМАНДА [АРГУМЕНТЫ]</translation>
    </message>
    <message>
        <source>Commands:</source>
        <translation>Команды:</translation>
    </message>
    <message>
        <source>&apos;velmora-journal COMMAND --help&apos; explains a command.</source>
        <translation>«velmora-journal КОМАНДА --help» расскажет о команде.</translation>
    </message>
    <message>
        <source>unknown command &apos;%1&apos;</source>
        <translation>неизвестная команда «%1»</translation>
    </message>
    <message>
        <source>Cannot tell the current folder</source>
        <translation>Не удалось определить текущую папку</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a folder</source>
        <translation>«%1» — не папка</translation>
    </message>
    <message>
        <source>removed &apos;%1&apos;, left behind by an import or init that was stopped</source>
        <translation>удалён «%1», оставшийся от прерванного импорта или init</translation>
    </message>
    <message>
        <source>There is no folder &apos;%1&apos;; check its name</source>
        <translation>Папки «%1» нет; проверьте её название</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is a file, not a folder; give the folder that holds the journal db.mdb</source>
        <translation>«%1» — это файл, а не папка; укажите папку, в которой лежит журнал db.mdb</translation>
    </message>
    <message>
        <source>removed &apos;%1&apos;, left behind by a run that was stopped</source>
        <translation>удалён «%1», оставшийся от прерванного запуска</translation>
    </message>
    <message>
        <source>&apos;velmora-journal --version&apos; shows the release.</source>
        <translation>«velmora-journal --version» показывает версию.</translation>
    </message>
</context>
<context>
    <name>Unexpected</name>
    <message>
        <source>Out of memory</source>
        <translation>Не хватает памяти</translation>
    </message>
    <message>
        <source>Unexpected failure: %1</source>
        <translation>Непредвиденная ошибка: %1</translation>
    </message>
</context>
<context>
    <name>Workbook</name>
    <message>
        <source>Cannot make a temporary folder for the workbook: %1</source>
        <translation>Не удалось создать временную папку для книги: %1</translation>
    </message>
    <message>
        <source>Cannot start the workbook in &apos;%1&apos;</source>
        <translation>Не удалось начать книгу в «%1»</translation>
    </message>
    <message>
        <source>Cannot write the workbook: %1</source>
        <translation>Не удалось записать книгу: %1</translation>
    </message>
    <message>
        <source>Cannot add the sheet &apos;%1&apos; to the workbook</source>
        <translation>Не удалось добавить в книгу лист «%1»</translation>
    </message>
    <message>
        <source>Cannot read the workbook back: %1</source>
        <translation>Не удалось прочитать записанную книгу: %1</translation>
    </message>
</context>
</TS>
