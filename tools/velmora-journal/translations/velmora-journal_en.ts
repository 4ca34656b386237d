<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>ImportReport</name>
    <message numerus="yes">
        <source>theme names shortened to %n characters: %1</source>
        <translation>
            <numerusform>theme names shortened to %n characters: %1</numerusform>
            <numerusform>theme names shortened to %n characters: %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ReadCommand</name>
    <message numerus="yes">
        <source>warning: %n unpaired surrogate code unit(s) cannot be written as UTF-8; each was written as U+FFFD</source>
        <translation>
            <numerusform>warning: %n unpaired surrogate code unit(s) cannot be written as UTF-8; each was written as U+FFFD</numerusform>
            <numerusform>warning: %n unpaired surrogate code unit(s) cannot be written as UTF-8; each was written as U+FFFD</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1: there is no day %2: %3 has %n day(s)</source>
        <translation>
            <numerusform>%1: there is no day %2: %3 has %n day</numerusform>
            <numerusform>%1: there is no day %2: %3 has %n days</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Sqlite</name>
    <message numerus="yes">
        <source>the journal did not answer within %n seconds, so the operation was stopped (the journal may hold a rule that never ends)</source>
        <translation>
            <numerusform>the journal did not answer within %n seconds, so the operation was stopped (the journal may hold a rule that never ends)</numerusform>
            <numerusform>the journal did not answer within %n seconds, so the operation was stopped (the journal may hold a rule that never ends)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TeamPush</name>
    <message numerus="yes">
        <source>and %n more</source>
        <translation>
            <numerusform>and %n more</numerusform>
            <numerusform>and %n more</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Pushed %n entries</source>
        <translation>
            <numerusform>Pushed %n entry</numerusform>
            <numerusform>Pushed %n entries</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n themes</source>
        <translation>
            <numerusform>%n theme</numerusform>
            <numerusform>%n themes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n already there</source>
        <comment>entries</comment>
        <translation>
            <numerusform>%n already there</numerusform>
            <numerusform>%n already there</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n entries were not pushed: the server cannot keep them as they are (a NUL character, a broken character or a day before the year 1) (local ids %1)</source>
        <translation>
            <numerusform>%n entry was not pushed: the server cannot keep it as it is (a NUL character, a broken character or a day before the year 1) (local id %1)</numerusform>
            <numerusform>%n entries were not pushed: the server cannot keep them as they are (a NUL character, a broken character or a day before the year 1) (local ids %1)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n themes were not pushed: the server cannot keep their names as they are (a NUL character or a broken character)</source>
        <translation>
            <numerusform>%n theme was not pushed: the server cannot keep its name as it is (a NUL character or a broken character)</numerusform>
            <numerusform>%n themes were not pushed: the server cannot keep their names as they are (a NUL character or a broken character)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n entries changed since their push went as new versions; the server keeps every version. If they were not changed in this journal, it is a copy of another journal pushing under the same id: give the copy an id of its own with &apos;velmora-journal team join --new-id URL FOLDER&apos;</source>
        <translation>
            <numerusform>%n entry changed since its push went as a new version; the server keeps every version. If it was not changed in this journal, it is a copy of another journal pushing under the same id: give the copy an id of its own with &apos;velmora-journal team join --new-id URL FOLDER&apos;</numerusform>
            <numerusform>%n entries changed since their push went as new versions; the server keeps every version. If they were not changed in this journal, it is a copy of another journal pushing under the same id: give the copy an id of its own with &apos;velmora-journal team join --new-id URL FOLDER&apos;</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ThemeCheck</name>
    <message numerus="yes">
        <source>the name has %n characters, more than the journal allows (%1): shorten it in the old file, or run again with --truncate-names to keep its first %1 characters</source>
        <translation>
            <numerusform>the name has %n character, more than the journal allows (%1): shorten it in the old file, or run again with --truncate-names to keep its first %1 characters</numerusform>
            <numerusform>the name has %n characters, more than the journal allows (%1): shorten it in the old file, or run again with --truncate-names to keep its first %1 characters</numerusform>
        </translation>
    </message>
</context>
</TS>
