<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru">
<context>
    <name>Chart</name>
    <message numerus="yes">
        <source>other themes (%n)</source>
        <translation>
            <numerusform>другие (%n тема)</numerusform>
            <numerusform>другие (%n темы)</numerusform>
            <numerusform>другие (%n тем)</numerusform>
        </translation>
    </message>
    <message>
        <source>all themes</source>
        <translation>все темы</translation>
    </message>
    <message>
        <source>Entries per day</source>
        <translation>Записи по дням</translation>
    </message>
    <message>
        <source>Entries per week</source>
        <translation>Записи по неделям</translation>
    </message>
    <message>
        <source>Entries per month</source>
        <translation>Записи по месяцам</translation>
    </message>
    <message>
        <source>Entries per theme per day</source>
        <translation>Записи по темам, по дням</translation>
    </message>
    <message>
        <source>Entries per theme per week</source>
        <translation>Записи по темам, по неделям</translation>
    </message>
    <message>
        <source>Entries per theme per month</source>
        <translation>Записи по темам, по месяцам</translation>
    </message>
    <message>
        <source>Entries per theme over the period</source>
        <translation>Записи по темам за период</translation>
    </message>
    <message>
        <source>week of %1</source>
        <translation>неделя с %1</translation>
    </message>
    <message>
        <source>yyyy-MM</source>
        <translation>MM.yyyy</translation>
    </message>
    <message>
        <source>yyyy-MM-dd</source>
        <translation>dd.MM.yyyy</translation>
    </message>
    <message>
        <source>MM-dd</source>
        <translation>dd.MM</translation>
    </message>
</context>
<context>
    <name>Column</name>
    <message>
        <source>Theme</source>
        <translation>Тема</translation>
    </message>
    <message>
        <source>Entries</source>
        <translation>Записей</translation>
    </message>
    <message>
        <source>Person</source>
        <translation>Автор</translation>
    </message>
    <message>
        <source>No.</source>
        <translation>№</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Дата</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Заметка</translation>
    </message>
    <message>
        <source>Month</source>
        <translation>Месяц</translation>
    </message>
</context>
<context>
    <name>Report</name>
    <message>
        <source>%1 to %2</source>
        <translation>%1 — %2</translation>
    </message>
    <message numerus="yes">
        <source>%n entries</source>
        <translation>
            <numerusform>%n запись</numerusform>
            <numerusform>%n записи</numerusform>
            <numerusform>%n записей</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n days</source>
        <translation>
            <numerusform>%n день</numerusform>
            <numerusform>%n дня</numerusform>
            <numerusform>%n дней</numerusform>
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
    <message>
        <source>week %1</source>
        <translation>неделя %1</translation>
    </message>
    <message>
        <source>all entries</source>
        <translation>все записи</translation>
    </message>
    <message>
        <source>No theme</source>
        <translation>Без темы</translation>
    </message>
    <message>
        <source>“%1”</source>
        <translation>«%1»</translation>
    </message>
    <message>
        <source>Journal: %1</source>
        <translation>Журнал: %1</translation>
    </message>
    <message>
        <source>theme %1</source>
        <translation>тема %1</translation>
    </message>
    <message>
        <source>notes holding %1</source>
        <translation>в заметке %1</translation>
    </message>
    <message>
        <source>Only %1.</source>
        <translation>Только: %1.</translation>
    </message>
    <message>
        <source> and </source>
        <translation>, </translation>
    </message>
    <message>
        <source>No date</source>
        <translation>Без даты</translation>
    </message>
    <message>
        <source>%1 without a date.</source>
        <translation>%1 без даты.</translation>
    </message>
    <message>
        <source>%1 on %2.</source>
        <translation>%1 за %2.</translation>
    </message>
    <message>
        <source>No entries.</source>
        <translation>Записей нет.</translation>
    </message>
    <message>
        <source>Totals</source>
        <translation>Итого</translation>
    </message>
    <message>
        <source>changed %1</source>
        <translation>изменено %1</translation>
    </message>
</context>
<context>
    <name>Sheet</name>
    <message>
        <source>Entries</source>
        <translation>Записи</translation>
    </message>
    <message>
        <source>By month</source>
        <translation>По месяцам</translation>
    </message>
    <message>
        <source>&amp;L&amp;A&amp;RPage &amp;P of &amp;N</source>
        <translation>&amp;L&amp;A&amp;RСтраница &amp;P из &amp;N</translation>
    </message>
</context>
</TS>
