<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="ru_RU">
<context>
    <name>QiraAdding</name>
    <message>
        <source>Добавление файла</source>
        <translation>Add file</translation>
    </message>
    <message>
        <source>Не выбрана ветвь! (SaveFileToServer)</source>
        <translation>No branch is selected! (SaveFileToServer)</translation>
    </message>
    <message>
        <source>У Вас нет прав редактирования этого файла!</source>
        <translation>You do not have the rights to edit this file!</translation>
    </message>
    <message>
        <source>Загрузить файлы на сервер</source>
        <translation>Upload files to the server</translation>
    </message>
    <message>
        <source>Не выбрана ветвь! (SaveDirToServer)</source>
        <translation>No branch is selected! (SaveDirToServer)</translation>
    </message>
    <message>
        <source>Загрузить каталог на сервер</source>
        <translation>Upload a folder to the server</translation>
    </message>
    <message>
        <source>Пропускаю ссылку: %1</source>
        <translation>Skipping link: %1</translation>
    </message>
    <message>
        <source>Добавляю ватвь: %1</source>
        <translation>Adding branch: %1</translation>
    </message>
    <message>
        <source>Добавление файла: %1</source>
        <translation>Adding file: %1</translation>
    </message>
</context>
<context>
    <name>QiraBranchFetch</name>
    <message>
        <source>Получение файлов из ветви</source>
        <translation>Download the branch&apos;s files</translation>
    </message>
    <message>
        <source>Проверка наличия файлов</source>
        <translation>Check for local copies</translation>
    </message>
    <message>
        <source>Проверка файлов в ветви</source>
        <translation>Check the branch&apos;s files</translation>
    </message>
    <message>
        <source>Не найден файл: %1</source>
        <translation>File not found: %1</translation>
    </message>
</context>
<context>
    <name>QiraBranchWalk</name>
    <message>
        <source>Не открыта таблица со списком файлов!</source>
        <translation>The file list is not open!</translation>
    </message>
    <message>
        <source>Не выбрана ветвь! (%1)</source>
        <translation>No branch is selected! (%1)</translation>
    </message>
    <message>
        <source>%1 из %2</source>
        <translation>%1 of %2</translation>
    </message>
    <message>
        <source>Соединение с сервером прервано</source>
        <translation>The connection to the server was broken</translation>
    </message>
</context>
<context>
    <name>QiraCompare</name>
    <message>
        <source>версия %1 от %2</source>
        <translation>version %1 of %2</translation>
    </message>
    <message>
        <source>совпадает с версией на сервере</source>
        <translation>matches the version on the server</translation>
    </message>
    <message>
        <source>изменен на этом компьютере: не совпадает ни с одной версией на сервере</source>
        <translation>changed on this computer: matches no version on the server</translation>
    </message>
    <message>
        <source>нет на этом компьютере</source>
        <translation>not on this computer</translation>
    </message>
    <message>
        <source>старее версии на сервере: совпадает с прежней версией (%1)</source>
        <translation>older than the version on the server: matches an earlier version (%1)</translation>
    </message>
    <message>
        <source>Не выбран файл! (CheckFile)</source>
        <translation>No file is selected! (CheckFile)</translation>
    </message>
    <message>
        <source>Файл %1<byte value="xd"/>%2.</source>
        <translation>File %1<byte value="xd"/>%2.</translation>
    </message>
    <message>
        <source>Сравнение с серверной версией</source>
        <translation>Compare with the server version</translation>
    </message>
    <message>
        <source>Сравнение файлов ветви</source>
        <translation>Compare the branch&apos;s files</translation>
    </message>
    <message>
        <source>Сравнение файлов ветви: файлов %1, отличаются %2</source>
        <translation>Comparing the branch&apos;s files: %1 files, %2 differ</translation>
    </message>
</context>
<context>
    <name>QiraDeletion</name>
    <message>
        <source>Не выбран файл! (DelFile)</source>
        <translation>No file is selected! (DelFile)</translation>
    </message>
    <message>
        <source>Удвление файла</source>
        <translation>Delete file</translation>
    </message>
    <message>
        <source>Файл уже удален!</source>
        <translation>The file is already deleted!</translation>
    </message>
    <message>
        <source>Удаление файла</source>
        <translation>Delete file</translation>
    </message>
    <message>
        <source>Вы уверены, что хотите удалить файл ?</source>
        <translation>Are you sure you want to delete the file?</translation>
    </message>
    <message>
        <source>Удаление файлов</source>
        <translation>Delete files</translation>
    </message>
    <message>
        <source>Функция будет разработана в будущем...</source>
        <translation>This function will be developed in the future...</translation>
    </message>
    <message>
        <source>Будет удаление файлов...</source>
        <translation>Files will be purged...</translation>
    </message>
    <message>
        <source>Эта операция разрешена только администратору!</source>
        <translation>Only administrators may perform this operation!</translation>
    </message>
    <message>
        <source>Не выбран файл! (%1)</source>
        <translation>No file is selected! (%1)</translation>
    </message>
</context>
<context>
    <name>QiraFileList</name>
    <message>
        <source>&apos;%1&apos; не является целым числом (%2)</source>
        <translation>&apos;%1&apos; is not an integer (%2)</translation>
    </message>
    <message>
        <source>номер страницы</source>
        <translation>page number</translation>
    </message>
    <message>
        <source>Номер страницы не может быть отрицательным: %1</source>
        <translation>The page number cannot be negative: %1</translation>
    </message>
    <message>
        <source>Получение файлов</source>
        <translation>Get files</translation>
    </message>
    <message>
        <source>строк на странице</source>
        <translation>rows per page</translation>
    </message>
    <message>
        <source>Строк на странице должно быть от 1 до %1, а не %2</source>
        <translation>Rows per page must be from 1 to %1, not %2</translation>
    </message>
    <message>
        <source>Получение количества строк</source>
        <translation>Count rows</translation>
    </message>
    <message>
        <source>Обновление таблицы файлов</source>
        <translation>Refresh the file list</translation>
    </message>
    <message>
        <source>Получение списка файлов</source>
        <translation>Get the file list</translation>
    </message>
    <message>
        <source>Не выбрана ветвь для нового файла!</source>
        <translation>No branch is selected for the new file!</translation>
    </message>
    <message>
        <source>У Вас нет прав вставки в этот раздел!</source>
        <translation>You do not have the rights to add to this branch!</translation>
    </message>
    <message>
        <source>У Вас нет прав редактирования этого файла!</source>
        <translation>You do not have the rights to edit this file!</translation>
    </message>
    <message>
        <source>У Вас нет прав удаления этого файла!</source>
        <translation>You do not have the rights to delete this file!</translation>
    </message>
</context>
<context>
    <name>QiraHistory</name>
    <message>
        <source>Показать историю</source>
        <translation>Show history</translation>
    </message>
    <message>
        <source>Копирование файла</source>
        <translation>Copy file</translation>
    </message>
    <message>
        <source>Не выбрана версия файла! (SaveVersionAs)</source>
        <translation>No file version is selected! (SaveVersionAs)</translation>
    </message>
    <message>
        <source>Сохранить версию как</source>
        <translation>Save version as</translation>
    </message>
    <message>
        <source>Восстановление версии</source>
        <translation>Restore version</translation>
    </message>
    <message>
        <source>Не выбрана версия файла! (RestoreVersion)</source>
        <translation>No file version is selected! (RestoreVersion)</translation>
    </message>
    <message>
        <source>Данный файл взят в работу другим пользователем (%1)! Версию можно восстановить, когда файл будет освобожден.</source>
        <translation>This file is checked out by another user (%1)! The version can be restored once the file is released.</translation>
    </message>
    <message>
        <source>Содержимое выбранной версии будет сохранено на сервере как новая версия файла.</source>
        <translation>The content of the selected version will be saved on the server as a new version of the file.</translation>
    </message>
    <message>
        <source>Файл взят Вами в работу: после восстановления он будет освобожден, а несохраненные изменения останутся только в локальной копии.</source>
        <translation>You have the file checked out: after the restore it will be released, and unsaved changes will remain only in the local copy.</translation>
    </message>
    <message>
        <source>Восстановить эту версию ?</source>
        <translation>Restore this version?</translation>
    </message>
    <message>
        <source>Восстановить эту версию</source>
        <translation>Restore this version</translation>
    </message>
    <message>
        <source>Не удается создать временную папку: %1</source>
        <translation>Could not create a temporary folder: %1</translation>
    </message>
    <message>
        <source>Не выбран файл! (CreatePreview)</source>
        <translation>No file is selected! (CreatePreview)</translation>
    </message>
    <message>
        <source>Создание миниатюры</source>
        <translation>Create thumbnail</translation>
    </message>
    <message>
        <source>Создание миниатюр ветви</source>
        <translation>Create the branch&apos;s thumbnails</translation>
    </message>
</context>
<context>
    <name>QiraLocalPath</name>
    <message>
        <source>Недопустимое имя файла &quot;%1&quot;: %2</source>
        <translation>Invalid file name &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>оно содержит недопустимый знак %1</source>
        <translation>it contains the invalid character %1</translation>
    </message>
    <message>
        <source>путь абсолютный</source>
        <translation>the path is absolute</translation>
    </message>
    <message>
        <source>путь содержит имя диска</source>
        <translation>the path contains a drive name</translation>
    </message>
    <message>
        <source>оно называет папку, а не файл</source>
        <translation>it names a folder, not a file</translation>
    </message>
    <message>
        <source>путь выходит за пределы локального хранилища</source>
        <translation>the path leads outside the local file storage</translation>
    </message>
    <message>
        <source>имя пустое</source>
        <translation>the name is empty</translation>
    </message>
</context>
<context>
    <name>QiraLocks</name>
    <message>
        <source>Не выбран файл! (%1)</source>
        <translation>No file is selected! (%1)</translation>
    </message>
    <message>
        <source>У Вас нет прав редактирования этого файла!</source>
        <translation>You do not have the rights to edit this file!</translation>
    </message>
    <message>
        <source>Файл %1 не найден на сервере! Операция отменена.</source>
        <translation>File %1 was not found on the server! The operation was cancelled.</translation>
    </message>
    <message>
        <source>Взять в работу файл</source>
        <translation>Check out file</translation>
    </message>
    <message>
        <source>Внимание! Файл уже взят на работу пользователем %1!</source>
        <translation>Warning! The file is already checked out by user %1!</translation>
    </message>
    <message>
        <source>Сохранение файла</source>
        <translation>Check in file</translation>
    </message>
    <message>
        <source>Выбранный файл не был взят в работу! Операция отменена.</source>
        <translation>The selected file was not checked out! The operation was cancelled.</translation>
    </message>
    <message>
        <source>Данный файл взят работу другим пользователем (%1)! Операция отменена.</source>
        <translation>This file is checked out by another user (%1)! The operation was cancelled.</translation>
    </message>
    <message>
        <source>Отмена сохранения</source>
        <translation>Discard changes</translation>
    </message>
    <message>
        <source>Отмена изменений</source>
        <translation>Discard changes</translation>
    </message>
    <message>
        <source>Вы уверены, что хотите отменить изменения файла ?</source>
        <translation>Are you sure you want to discard the changes to the file?</translation>
    </message>
    <message>
        <source>Данный файл взят в работу другим пользователем (%1)! Операция отменена.</source>
        <translation>This file is checked out by another user (%1)! The operation was cancelled.</translation>
    </message>
    <message>
        <source>Данный файл взят в работу другим пользователем (%1).<byte value="xd"/><byte value="xd"/>Как администратор системы, Вы можете отменить занятость файла.<byte value="xd"/><byte value="xd"/>Вы уверены, что хотите отменить изменения ?</source>
        <translation>This file is checked out by another user (%1).<byte value="xd"/><byte value="xd"/>As a system administrator, you can release the file.<byte value="xd"/><byte value="xd"/>Are you sure you want to discard the changes?</translation>
    </message>
    <message>
        <source>Файл занят другим пользователем</source>
        <translation>File checked out by another user</translation>
    </message>
    <message>
        <source>Взять в работу файлы ветви</source>
        <translation>Check out the branch&apos;s files</translation>
    </message>
    <message>
        <source>Сохранение изменений ветви</source>
        <translation>Check in the branch&apos;s changes</translation>
    </message>
    <message>
        <source>Отмена изменений в ветви</source>
        <translation>Discard the branch&apos;s changes</translation>
    </message>
</context>
<context>
    <name>QiraMove</name>
    <message>
        <source>Перемещение файла</source>
        <translation>Move file</translation>
    </message>
    <message>
        <source>Не выбран файл! (MoveFiles)</source>
        <translation>No file is selected! (MoveFiles)</translation>
    </message>
    <message>
        <source>Не выбрана ветвь! (MoveFiles)</source>
        <translation>No branch is selected! (MoveFiles)</translation>
    </message>
    <message>
        <source>У Вас нет прав добавления файлов в эту ветвь!</source>
        <translation>You do not have the rights to add files to this branch!</translation>
    </message>
    <message>
        <source>Файл не найден: %1</source>
        <translation>File not found: %1</translation>
    </message>
</context>
<context>
    <name>QiraRangeDownload</name>
    <message>
        <source>Соединение с сервером было восстановлено во время получения файла; файл не получен, повторите</source>
        <translation>The connection to the server was restored while the file was downloading; the file was not downloaded, try again</translation>
    </message>
    <message>
        <source>Сервер прислал %1 байт вместо не более %2 (позиции %3–%4)</source>
        <translation>The server sent %1 bytes instead of at most %2 (positions %3–%4)</translation>
    </message>
    <message>
        <source>Ошибка записи файла &quot;%1&quot;: %2</source>
        <translation>Error writing the file &quot;%1&quot;: %2</translation>
    </message>
</context>
<context>
    <name>QiraRepository</name>
    <message>
        <source>Не выбран файл! (OpenFileQira)</source>
        <translation>No file is selected! (OpenFileQira)</translation>
    </message>
    <message>
        <source>Получение пользовательского названия файла</source>
        <translation>Get the file&apos;s display name</translation>
    </message>
    <message>
        <source>Получение названия файла на сервере</source>
        <translation>Get the file&apos;s name on the server</translation>
    </message>
    <message>
        <source>Получение размера файла на сервере</source>
        <translation>Get the file&apos;s size on the server</translation>
    </message>
    <message>
        <source>Получение локального имени файла</source>
        <translation>Get the file&apos;s local name</translation>
    </message>
    <message>
        <source>Не указан каталог для локального хранилища файлов!</source>
        <translation>No folder is set for the local file storage!</translation>
    </message>
    <message>
        <source>Не удается создать папку &quot;%1&quot;</source>
        <translation>Could not create the folder &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Открыть файл</source>
        <translation>Open file</translation>
    </message>
    <message>
        <source>Запуск программы</source>
        <translation>Run program</translation>
    </message>
    <message>
        <source>Данный файл является программой.<byte value="xd"/>Программа может нанести вред Вашему компьютеру.<byte value="xd"/>Не запускайте, которые не уверены, что безопасны для запуска.<byte value="xd"/>Запустить программу ?</source>
        <translation>This file is a program.<byte value="xd"/>A program can harm your computer.<byte value="xd"/>Do not run programs you are not sure are safe to run.<byte value="xd"/>Run the program?</translation>
    </message>
</context>
<context>
    <name>QiraSearch</name>
    <message>
        <source>Введите часть названия для поиска.</source>
        <translation>Enter part of the name to search for.</translation>
    </message>
    <message>
        <source>Показаны первые %1 найденных. Уточните название, чтобы увидеть остальные.</source>
        <translation>The first %1 found are shown. Refine the name to see the rest.</translation>
    </message>
    <message>
        <source>Найдено: %1</source>
        <translation>Found: %1</translation>
    </message>
</context>
<context>
    <name>QiraTransfer</name>
    <message>
        <source>Передано: %1 Мб</source>
        <translation>Transferred: %1 MB</translation>
    </message>
    <message>
        <source>Общий размер: %1 Мб</source>
        <translation>Total size: %1 MB</translation>
    </message>
    <message>
        <source>Файл не найден! <byte value="xd"/>Имя файла: %1</source>
        <translation>File not found! <byte value="xd"/>File name: %1</translation>
    </message>
    <message>
        <source>Файл не совпадает по длине с первичным файлом!<byte value="xd"/>Размер файла-источника: %1<byte value="xd"/>Размер полученного файла: %2</source>
        <translation>The file&apos;s length does not match the original file!<byte value="xd"/>Source file size: %1<byte value="xd"/>Received file size: %2</translation>
    </message>
    <message>
        <source>Копирование файла</source>
        <translation>Copy file</translation>
    </message>
    <message>
        <source>Не удается создать файл &quot;%1&quot;: %2</source>
        <translation>Could not create the file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>Не удается сохранить файл &quot;%1&quot;: %2</source>
        <translation>Could not save the file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>Отправка файла на сервер</source>
        <translation>Upload file to the server</translation>
    </message>
    <message>
        <source>Не удается открыть файл &quot;%1&quot;: %2</source>
        <translation>Could not open the file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>Не удается прочитать файл &quot;%1&quot; с позиции %2: %3</source>
        <translation>Could not read the file &quot;%1&quot; from position %2: %3</translation>
    </message>
    <message>
        <source>Отправка файла</source>
        <translation>Send file</translation>
    </message>
    <message>
        <source>Не определено локальное имя файла %1</source>
        <translation>The local name of file %1 is not known</translation>
    </message>
</context>
<context>
    <name>TfmHistoryQiras</name>
    <message>
        <source>№ изменения</source>
        <translation>Change no.</translation>
    </message>
    <message>
        <source>Создание|Пользователь</source>
        <translation>Created|User</translation>
    </message>
    <message>
        <source>Создание|Дата</source>
        <translation>Created|Date</translation>
    </message>
    <message>
        <source>Размер файла, кБ</source>
        <translation>File size, KB</translation>
    </message>
    <message>
        <source>MD5 файла</source>
        <translation>File MD5</translation>
    </message>
    <message>
        <source>Файл|Дата создания</source>
        <translation>File|Created</translation>
    </message>
    <message>
        <source>Файл|Дата изменения</source>
        <translation>File|Modified</translation>
    </message>
    <message>
        <source>История</source>
        <translation>History</translation>
    </message>
    <message>
        <source>Версии файла</source>
        <translation>File versions</translation>
    </message>
    <message>
        <source>Сохранить версию как…</source>
        <translation>Save version as…</translation>
    </message>
    <message>
        <source>Восстановить эту версию</source>
        <translation>Restore this version</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Просмотреть SQL</source>
        <translation>View SQL</translation>
    </message>
</context>
</TS>
