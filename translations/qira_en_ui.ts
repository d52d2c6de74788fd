<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="ru_RU">
<context>
    <name>QiraCommands</name>
    <message>
        <source>Открыть файл</source>
        <translation>Open file</translation>
    </message>
    <message>
        <source>Закачать файл на ПК</source>
        <translation>Download file to this computer</translation>
    </message>
    <message>
        <source>Взять в работу</source>
        <translation>Check out</translation>
    </message>
    <message>
        <source>Отменить изменения</source>
        <translation>Discard changes</translation>
    </message>
    <message>
        <source>Открыть как</source>
        <translation>Open with</translation>
    </message>
    <message>
        <source>Создать файл</source>
        <translation>Create file</translation>
    </message>
    <message>
        <source>Загрузить файлы на сервер</source>
        <translation>Upload files to the server</translation>
    </message>
    <message>
        <source>Найти файл</source>
        <translation>Find file</translation>
    </message>
    <message>
        <source>Сравнить файл с серверной версией</source>
        <translation>Compare file with the server version</translation>
    </message>
    <message>
        <source>Информация о файле</source>
        <translation>File information</translation>
    </message>
    <message>
        <source>История файла</source>
        <translation>File history</translation>
    </message>
    <message>
        <source>Переместить файл</source>
        <translation>Move file</translation>
    </message>
    <message>
        <source>Удалить файл</source>
        <translation>Delete file</translation>
    </message>
    <message>
        <source>Восстановить удаленный файл</source>
        <translation>Restore deleted file</translation>
    </message>
    <message>
        <source>Сохранить состояние таблицы</source>
        <translation>Save table layout</translation>
    </message>
    <message>
        <source>Восстановить таблицу</source>
        <translation>Restore table layout</translation>
    </message>
    <message>
        <source>Сбросить настройки таблицы</source>
        <translation>Reset table layout</translation>
    </message>
    <message>
        <source>Настройки таблицы</source>
        <translation>Table settings</translation>
    </message>
    <message>
        <source>Просмотреть SQL</source>
        <translation>View SQL</translation>
    </message>
    <message>
        <source>Режим редактирования</source>
        <translation>Edit mode</translation>
    </message>
    <message>
        <source>Показать удаленные файлы</source>
        <translation>Show deleted files</translation>
    </message>
    <message>
        <source>Скрыть дерево</source>
        <translation>Hide tree</translation>
    </message>
    <message>
        <source>Вставить ветвь</source>
        <translation>Insert branch</translation>
    </message>
    <message>
        <source>Сохранить на сервер и освободить всю ветвь (рекурсивно)</source>
        <translation>Check in the whole branch (recursively)</translation>
    </message>
    <message>
        <source>Создать подветвь</source>
        <translation>Create sub-branch</translation>
    </message>
    <message>
        <source>Создать корневую ветвь</source>
        <translation>Create root branch</translation>
    </message>
    <message>
        <source>Найти каталог</source>
        <translation>Find branch</translation>
    </message>
    <message>
        <source>Найти файл в каталоге</source>
        <translation>Find file in branch</translation>
    </message>
    <message>
        <source>Информация о ветви</source>
        <translation>Branch information</translation>
    </message>
    <message>
        <source>Переместить каталог</source>
        <translation>Move branch</translation>
    </message>
    <message>
        <source>Получить все файлы в том числе во вложенных ветввях</source>
        <translation>Download all files, sub-branches included</translation>
    </message>
    <message>
        <source>Получить все из каталога</source>
        <translation>Download everything in the branch</translation>
    </message>
    <message>
        <source>Сохранить каталог</source>
        <translation>Save branch</translation>
    </message>
    <message>
        <source>Синхронизировать каталог</source>
        <translation>Synchronise branch</translation>
    </message>
    <message>
        <source>Сверить все данные</source>
        <translation>Verify all data</translation>
    </message>
    <message>
        <source>Загрузить каталог на сервер</source>
        <translation>Upload folder to the server</translation>
    </message>
    <message>
        <source>Права</source>
        <translation>Rights</translation>
    </message>
    <message>
        <source>Обновить</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>Удалить ветвь</source>
        <translation>Delete branch</translation>
    </message>
    <message>
        <source>Показать удаленные ветви</source>
        <translation>Show deleted branches</translation>
    </message>
    <message>
        <source>Сохранить на сервер и освободить</source>
        <translation>Check in</translation>
    </message>
    <message>
        <source>Фильтр</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Открыть каталог</source>
        <translation>Open folder</translation>
    </message>
    <message>
        <source>О пользователе</source>
        <translation>About the user</translation>
    </message>
    <message>
        <source>Виды прав</source>
        <translation>Roles</translation>
    </message>
    <message>
        <source>Пользователи</source>
        <translation>Users</translation>
    </message>
    <message>
        <source>Закачать и открыть файл</source>
        <translation>Download and open file</translation>
    </message>
    <message>
        <source>Взять в работу всю ветвь файлов (рекурсивно)</source>
        <translation>Check out all files of the branch (recursively)</translation>
    </message>
    <message>
        <source>Отменить изменения всех файлов ветви (рекурсивно)</source>
        <translation>Discard changes to all files of the branch (recursively)</translation>
    </message>
    <message>
        <source>Проверить на присутствие всех файлов на ПК для данной ветви</source>
        <translation>Check that all files of this branch are on this computer</translation>
    </message>
    <message>
        <source>Проверить наличие файлов в ветви рекурсивно</source>
        <translation>Check files of the branch are present (recursively)</translation>
    </message>
    <message>
        <source>Показать файлы ветви рекурсивно</source>
        <translation>Show files of the branch recursively</translation>
    </message>
    <message>
        <source>Взять в работу все файлы ветви</source>
        <translation>Check out all files of the branch</translation>
    </message>
    <message>
        <source>Сохранить на сервер и освободить файлы ветви</source>
        <translation>Check in files of the branch</translation>
    </message>
    <message>
        <source>Отменить изменения файлов ветви</source>
        <translation>Discard changes to files of the branch</translation>
    </message>
    <message>
        <source>Редактировать ветвь</source>
        <translation>Rename branch</translation>
    </message>
    <message>
        <source>Удалить ветвь физически (только для админа)</source>
        <translation>Purge branch (administrators only)</translation>
    </message>
    <message>
        <source>Обновить таблицу</source>
        <translation>Refresh table</translation>
    </message>
    <message>
        <source>Физическое удаление файла (только админ)</source>
        <translation>Purge file (administrators only)</translation>
    </message>
    <message>
        <source>Физическое удаление всех файлов (только админ)</source>
        <translation>Purge all files (administrators only)</translation>
    </message>
    <message>
        <source>Восстановить удаленную ветвь</source>
        <translation>Restore deleted branch</translation>
    </message>
    <message>
        <source>Сменить пользователя</source>
        <translation>Switch user</translation>
    </message>
    <message>
        <source>Создать превью</source>
        <translation>Create preview</translation>
    </message>
    <message>
        <source>Создать превью для всех (рекурсивно)</source>
        <translation>Create previews for all (recursively)</translation>
    </message>
    <message>
        <source>Сравнить файлы ветви с серверными версиями</source>
        <translation>Compare files of the branch with the server versions</translation>
    </message>
    <message>
        <source>Назначить права на ветвь</source>
        <translation>Assign rights to the branch</translation>
    </message>
</context>
<context>
    <name>QiraMenus</name>
    <message>
        <source>Операции с деревом</source>
        <translation>Tree operations</translation>
    </message>
    <message>
        <source>Групповые операции</source>
        <translation>Group operations</translation>
    </message>
    <message>
        <source>Сервисные</source>
        <translation>Service</translation>
    </message>
    <message>
        <source>Операции с файлами</source>
        <translation>File operations</translation>
    </message>
    <message>
        <source>Создать превью</source>
        <translation>Create preview</translation>
    </message>
</context>
<context>
    <name>TQiraFileGrid</name>
    <message>
        <source>Изм</source>
        <translation>Ver.</translation>
    </message>
    <message>
        <source>Превью</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>Название</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Расширение</source>
        <translation>Extension</translation>
    </message>
    <message>
        <source>Примечание</source>
        <translation>Comment</translation>
    </message>
    <message>
        <source>Занят|Пользователь</source>
        <translation>Checked out|User</translation>
    </message>
    <message>
        <source>Занят|Дата</source>
        <translation>Checked out|Date</translation>
    </message>
    <message>
        <source>Создал|Пользователь</source>
        <translation>Created|User</translation>
    </message>
    <message>
        <source>Создал|Дата</source>
        <translation>Created|Date</translation>
    </message>
    <message>
        <source>Изменил|Пользователь</source>
        <translation>Modified|User</translation>
    </message>
    <message>
        <source>Изменил|Дата</source>
        <translation>Modified|Date</translation>
    </message>
    <message>
        <source>Сорт.</source>
        <translation>Sort</translation>
    </message>
    <message>
        <source>Сортировка</source>
        <translation>Sort order</translation>
    </message>
    <message>
        <source>Документ|№</source>
        <translation>Document|No.</translation>
    </message>
    <message>
        <source>Документ|Дата</source>
        <translation>Document|Date</translation>
    </message>
    <message>
        <source>Документ|Сумма</source>
        <translation>Document|Amount</translation>
    </message>
    <message>
        <source>Размер файла, кб</source>
        <translation>File size, KB</translation>
    </message>
    <message>
        <source>У</source>
        <translation>D</translation>
    </message>
    <message>
        <source>Удален</source>
        <translation>Deleted</translation>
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
        <source>Сохраненное состояние таблицы повреждено: </source>
        <translation>The saved table layout is damaged: </translation>
    </message>
    <message>
        <source>нет списка колонок</source>
        <translation>no list of columns</translation>
    </message>
    <message>
        <source>колонка без имени поля</source>
        <translation>a column without a field name</translation>
    </message>
</context>
<context>
    <name>TZxTreeModel</name>
    <message>
        <source>Уровень %1, удалена</source>
        <translation>Level %1, deleted</translation>
    </message>
    <message>
        <source>Уровень %1, назначены права</source>
        <translation>Level %1, has rights</translation>
    </message>
    <message>
        <source>Уровень %1</source>
        <translation>Level %1</translation>
    </message>
</context>
<context>
    <name>TdmQiraClientDatas</name>
    <message>
        <source>Не выбран файл! (QiraFileInfo)</source>
        <translation>No file selected! (QiraFileInfo)</translation>
    </message>
    <message>
        <source>Не выбрана ветвь! (InfoDir)</source>
        <translation>No branch selected! (InfoDir)</translation>
    </message>
</context>
<context>
    <name>TfmQiraBranchPicker</name>
    <message>
        <source>Переместить в ветвь</source>
        <translation>Move to branch</translation>
    </message>
    <message>
        <source>Ветвь, в которую переместить файлы:</source>
        <translation>Branch to move the files to:</translation>
    </message>
    <message>
        <source>Переместить</source>
        <translation>Move</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TfmQiraClientMain</name>
    <message>
        <source>Qira Документооборот. </source>
        <translation>Qira Document Management. </translation>
    </message>
    <message>
        <source>Данные</source>
        <translation>Data</translation>
    </message>
    <message>
        <source>Настройки</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Справочники</source>
        <translation>Reference lists</translation>
    </message>
    <message>
        <source>1 из 1</source>
        <translation>1 of 1</translation>
    </message>
    <message>
        <source>Файл: </source>
        <translation>File: </translation>
    </message>
    <message>
        <source>Общий размер:</source>
        <translation>Total size:</translation>
    </message>
    <message>
        <source>Передано:</source>
        <translation>Transferred:</translation>
    </message>
    <message>
        <source>Поиск в дереве</source>
        <translation>Search the tree</translation>
    </message>
    <message>
        <source>Скрыть поле сообщений</source>
        <translation>Hide the message pane</translation>
    </message>
    <message>
        <source>Очистить</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>Ошибки</source>
        <translation>Errors</translation>
    </message>
    <message>
        <source>Сохранить настройки</source>
        <translation>Save settings</translation>
    </message>
    <message>
        <source>Превью</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>Показывать превью</source>
        <translation>Show previews</translation>
    </message>
    <message>
        <source>Удален</source>
        <translation>Deleted</translation>
    </message>
    <message>
        <source>В работе</source>
        <translation>Checked out</translation>
    </message>
    <message>
        <source>Курсор</source>
        <translation>Cursor</translation>
    </message>
    <message>
        <source>Обновить</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>Обновить информацию о файлах</source>
        <translation>Refresh file information</translation>
    </message>
    <message>
        <source>Перейти на первую страницу</source>
        <translation>Go to the first page</translation>
    </message>
    <message>
        <source>Перейти на предыдущую страницу</source>
        <translation>Go to the previous page</translation>
    </message>
    <message>
        <source>Перейти на следующую страницу</source>
        <translation>Go to the next page</translation>
    </message>
    <message>
        <source>Перейти на последнюю страницу</source>
        <translation>Go to the last page</translation>
    </message>
    <message>
        <source>Статистика</source>
        <translation>Statistics</translation>
    </message>
    <message>
        <source>Номер страницы</source>
        <translation>Page number</translation>
    </message>
    <message>
        <source>Кол. строк</source>
        <translation>Rows per page</translation>
    </message>
    <message>
        <source>Строк</source>
        <translation>Rows</translation>
    </message>
    <message>
        <source>Объем, кБ</source>
        <translation>Size, KB</translation>
    </message>
    <message>
        <source>Выбрать</source>
        <translation>Choose</translation>
    </message>
    <message>
        <source>Сервер</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>Порт</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Протокол</source>
        <translation>Protocol</translation>
    </message>
    <message>
        <source>Путь</source>
        <translation>Path</translation>
    </message>
    <message>
        <source>Подключиться</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>Сохранить</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Выбор дизайна</source>
        <translation>Choose style</translation>
    </message>
    <message>
        <source>Исключения</source>
        <translation>Exclusions</translation>
    </message>
    <message>
        <source>Типы документов</source>
        <translation>Document types</translation>
    </message>
    <message>
        <source>Категории типов файлов</source>
        <translation>File type categories</translation>
    </message>
    <message>
        <source>Тип файлов</source>
        <translation>File types</translation>
    </message>
    <message>
        <source>Расширения</source>
        <translation>Extensions</translation>
    </message>
    <message>
        <source>Не выбран файл! (MoveFiles)</source>
        <translation>No file selected! (MoveFiles)</translation>
    </message>
    <message>
        <source>Эта операция разрешена только администратору!</source>
        <translation>Only an administrator may do this!</translation>
    </message>
    <message>
        <source>Скрыть дерево</source>
        <translation>Hide tree</translation>
    </message>
    <message>
        <source>Показать дерево</source>
        <translation>Show tree</translation>
    </message>
    <message>
        <source>Режим редактирования</source>
        <translation>Edit mode</translation>
    </message>
    <message>
        <source>Режим поиска</source>
        <translation>Search mode</translation>
    </message>
    <message>
        <source>Скрыть удаленные файлы</source>
        <translation>Hide deleted files</translation>
    </message>
    <message>
        <source>Показать удаленные файлы</source>
        <translation>Show deleted files</translation>
    </message>
    <message>
        <source>Режим только для чтения</source>
        <translation>Read-only mode</translation>
    </message>
    <message>
        <source>Скрыть удаленные ветви</source>
        <translation>Hide deleted branches</translation>
    </message>
    <message>
        <source>Показать удаленные ветви</source>
        <translation>Show deleted branches</translation>
    </message>
    <message>
        <source>Время</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Заголовок</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>Сообщение</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>Просмотреть ошибку</source>
        <translation>View error</translation>
    </message>
    <message>
        <source>Исключить файл</source>
        <translation>Excluded file name</translation>
    </message>
    <message>
        <source>&apos;%1&apos; не является целым числом</source>
        <translation>&apos;%1&apos; is not a whole number</translation>
    </message>
    <message>
        <source>Ветвь «%1» не удалось открыть в дереве.</source>
        <translation>Branch “%1” could not be opened in the tree.</translation>
    </message>
    <message>
        <source>Файл «%1» не показан в списке ветви: его скрывает фильтр, или файл уже удален или перемещен.</source>
        <translation>File “%1” is not shown in the branch’s list: the filter hides it, or the file has been deleted or moved.</translation>
    </message>
    <message>
        <source>Состояние таблицы сохранено</source>
        <translation>Table layout saved</translation>
    </message>
    <message>
        <source>Сохраненного состояния таблицы нет</source>
        <translation>There is no saved table layout</translation>
    </message>
    <message>
        <source>Индекс списка вне границ (-1)</source>
        <translation>List index out of bounds (-1)</translation>
    </message>
    <message>
        <source>Не выбрана ветвь! (Rights)</source>
        <translation>No branch selected! (Rights)</translation>
    </message>
    <message>
        <source>Язык интерфейса</source>
        <translation>Interface language</translation>
    </message>
    <message>
        <source>Язык интерфейса сменится при следующем запуске программы.</source>
        <translation>The interface language will change the next time the program starts.</translation>
    </message>
</context>
<context>
    <name>TfmQiraFileInfos</name>
    <message>
        <source>Информация о файле</source>
        <translation>File information</translation>
    </message>
    <message>
        <source>Локальное название файла</source>
        <translation>Local file name</translation>
    </message>
    <message>
        <source>Название на сервере</source>
        <translation>Name on the server</translation>
    </message>
    <message>
        <source>Размер файла, кБайт</source>
        <translation>File size, KB</translation>
    </message>
    <message>
        <source>ID ветви</source>
        <translation>Branch ID</translation>
    </message>
</context>
<context>
    <name>TfmQiraFilters</name>
    <message>
        <source>Фильтрация</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Файл</source>
        <translation>File</translation>
    </message>
    <message>
        <source>ID ветви</source>
        <translation>Branch ID</translation>
    </message>
    <message>
        <source>Название</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Расширение</source>
        <translation>Extension</translation>
    </message>
    <message>
        <source>Примечание</source>
        <translation>Comment</translation>
    </message>
    <message>
        <source>Сортировка С</source>
        <translation>Sort order from</translation>
    </message>
    <message>
        <source>По</source>
        <translation>To</translation>
    </message>
    <message>
        <source>MD5 файла</source>
        <translation>File MD5</translation>
    </message>
    <message>
        <source>Документ</source>
        <translation>Document</translation>
    </message>
    <message>
        <source>№ С</source>
        <translation>No. from</translation>
    </message>
    <message>
        <source>Дата С</source>
        <translation>Date from</translation>
    </message>
    <message>
        <source>Сумма С</source>
        <translation>Amount from</translation>
    </message>
    <message>
        <source>Пользователь</source>
        <translation>User</translation>
    </message>
    <message>
        <source>С</source>
        <translation>From</translation>
    </message>
    <message>
        <source>Взял в работу</source>
        <translation>Checked out</translation>
    </message>
    <message>
        <source>Создал</source>
        <translation>Created</translation>
    </message>
    <message>
        <source>Изменил</source>
        <translation>Modified</translation>
    </message>
    <message>
        <source>Выбрать</source>
        <translation>Choose</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Очистить фильтр</source>
        <translation>Clear filter</translation>
    </message>
</context>
<context>
    <name>TfmQiraSearchs</name>
    <message>
        <source>Найти файл</source>
        <translation>Find file</translation>
    </message>
    <message>
        <source>Найти каталог</source>
        <translation>Find branch</translation>
    </message>
    <message>
        <source>&amp;Название файла содержит:</source>
        <translation>&amp;File name contains:</translation>
    </message>
    <message>
        <source>&amp;Название ветви содержит:</source>
        <translation>&amp;Branch name contains:</translation>
    </message>
    <message>
        <source>На&amp;йти</source>
        <translation>&amp;Find</translation>
    </message>
    <message>
        <source>Искать во всех ветвях</source>
        <translation>Search all branches</translation>
    </message>
    <message>
        <source>Искать в ветви «%1» и ее подветвях</source>
        <translation>Search branch “%1” and its sub-branches</translation>
    </message>
    <message>
        <source>Файл</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Ветвь</source>
        <translation>Branch</translation>
    </message>
    <message>
        <source>Путь</source>
        <translation>Path</translation>
    </message>
    <message>
        <source>&amp;Результаты:</source>
        <translation>&amp;Results:</translation>
    </message>
    <message>
        <source>Результаты поиска</source>
        <translation>Search results</translation>
    </message>
    <message>
        <source>&amp;Перейти к файлу</source>
        <translation>&amp;Go to file</translation>
    </message>
    <message>
        <source>&amp;Перейти к ветви</source>
        <translation>&amp;Go to branch</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Файлы не найдены</source>
        <translation>No files found</translation>
    </message>
    <message>
        <source>Ветви не найдены</source>
        <translation>No branches found</translation>
    </message>
</context>
<context>
    <name>TfmQiraTreeInfos</name>
    <message>
        <source>Информация о ветви</source>
        <translation>Branch information</translation>
    </message>
    <message>
        <source>ID ветви</source>
        <translation>Branch ID</translation>
    </message>
    <message>
        <source>Название ветви</source>
        <translation>Branch name</translation>
    </message>
    <message>
        <source>ID предка</source>
        <translation>Parent ID</translation>
    </message>
    <message>
        <source>Количество подветвей</source>
        <translation>Number of sub-branches</translation>
    </message>
    <message>
        <source>Информация о правах</source>
        <translation>Rights</translation>
    </message>
    <message>
        <source>Читать ветви</source>
        <translation>Read branches</translation>
    </message>
    <message>
        <source>Записывать ветви</source>
        <translation>Write branches</translation>
    </message>
    <message>
        <source>Администрировать ветви</source>
        <translation>Administer branches</translation>
    </message>
    <message>
        <source>Читать файлы</source>
        <translation>Read files</translation>
    </message>
    <message>
        <source>Записывать файлы</source>
        <translation>Write files</translation>
    </message>
    <message>
        <source>Работать только со своими файлами</source>
        <translation>Own files only</translation>
    </message>
</context>
<context>
    <name>TfrmZxTrees</name>
    <message>
        <source>Дерево в режиме только для чтения.<byte value="xd"/>Необходимо перейти в режим редактирования.</source>
        <translation>The tree is read-only.<byte value="xd"/>Switch to edit mode first.</translation>
    </message>
    <message>
        <source>Не выбрана ветвь!</source>
        <translation>No branch selected!</translation>
    </message>
    <message>
        <source>Новая строка</source>
        <translation>New branch</translation>
    </message>
    <message>
        <source>Сервер не вернул ветви дерева для &quot;%1&quot;</source>
        <translation>The server returned no tree branches for &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Вы уверены, что хотите УДАЛИТЬ ветвь с названием: %1 ?</source>
        <translation>Are you sure you want to DELETE the branch named: %1 ?</translation>
    </message>
    <message>
        <source>Вы уверены, что хотите ВОССТАНОВИТЬ ветвь с названием: %1 ?</source>
        <translation>Are you sure you want to RESTORE the branch named: %1 ?</translation>
    </message>
    <message>
        <source>Удаление</source>
        <translation>Deletion</translation>
    </message>
    <message>
        <source>Вы уверены, что хотите удалить ветвь ПОЛНОСТЬЮ с названием: %1 ?</source>
        <translation>Are you sure you want to delete the branch named %1 COMPLETELY?</translation>
    </message>
</context>
</TS>
