<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="ru_RU">
<context>
    <name>QiraGridMenu</name>
    <message>
        <source>Просмотреть SQL</source>
        <translation>View SQL</translation>
    </message>
    <message>
        <source>Режим редактирования</source>
        <translation>Edit mode</translation>
    </message>
</context>
<context>
    <name>TZxDBGrid</name>
    <message>
        <source>Поиск</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>Найти:</source>
        <translation>Find:</translation>
    </message>
    <message>
        <source>Текст не найден: %1</source>
        <translation>Text not found: %1</translation>
    </message>
</context>
<context>
    <name>TZxGridFooter</name>
    <message>
        <source>Итоги</source>
        <translation>Totals</translation>
    </message>
</context>
<context>
    <name>TZxSortedGrid</name>
    <message>
        <source>Удаление записи</source>
        <translation>Delete record</translation>
    </message>
    <message>
        <source>Удалить запись?</source>
        <translation>Delete the record?</translation>
    </message>
</context>
<context>
    <name>TZxStyles</name>
    <message>
        <source>Стиль &quot;%1&quot; не найден.</source>
        <translation>Style &quot;%1&quot; not found.</translation>
    </message>
</context>
<context>
    <name>TZxUpdateCentre</name>
    <message>
        <source>Параметр UpdateCentre раздела App файла настроек %1: %2</source>
        <translation>Setting UpdateCentre in section App of the settings file %1: %2</translation>
    </message>
    <message>
        <source>ожидается объект JSON</source>
        <translation>a JSON object is expected</translation>
    </message>
    <message>
        <source>значение &quot;%1&quot; должно быть текстом</source>
        <translation>the value &quot;%1&quot; must be text</translation>
    </message>
</context>
<context>
    <name>TZxWidgetResponder</name>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Информация</source>
        <translation>Information</translation>
    </message>
</context>
<context>
    <name>TdmQiraClientDatas</name>
    <message>
        <source>%1. Функция Auth.Ошибка авторизации!</source>
        <translation>%1. Function Auth. Sign-in failed!</translation>
    </message>
    <message>
        <source>Версии клиентской и серверной части отличаются!<byte value="xd"/>Запрещается запуск приложений разных версий<byte value="xd"/>Работа программы будет завершена...<byte value="xd"/>Версия клиентской части: %1<byte value="xd"/>Версия серверной части: %2<byte value="xd"/></source>
        <translation>The client and server versions differ!<byte value="xd"/>Running programs of different versions is not allowed<byte value="xd"/>The program will now close...<byte value="xd"/>Client version: %1<byte value="xd"/>Server version: %2<byte value="xd"/></translation>
    </message>
    <message>
        <source>Соединение с сервером восстановлено</source>
        <translation>Connection to the server restored</translation>
    </message>
    <message>
        <source>Нет соединения с сервером</source>
        <translation>No connection to the server</translation>
    </message>
    <message>
        <source>Нет соединения с сервером: нужно войти заново</source>
        <translation>No connection to the server: sign in again</translation>
    </message>
    <message>
        <source>Сервер не зарегистрировал пользователя %1 при повторном входе</source>
        <translation>The server did not register user %1 when signing in again</translation>
    </message>
    <message>
        <source>Версии клиентской и серверной части отличаются</source>
        <translation>The client and server versions differ</translation>
    </message>
    <message>
        <source>Не выбран элемент управления! (ViewSQL)</source>
        <translation>No control is selected! (ViewSQL)</translation>
    </message>
    <message>
        <source>Таблица не загружена из образа набора данных</source>
        <translation>The table was not loaded from a dataset image</translation>
    </message>
</context>
<context>
    <name>TdmZxUpdates</name>
    <message>
        <source>Центр обновлений вернул недопустимое имя файла &quot;%1&quot;</source>
        <translation>The update centre returned an invalid file name &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Обновление программы<byte value="xd"/>%1</source>
        <translation>Program update<byte value="xd"/>%1</translation>
    </message>
    <message>
        <source>Передано: %1 Мб</source>
        <translation>Transferred: %1 MB</translation>
    </message>
    <message>
        <source>Не удается создать файл &quot;%1&quot;: %2</source>
        <translation>Cannot create the file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>Общий размер: %1 Мб</source>
        <translation>Total size: %1 MB</translation>
    </message>
    <message>
        <source>Копирование файла<byte value="xd"/>Файл не совпадает по длине с первичным файлом!<byte value="xd"/>Размер файла-источника: %1<byte value="xd"/>Размер полученного файла: %2</source>
        <translation>Copying the file<byte value="xd"/>The file&apos;s length does not match the original file!<byte value="xd"/>Source file size: %1<byte value="xd"/>Received file size: %2</translation>
    </message>
    <message>
        <source>Копирование файла<byte value="xd"/>Файл не найден! <byte value="xd"/>Имя файла: %1</source>
        <translation>Copying the file<byte value="xd"/>File not found! <byte value="xd"/>File name: %1</translation>
    </message>
    <message>
        <source>Копирование файла%1</source>
        <translation>Copying the file: %1</translation>
    </message>
    <message>
        <source>Обновление программы<byte value="xd"/>Подпись архива обновления неверна: архив поврежден или подменен. Обновление не установлено.<byte value="xd"/>Имя файла: %1</source>
        <translation>Program update<byte value="xd"/>The update archive&apos;s signature is invalid: the archive is damaged or has been tampered with. The update was not installed.<byte value="xd"/>File name: %1</translation>
    </message>
    <message>
        <source>Есть более новая версия программы: %1<byte value="xd"/>Сейчас же установлена версия: %2<byte value="xd"/><byte value="xd"/>Обновить версию ?</source>
        <translation>A newer version of the program is available: %1<byte value="xd"/>The version installed now: %2<byte value="xd"/><byte value="xd"/>Update now?</translation>
    </message>
    <message>
        <source>Есть новая версия!</source>
        <translation>A new version is available!</translation>
    </message>
    <message>
        <source>Обновление программы<byte value="xd"/>Размер файла обновления (%1 байт) больше допустимого (%2 байт). Обновление не установлено.<byte value="xd"/>Имя файла: %3</source>
        <translation>Program update<byte value="xd"/>The update file (%1 bytes) is larger than allowed (%2 bytes). The update was not installed.<byte value="xd"/>File name: %3</translation>
    </message>
    <message>
        <source>Обновление программы<byte value="xd"/>Центр обновлений не дал подписи архива обновления. Обновление не установлено.<byte value="xd"/>Имя файла: %1</source>
        <translation>Program update<byte value="xd"/>The update centre gave no signature for the update archive. The update was not installed.<byte value="xd"/>File name: %1</translation>
    </message>
    <message>
        <source>Не удается создать папку &quot;%1&quot;</source>
        <translation>Cannot create the folder &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Обновление программы<byte value="xd"/>Файл обновления не является архивом ZIP и не распакован.<byte value="xd"/>Имя файла: %1</source>
        <translation>Program update<byte value="xd"/>The update file is not a ZIP archive and was not unpacked.<byte value="xd"/>File name: %1</translation>
    </message>
    <message>
        <source>Не удается записать &quot;%1&quot;: %2</source>
        <translation>Cannot write &quot;%1&quot;: %2</translation>
    </message>
</context>
<context>
    <name>TfdQiraRoles</name>
    <message>
        <source>ID роли</source>
        <translation>Role ID</translation>
    </message>
    <message>
        <source>Название</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Сортировка</source>
        <translation>Sort order</translation>
    </message>
    <message>
        <source>Примечание</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>Активна</source>
        <translation>Active</translation>
    </message>
    <message>
        <source>Публична</source>
        <translation>Public</translation>
    </message>
    <message>
        <source>Права</source>
        <translation>Roles</translation>
    </message>
    <message>
        <source>Виды прав</source>
        <translation>Roles</translation>
    </message>
</context>
<context>
    <name>TfmQiraPickList</name>
    <message>
        <source>Выбрать</source>
        <translation>Choose</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Пусто</source>
        <translation>None</translation>
    </message>
</context>
<context>
    <name>TfmQiraRights</name>
    <message>
        <source>id дерева</source>
        <translation>Tree ID</translation>
    </message>
    <message>
        <source>Пользователь|Логин</source>
        <translation>User|User name</translation>
    </message>
    <message>
        <source>Пользователь|ФИО</source>
        <translation>User|Full name</translation>
    </message>
    <message>
        <source>Права</source>
        <translation>Rights</translation>
    </message>
    <message>
        <source>Админ</source>
        <translation>Administrator</translation>
    </message>
    <message>
        <source>Операции с деревом|Чтение</source>
        <translation>Tree operations|Read</translation>
    </message>
    <message>
        <source>Операции с деревом|Запись</source>
        <translation>Tree operations|Write</translation>
    </message>
    <message>
        <source>Операции с файлами|Чтение</source>
        <translation>File operations|Read</translation>
    </message>
    <message>
        <source>Операции с файлами|Запись</source>
        <translation>File operations|Write</translation>
    </message>
    <message>
        <source>Операции с файлами|Только свои файлы</source>
        <translation>File operations|Own files only</translation>
    </message>
    <message>
        <source>Примечание</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>Права на ветвь</source>
        <translation>Branch rights</translation>
    </message>
    <message>
        <source>Выбрать пользователя</source>
        <translation>Choose a user</translation>
    </message>
    <message>
        <source>Выбрать права</source>
        <translation>Choose a role</translation>
    </message>
    <message>
        <source>Права</source>
        <comment>role column</comment>
        <translation>Role</translation>
    </message>
</context>
<context>
    <name>TfmQiraUserInfos</name>
    <message>
        <source>О пользователе</source>
        <translation>User information</translation>
    </message>
    <message>
        <source>Параметры</source>
        <translation>Parameter</translation>
    </message>
    <message>
        <source>Значение</source>
        <translation>Value</translation>
    </message>
</context>
<context>
    <name>TfmQiraUsers</name>
    <message>
        <source>ID пользователя</source>
        <translation>User ID</translation>
    </message>
    <message>
        <source>Логин</source>
        <translation>User name</translation>
    </message>
    <message>
        <source>Права</source>
        <translation>Role</translation>
    </message>
    <message>
        <source>Вкл.</source>
        <translation>On</translation>
    </message>
    <message>
        <source>MD5 Пароля</source>
        <translation>Password MD5</translation>
    </message>
    <message>
        <source>Примечание</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>Фамилия</source>
        <translation>Surname</translation>
    </message>
    <message>
        <source>Имя</source>
        <translation>First name</translation>
    </message>
    <message>
        <source>Отчество</source>
        <translation>Middle name</translation>
    </message>
    <message>
        <source>Компания</source>
        <translation>Company</translation>
    </message>
    <message>
        <source>Должность</source>
        <translation>Job title</translation>
    </message>
    <message>
        <source>Последний вход</source>
        <translation>Last sign-in</translation>
    </message>
    <message>
        <source>Контакты|Email</source>
        <translation>Contacts|Email</translation>
    </message>
    <message>
        <source>Контакты|Телефон</source>
        <translation>Contacts|Phone</translation>
    </message>
    <message>
        <source>Сортировка</source>
        <translation>Sort order</translation>
    </message>
    <message>
        <source>Пользователи</source>
        <translation>Users</translation>
    </message>
    <message>
        <source>Задать пароль</source>
        <translation>Set password</translation>
    </message>
</context>
<context>
    <name>TfmUpdateForms</name>
    <message>
        <source>Обновление программы</source>
        <translation>Program update</translation>
    </message>
</context>
<context>
    <name>TfmZxLogins</name>
    <message>
        <source>Авторизація</source>
        <translation>Sign in</translation>
    </message>
    <message>
        <source>Пользователь</source>
        <translation>User name</translation>
    </message>
    <message>
        <source>Пароль</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Запомнить пароль</source>
        <translation>Remember password</translation>
    </message>
    <message>
        <source>Войти</source>
        <translation>Sign in</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Версія: %1</source>
        <translation>Version: %1</translation>
    </message>
    <message>
        <source>Логин не может быть пустым!</source>
        <translation>The user name cannot be empty!</translation>
    </message>
    <message>
        <source>Пароль не может быть пустым!</source>
        <translation>The password cannot be empty!</translation>
    </message>
</context>
<context>
    <name>TfmZxSetPasswds</name>
    <message>
        <source>Установка пароля</source>
        <translation>Set password</translation>
    </message>
    <message>
        <source>Пароль</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Повторите пароль</source>
        <translation>Repeat password</translation>
    </message>
    <message>
        <source>Установить пароль</source>
        <translation>Set password</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Пароль не может быть пустым!</source>
        <translation>The password cannot be empty!</translation>
    </message>
    <message>
        <source>Укажите пароль во 2-м поле!</source>
        <translation>Enter the password in the second box as well!</translation>
    </message>
    <message>
        <source>Введенные пароли не совпадают в обоих полях!<byte value="xd"/>Укажите одинаковый пароль в обоих полях.</source>
        <translation>The passwords in the two boxes do not match!<byte value="xd"/>Enter the same password in both boxes.</translation>
    </message>
</context>
<context>
    <name>TfmzxError_Wins</name>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>Tfmzxeditor</name>
    <message>
        <source>Редактор</source>
        <translation>Editor</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>Tfmzxsel_designs</name>
    <message>
        <source>Выбор дизайна</source>
        <translation>Choose a design</translation>
    </message>
    <message>
        <source>Название дизайна</source>
        <translation>Design name</translation>
    </message>
    <message>
        <source>Выбрать</source>
        <translation>Choose</translation>
    </message>
    <message>
        <source>Отменить</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Просмотреть</source>
        <translation>Preview</translation>
    </message>
</context>
<context>
    <name>TfrmZxUpdates</name>
    <message>
        <source>Подключение к системе обновления</source>
        <translation>Connection to the update system</translation>
    </message>
    <message>
        <source>Подключиться</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>Подключиться к системе обновления</source>
        <translation>Connect to the update system</translation>
    </message>
    <message>
        <source>&amp;Сервер</source>
        <translation>&amp;Server</translation>
    </message>
    <message>
        <source>&amp;Порт</source>
        <translation>&amp;Port</translation>
    </message>
    <message>
        <source>П&amp;ротокол</source>
        <translation>P&amp;rotocol</translation>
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
        <source>Ход получения обновления</source>
        <translation>Update download progress</translation>
    </message>
    <message>
        <source>Не удалось подключиться к центу обновлений! <byte value="xd"/>Из-за этого могут быть проблемы с получением обновления программного обеспечения.<byte value="xd"/><byte value="xd"/>%1</source>
        <translation>Could not connect to the update centre! <byte value="xd"/>This may cause problems with getting software updates.<byte value="xd"/><byte value="xd"/>%1</translation>
    </message>
</context>
<context>
    <name>TzxdmApps</name>
    <message>
        <source>Режим редактирования</source>
        <translation>Edit mode</translation>
    </message>
    <message>
        <source>Режим поиска</source>
        <translation>Search mode</translation>
    </message>
</context>
<context>
    <name>Tzxforms</name>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Приложение сворачивается в трей. Двойной клик на иконке приложения возле часов развернет обратно окно.</source>
        <translation>The application has been minimised to the tray. Double-click its icon next to the clock to bring the window back.</translation>
    </message>
</context>
<context>
    <name>ZxReleaseSignature</name>
    <message>
        <source>Не удается открыть файл &quot;%1&quot;: %2</source>
        <translation>Cannot open the file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>SHA-512 недоступен</source>
        <translation>SHA-512 is not available</translation>
    </message>
    <message>
        <source>Ошибка чтения файла &quot;%1&quot;: %2</source>
        <translation>Could not read the file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>Ключ проверки обновлений не является ключом Ed25519</source>
        <translation>The update verification key is not an Ed25519 key</translation>
    </message>
    <message>
        <source>Проверка подписи Ed25519 недоступна</source>
        <translation>Ed25519 signature verification is not available</translation>
    </message>
</context>
<context>
    <name>ZxStrUtils</name>
    <message>
        <source>Сохранение файлов %1</source>
        <translation>Saving files: %1</translation>
    </message>
</context>
<context>
    <name>ZxUnzip</name>
    <message>
        <source>Файл &quot;%1&quot; не является архивом ZIP: %2</source>
        <translation>The file &quot;%1&quot; is not a ZIP archive: %2</translation>
    </message>
    <message>
        <source>Архив содержит недопустимый элемент &quot;%1&quot;: %2</source>
        <translation>The archive contains a forbidden entry &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>пустое имя</source>
        <translation>empty name</translation>
    </message>
    <message>
        <source>абсолютный путь</source>
        <translation>absolute path</translation>
    </message>
    <message>
        <source>обратная косая черта в имени</source>
        <translation>backslash in the name</translation>
    </message>
    <message>
        <source>путь с именем диска</source>
        <translation>path with a drive name</translation>
    </message>
    <message>
        <source>выход за пределы папки распаковки</source>
        <translation>it leads outside the folder being unpacked into</translation>
    </message>
    <message>
        <source>управляющий символ в имени</source>
        <translation>control character in the name</translation>
    </message>
    <message>
        <source>Архив содержит больше %1 элементов</source>
        <translation>The archive contains more than %1 entries</translation>
    </message>
    <message>
        <source>Элемент %1 архива не читается</source>
        <translation>Archive entry %1 cannot be read</translation>
    </message>
    <message>
        <source>Архив содержит недопустимый элемент &quot;%1&quot;: ссылка</source>
        <translation>The archive contains a forbidden entry &quot;%1&quot;: a link</translation>
    </message>
    <message>
        <source>Распакованный архив больше %1 байт</source>
        <translation>The unpacked archive is larger than %1 bytes</translation>
    </message>
    <message>
        <source>Элемент &quot;%1&quot; сжат в %2 раз сильнее допустимого: архив похож на ZIP-бомбу</source>
        <translation>The entry &quot;%1&quot; is compressed %2 times, more than allowed: the archive looks like a ZIP bomb</translation>
    </message>
    <message>
        <source>Элемент &quot;%1&quot; архива не открывается: %2</source>
        <translation>The archive entry &quot;%1&quot; cannot be opened: %2</translation>
    </message>
    <message>
        <source>Не удается создать файл &quot;%1&quot;: %2</source>
        <translation>Cannot create the file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>Элемент &quot;%1&quot; архива поврежден: %2</source>
        <translation>The archive entry &quot;%1&quot; is damaged: %2</translation>
    </message>
    <message>
        <source>Элемент &quot;%1&quot; архива больше объявленного размера</source>
        <translation>The archive entry &quot;%1&quot; is larger than its declared size</translation>
    </message>
    <message>
        <source>Ошибка записи файла &quot;%1&quot;: %2</source>
        <translation>Could not write the file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>Элемент &quot;%1&quot; архива меньше объявленного размера</source>
        <translation>The archive entry &quot;%1&quot; is smaller than its declared size</translation>
    </message>
    <message>
        <source>Не удается очистить папку &quot;%1&quot;</source>
        <translation>Cannot clear the folder &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Не удается создать папку &quot;%1&quot;</source>
        <translation>Cannot create the folder &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Архив содержит недопустимый элемент &quot;%1&quot;</source>
        <translation>The archive contains a forbidden entry &quot;%1&quot;</translation>
    </message>
</context>
</TS>
