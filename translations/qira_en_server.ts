<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="ru_RU">
<context>
    <name>QiraServer</name>
    <message>
        <source>Ошибка базы данных на шаге %1</source>
        <translation>Database error at step %1</translation>
    </message>
    <message>
        <source>Недопустимый ключ содержимого &quot;%1&quot;</source>
        <translation>Invalid content key &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Не удается записать на диск временный файл &quot;%1&quot;</source>
        <translation>Cannot write the temporary file &quot;%1&quot; to disk</translation>
    </message>
    <message>
        <source>Не удается создать папку &quot;%1&quot;</source>
        <translation>Cannot create the folder &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Не удается переместить &quot;%1&quot; в &quot;%2&quot;</source>
        <translation>Cannot move &quot;%1&quot; to &quot;%2&quot;</translation>
    </message>
    <message>
        <source>Не удается записать временный файл &quot;%1&quot;</source>
        <translation>Cannot write the temporary file &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Недопустимый диапазон байт %1–%2</source>
        <translation>Invalid byte range %1–%2</translation>
    </message>
    <message>
        <source>Запрошено больше %1 байт за один вызов</source>
        <translation>More than %1 bytes requested in one call</translation>
    </message>
    <message>
        <source>Содержимое файла не найдено в хранилище (%1)</source>
        <translation>File content not found in the store (%1)</translation>
    </message>
    <message>
        <source>Ошибка чтения содержимого (%1)</source>
        <translation>Error reading the content (%1)</translation>
    </message>
    <message>
        <source>Поток изменений содержит таблицу &quot;%1&quot;, а ожидается %2</source>
        <translation>The change stream contains the table &quot;%1&quot;, but %2 is expected</translation>
    </message>
    <message>
        <source>Поток изменений содержит таблицу &quot;%1&quot;, а ожидается %2 или %3</source>
        <translation>The change stream contains the table &quot;%1&quot;, but %2 or %3 is expected</translation>
    </message>
    <message>
        <source>%1: %2 (позиция %3, конец текста)</source>
        <translation>%1: %2 (position %3, end of text)</translation>
    </message>
    <message>
        <source>%1: %2 (позиция %3, текст &quot;%4&quot;)</source>
        <translation>%1: %2 (position %3, text &quot;%4&quot;)</translation>
    </message>
    <message>
        <source>ожидается столбец вида f.имя</source>
        <translation>a column of the form f.name is expected</translation>
    </message>
    <message>
        <source>после &quot;f.&quot; нет имени столбца</source>
        <translation>no column name after &quot;f.&quot;</translation>
    </message>
    <message>
        <source>столбец f.%1 не допускается</source>
        <translation>column f.%1 is not allowed</translation>
    </message>
    <message>
        <source>ожидается значение в одинарных кавычках</source>
        <translation>a value in single quotes is expected</translation>
    </message>
    <message>
        <source>незакрытая кавычка</source>
        <translation>unclosed quote</translation>
    </message>
    <message>
        <source>ожидается число</source>
        <translation>a number is expected</translation>
    </message>
    <message>
        <source>условие должно начинаться с &quot;(&quot;</source>
        <translation>a condition must start with &quot;(&quot;</translation>
    </message>
    <message>
        <source>по столбцу %1 нельзя фильтровать</source>
        <translation>column %1 cannot be filtered on</translation>
    </message>
    <message>
        <source>после &quot;&gt;&quot; ожидается &quot;=&quot;</source>
        <translation>&quot;=&quot; is expected after &quot;&gt;&quot;</translation>
    </message>
    <message>
        <source>после &quot;&lt;&quot; ожидается &quot;=&quot;</source>
        <translation>&quot;=&quot; is expected after &quot;&lt;&quot;</translation>
    </message>
    <message>
        <source>ожидается операция =, &gt;=, &lt;= или Like</source>
        <translation>an operator =, &gt;=, &lt;= or Like is expected</translation>
    </message>
    <message>
        <source>значение Like должно иметь вид &apos;%текст%&apos;</source>
        <translation>a Like value must look like &apos;%text%&apos;</translation>
    </message>
    <message>
        <source>для числового столбца %1 допустимы только &gt;= и &lt;=</source>
        <translation>only &gt;= and &lt;= are allowed for the numeric column %1</translation>
    </message>
    <message>
        <source>для столбца даты %1 допустимы только &gt;= и &lt;=</source>
        <translation>only &gt;= and &lt;= are allowed for the date column %1</translation>
    </message>
    <message>
        <source>ожидается дата вида &apos;год.месяц.день&apos;</source>
        <translation>a date of the form &apos;year.month.day&apos; is expected</translation>
    </message>
    <message>
        <source>ожидается &quot;)&quot;</source>
        <translation>&quot;)&quot; is expected</translation>
    </message>
    <message>
        <source>Недопустимое условие фильтра</source>
        <translation>Invalid filter condition</translation>
    </message>
    <message>
        <source>%1: текст длиннее %2 знаков</source>
        <translation>%1: the text is longer than %2 characters</translation>
    </message>
    <message>
        <source>между условиями ожидается &quot;and&quot;</source>
        <translation>&quot;and&quot; is expected between conditions</translation>
    </message>
    <message>
        <source>Недопустимый порядок сортировки</source>
        <translation>Invalid sort order</translation>
    </message>
    <message>
        <source>по столбцу f.%1 нельзя сортировать</source>
        <translation>column f.%1 cannot be sorted on</translation>
    </message>
    <message>
        <source>столбец f.%1 указан дважды</source>
        <translation>column f.%1 is given twice</translation>
    </message>
    <message>
        <source>между столбцами ожидается &quot;,&quot;</source>
        <translation>&quot;,&quot; is expected between columns</translation>
    </message>
    <message>
        <source>Не удается записать миниатюру в формате PNG</source>
        <translation>Cannot write the preview as PNG</translation>
    </message>
    <message>
        <source>Не удается прочитать содержимое файла для миниатюры: %1</source>
        <translation>Cannot read the file content for the preview: %1</translation>
    </message>
    <message>
        <source>Не передан параметр %1</source>
        <translation>Parameter %1 was not passed</translation>
    </message>
    <message>
        <source>Параметр %1 должен быть объектом JSON: %2</source>
        <translation>Parameter %1 must be a JSON object: %2</translation>
    </message>
    <message>
        <source>передано другое значение</source>
        <translation>another value was passed</translation>
    </message>
    <message>
        <source>Параметр %1 должен быть неотрицательным целым числом, а не &quot;%2&quot;</source>
        <translation>Parameter %1 must be a non-negative integer, not &quot;%2&quot;</translation>
    </message>
    <message>
        <source>Список файлов еще не запрашивался: обновлять нечего</source>
        <translation>The file list has not been requested yet: there is nothing to refresh</translation>
    </message>
    <message>
        <source>У файла &quot;%1&quot; еще нет сохраненной версии: миниатюру не из чего сделать</source>
        <translation>File &quot;%1&quot; has no saved version yet: there is nothing to make a preview from</translation>
    </message>
    <message>
        <source>Содержимое файла &quot;%1&quot; не найдено в хранилище</source>
        <translation>The content of file &quot;%1&quot; was not found in the store</translation>
    </message>
    <message>
        <source>Файл &quot;%1&quot; изменился, пока делалась миниатюра; повторите</source>
        <translation>File &quot;%1&quot; changed while the preview was being made; try again</translation>
    </message>
    <message>
        <source>Не удается открыть базу данных: %1</source>
        <translation>Cannot open the database: %1</translation>
    </message>
    <message>
        <source>Ошибка базы данных: %1</source>
        <translation>Database error: %1</translation>
    </message>
    <message>
        <source>Ветвь &quot;%1&quot; не найдена</source>
        <translation>Branch &quot;%1&quot; not found</translation>
    </message>
    <message>
        <source>%1: операция разрешена только администратору</source>
        <translation>%1: only an administrator may do this</translation>
    </message>
    <message>
        <source>%1: нет права изменения дерева</source>
        <translation>%1: no right to change the tree</translation>
    </message>
    <message>
        <source>%1: не указан идентификатор</source>
        <translation>%1: no identifier given</translation>
    </message>
    <message>
        <source>%1: идентификатор длиннее 100 знаков</source>
        <translation>%1: the identifier is longer than 100 characters</translation>
    </message>
    <message>
        <source>%1: в названии есть недопустимый знак %2</source>
        <translation>%1: the name contains the invalid character %2</translation>
    </message>
    <message>
        <source>%1: пустое название</source>
        <translation>%1: empty name</translation>
    </message>
    <message>
        <source>%1: название длиннее 1365 знаков</source>
        <translation>%1: the name is longer than 1365 characters</translation>
    </message>
    <message>
        <source>Нет права чтения ветви &quot;%1&quot;</source>
        <translation>No right to read branch &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Создание ветви</source>
        <translation>Creating a branch</translation>
    </message>
    <message>
        <source>%1: ветвь &quot;%2&quot; уже существует</source>
        <translation>%1: branch &quot;%2&quot; already exists</translation>
    </message>
    <message>
        <source>Переименование ветви</source>
        <translation>Renaming a branch</translation>
    </message>
    <message>
        <source>Удаление ветви</source>
        <translation>Deleting a branch</translation>
    </message>
    <message>
        <source>Восстановление ветви</source>
        <translation>Restoring a branch</translation>
    </message>
    <message>
        <source>Признак удаления ветви должен быть 0 или 1, а не %1</source>
        <translation>The deletion mark of a branch must be 0 or 1, not %1</translation>
    </message>
    <message>
        <source>Физическое удаление ветви</source>
        <translation>Purging a branch</translation>
    </message>
    <message>
        <source>Перемещение ветви</source>
        <translation>Moving a branch</translation>
    </message>
    <message>
        <source>%1: ветвь нельзя переместить в саму себя или в свою подветвь</source>
        <translation>%1: a branch cannot be moved into itself or into one of its sub-branches</translation>
    </message>
    <message>
        <source>Поиск ветвей: больше %1 идентификаторов</source>
        <translation>Branch search: more than %1 identifiers</translation>
    </message>
    <message>
        <source>Неверное имя пользователя или пароль</source>
        <translation>Wrong user name or password</translation>
    </message>
    <message>
        <source>Пользователь %1 отключен. Обратитесь к администратору.</source>
        <translation>User %1 is disabled. Please contact the administrator.</translation>
    </message>
    <message>
        <source>Значение столбца %1 должно быть 0 или 1</source>
        <translation>The value of column %1 must be 0 or 1</translation>
    </message>
    <message>
        <source>Значение столбца %1 длиннее %2 знаков</source>
        <translation>The value of column %1 is longer than %2 characters</translation>
    </message>
    <message>
        <source>Не указан ключ %1 изменяемой записи</source>
        <translation>The key %1 of the changed record is not given</translation>
    </message>
    <message>
        <source>Ключ %1 длиннее 100 знаков</source>
        <translation>The key %1 is longer than 100 characters</translation>
    </message>
    <message>
        <source>Запись %1 = &quot;%2&quot; не найдена</source>
        <translation>Record %1 = &quot;%2&quot; not found</translation>
    </message>
    <message>
        <source>Список пользователей</source>
        <translation>User list</translation>
    </message>
    <message>
        <source>Изменение пользователей</source>
        <translation>Changing users</translation>
    </message>
    <message>
        <source>Пароль должен быть задан MD5-дайджестом (32 строчные шестнадцатеричные цифры)</source>
        <translation>The password must be given as an MD5 digest (32 lowercase hexadecimal digits)</translation>
    </message>
    <message>
        <source>Нельзя удалить собственную учетную запись</source>
        <translation>You cannot delete your own account</translation>
    </message>
    <message>
        <source>Не указан логин пользователя</source>
        <translation>No user name given</translation>
    </message>
    <message>
        <source>Логин &quot;%1&quot; не должен начинаться или кончаться пробелами</source>
        <translation>User name &quot;%1&quot; must not begin or end with spaces</translation>
    </message>
    <message>
        <source>Логин &quot;%1&quot; уже занят</source>
        <translation>User name &quot;%1&quot; is already taken</translation>
    </message>
    <message>
        <source>Нельзя отключить собственную учетную запись или лишить себя прав администратора</source>
        <translation>You cannot disable your own account or take away your own administrator rights</translation>
    </message>
    <message>
        <source>Список ролей</source>
        <translation>Role list</translation>
    </message>
    <message>
        <source>Изменение ролей</source>
        <translation>Changing roles</translation>
    </message>
    <message>
        <source>Роль администратора &quot;%1&quot; удалить нельзя</source>
        <translation>The administrator role &quot;%1&quot; cannot be deleted</translation>
    </message>
    <message>
        <source>Роль администратора &quot;%1&quot; отключить нельзя</source>
        <translation>The administrator role &quot;%1&quot; cannot be disabled</translation>
    </message>
    <message>
        <source>Права на ветвь</source>
        <translation>Rights to a branch</translation>
    </message>
    <message>
        <source>Изменение прав на ветви</source>
        <translation>Changing rights to branches</translation>
    </message>
    <message>
        <source>Не указана ветвь права (TreeID)</source>
        <translation>The branch of the right is not given (TreeID)</translation>
    </message>
    <message>
        <source>Права должны быть выданы пользователю или роли</source>
        <translation>Rights must be granted to a user or a role</translation>
    </message>
    <message>
        <source>Изменение списка исключений</source>
        <translation>Changing the exclusions</translation>
    </message>
    <message>
        <source>Файл &quot;%1&quot; не найден</source>
        <translation>File &quot;%1&quot; not found</translation>
    </message>
    <message>
        <source>Нет права чтения файлов ветви &quot;%1&quot;</source>
        <translation>No right to read the files of branch &quot;%1&quot;</translation>
    </message>
    <message>
        <source>В ветви &quot;%1&quot; Вам доступны только Ваши собственные файлы</source>
        <translation>In branch &quot;%1&quot; you have access to your own files only</translation>
    </message>
    <message>
        <source>Нет права изменения файлов ветви &quot;%1&quot;</source>
        <translation>No right to change the files of branch &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Число строк на странице должно быть от 1 до %1, а не %2</source>
        <translation>The number of rows per page must be from 1 to %1, not %2</translation>
    </message>
    <message>
        <source>Номер страницы не может быть отрицательным (%1)</source>
        <translation>The page number cannot be negative (%1)</translation>
    </message>
    <message>
        <source>Номер страницы слишком велик (%1)</source>
        <translation>The page number is too large (%1)</translation>
    </message>
    <message>
        <source>Значение столбца %1 содержит недопустимый в имени файла знак %2</source>
        <translation>The value of column %1 contains the character %2, which is not allowed in a file name</translation>
    </message>
    <message>
        <source>Значение столбца %1 должно быть числом меньше %2 по модулю</source>
        <translation>The value of column %1 must be a number whose absolute value is less than %2</translation>
    </message>
    <message>
        <source>Признак удаления файла должен быть 0 или 1</source>
        <translation>The deletion mark of a file must be 0 or 1</translation>
    </message>
    <message>
        <source>Добавление файла</source>
        <translation>Adding a file</translation>
    </message>
    <message>
        <source>%1: не указан идентификатор файла (fileid)</source>
        <translation>%1: no file identifier given (fileid)</translation>
    </message>
    <message>
        <source>%1: идентификатор файла длиннее 100 знаков</source>
        <translation>%1: the file identifier is longer than 100 characters</translation>
    </message>
    <message>
        <source>%1: не указана ветвь (treeid)</source>
        <translation>%1: no branch given (treeid)</translation>
    </message>
    <message>
        <source>Нет права добавления файлов в ветвь &quot;%1&quot;</source>
        <translation>No right to add files to branch &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Файл &quot;%1&quot; взят в работу пользователем %2: перемещать его нельзя</source>
        <translation>File &quot;%1&quot; is checked out by user %2: it cannot be moved</translation>
    </message>
    <message>
        <source>Взять файл в работу можно только на себя (%1), а не на %2</source>
        <translation>You can check out a file only for yourself (%1), not for %2</translation>
    </message>
    <message>
        <source>Внимание! Файл уже взят на работу пользователем %1!</source>
        <translation>Attention! The file is already checked out by user %1!</translation>
    </message>
    <message>
        <source>Данный файл взят в работу другим пользователем (%1)! Операция отменена.</source>
        <translation>This file is checked out by another user (%1)! The operation is cancelled.</translation>
    </message>
    <message>
        <source>Физическое удаление файла</source>
        <translation>Purging a file</translation>
    </message>
    <message>
        <source>У файла &quot;%1&quot; нет сохраненного содержимого</source>
        <translation>File &quot;%1&quot; has no saved content</translation>
    </message>
    <message>
        <source>Данный файл взят работу другим пользователем (%1)! Операция отменена.</source>
        <translation>This file is checked out by another user (%1)! The operation is cancelled.</translation>
    </message>
    <message>
        <source>Не указан идентификатор версии (histid)</source>
        <translation>No version identifier given (histid)</translation>
    </message>
    <message>
        <source>Изменение файла &quot;%1&quot; не было начато (нет NewChange с этим histid)</source>
        <translation>No change of file &quot;%1&quot; was started (no NewChange with this histid)</translation>
    </message>
    <message>
        <source>Файл не найден у клиента; версия не записана</source>
        <translation>The file was not found on the client; the version was not saved</translation>
    </message>
    <message>
        <source>Недопустимый размер файла %1</source>
        <translation>Invalid file size %1</translation>
    </message>
    <message>
        <source>MD5 файла должен состоять из 32 шестнадцатеричных цифр, а не &quot;%1&quot;</source>
        <translation>The MD5 of a file must consist of 32 hexadecimal digits, not &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Содержимое файла не получено (ожидалось %1 байт); версия не записана</source>
        <translation>The file content was not received (%1 bytes expected); the version was not saved</translation>
    </message>
    <message>
        <source>Не удается создать временный файл</source>
        <translation>Cannot create a temporary file</translation>
    </message>
    <message>
        <source>Размер полученного содержимого (%1 байт) не совпадает с размером файла (%2 байт); версия не записана</source>
        <translation>The size of the received content (%1 bytes) does not match the file size (%2 bytes); the version was not saved</translation>
    </message>
    <message>
        <source>MD5 полученного содержимого (%1) не совпадает с MD5 файла (%2); версия не записана</source>
        <translation>The MD5 of the received content (%1) does not match the MD5 of the file (%2); the version was not saved</translation>
    </message>
    <message>
        <source>Версия &quot;%1&quot; уже записана</source>
        <translation>Version &quot;%1&quot; is already saved</translation>
    </message>
    <message>
        <source>Версия &quot;%1&quot; не найдена</source>
        <translation>Version &quot;%1&quot; not found</translation>
    </message>
    <message>
        <source>Параметр %1 должен быть словом из латинских букв, цифр, &quot;_&quot; и &quot;-&quot;, а не &quot;%2&quot;</source>
        <translation>Parameter %1 must be a word of Latin letters, digits, &quot;_&quot; and &quot;-&quot;, not &quot;%2&quot;</translation>
    </message>
    <message>
        <source>Файл обновления не выбран: сначала нужно вызвать GetFileUpdate</source>
        <translation>No update file chosen: GetFileUpdate must be called first</translation>
    </message>
    <message>
        <source>Параметр Version должен состоять из чисел через точку, а не &quot;%1&quot;</source>
        <translation>Parameter Version must consist of numbers separated by dots, not &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Обновления %1 %2 версии %3 для системы %4 нет</source>
        <translation>There is no update %1 %2 of version %3 for system %4</translation>
    </message>
    <message>
        <source>Файл обновления %1 больше не опубликован</source>
        <translation>The update file %1 is no longer published</translation>
    </message>
    <message>
        <source>Недопустимое состояние передачи &quot;%1&quot;: ожидается Start, Process или End</source>
        <translation>Invalid transfer state &quot;%1&quot;: Start, Process or End is expected</translation>
    </message>
    <message>
        <source>Недопустимый размер файла: %1</source>
        <translation>Invalid file size: %1</translation>
    </message>
    <message>
        <source>Часть файла больше %1 байт</source>
        <translation>A file part is larger than %1 bytes</translation>
    </message>
    <message>
        <source>Не удается создать временный файл &quot;%1&quot;</source>
        <translation>Cannot create the temporary file &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Передача файла %1 не начата (нет части Start)</source>
        <translation>The transfer of file %1 has not started (no Start part)</translation>
    </message>
    <message>
        <source>Передача файла %1 уже завершена (часть End получена); начните заново с части Start</source>
        <translation>The transfer of file %1 is already finished (the End part was received); start again with a Start part</translation>
    </message>
    <message>
        <source>Размер файла изменился во время передачи</source>
        <translation>The file size changed during the transfer</translation>
    </message>
    <message>
        <source>Передано больше байт, чем указано в размере файла (%1)</source>
        <translation>More bytes were sent than the file size says (%1)</translation>
    </message>
    <message>
        <source>Ошибка записи временного файла</source>
        <translation>Error writing the temporary file</translation>
    </message>
    <message>
        <source>Передача завершена, но получено %1 байт из %2</source>
        <translation>The transfer is finished, but %1 of %2 bytes were received</translation>
    </message>
    <message>
        <source>Сообщение &quot;%1&quot; не является запросом</source>
        <translation>Message &quot;%1&quot; is not a request</translation>
    </message>
    <message>
        <source>Неизвестная ошибка сервера</source>
        <translation>Unknown server error</translation>
    </message>
    <message>
        <source>Ответ не кодируется: %1</source>
        <translation>The reply cannot be encoded: %1</translation>
    </message>
    <message>
        <source>Ответ (%1 байт) превышает предел %2 байт</source>
        <translation>The reply (%1 bytes) exceeds the limit of %2 bytes</translation>
    </message>
    <message>
        <source>Соединение уже подключено</source>
        <translation>The connection is already signed in</translation>
    </message>
    <message>
        <source>Сервер не принимает подключений</source>
        <translation>The server accepts no connections</translation>
    </message>
    <message>
        <source>Слишком много подключений без входа в систему, повторите позже</source>
        <translation>Too many connections without sign-in; try again later</translation>
    </message>
    <message>
        <source>Вызов до подключения: сначала нужно подключиться</source>
        <translation>Call before connecting: connect first</translation>
    </message>
    <message>
        <source>Вызов до подключения: запрос не несет ключа сеанса</source>
        <translation>Call before connecting: the request carries no session key</translation>
    </message>
    <message>
        <source>Сеанс не найден или истек, нужно подключиться заново</source>
        <translation>The session was not found or has expired; connect again</translation>
    </message>
    <message>
        <source>Метод &quot;%1&quot; доступен только после входа в систему</source>
        <translation>Method &quot;%1&quot; is available only after sign-in</translation>
    </message>
    <message>
        <source>Неизвестный метод &quot;%1&quot;</source>
        <translation>Unknown method &quot;%1&quot;</translation>
    </message>
    <message>
        <source>У метода %1 нет параметра &quot;%2&quot;</source>
        <translation>Method %1 has no parameter &quot;%2&quot;</translation>
    </message>
    <message>
        <source>Параметр &quot;%2&quot; метода %1 не является входным</source>
        <translation>Parameter &quot;%2&quot; of method %1 is not an input</translation>
    </message>
    <message>
        <source>Параметр &quot;%1&quot; с направлением %2 не передается в вызове</source>
        <translation>Parameter &quot;%1&quot; with direction %2 is not passed in a call</translation>
    </message>
    <message>
        <source>Параметр &quot;%2&quot; метода %1 имеет тип %3, а передан %4</source>
        <translation>Parameter &quot;%2&quot; of method %1 has type %3, but %4 was passed</translation>
    </message>
    <message>
        <source>Метод %1 вернул параметр &quot;%2&quot; типа %3 вместо %4</source>
        <translation>Method %1 returned parameter &quot;%2&quot; of type %3 instead of %4</translation>
    </message>
    <message>
        <source>Запрос (%1 байт) превышает предел %2 байт</source>
        <translation>The request (%1 bytes) exceeds the limit of %2 bytes</translation>
    </message>
</context>
</TS>
