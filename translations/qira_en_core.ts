<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="ru_RU">
<context>
    <name>QiraInfo</name>
    <message>
        <source>ожидался объект JSON</source>
        <translation>a JSON object was expected</translation>
    </message>
    <message>
        <source>Функция %1. Ошибка выполнения функции.</source>
        <translation>Function %1. The function failed.</translation>
    </message>
    <message>
        <source>Запись фильтра: член &quot;%1&quot; должен быть строкой</source>
        <translation>Filter record: member &quot;%1&quot; must be a string</translation>
    </message>
    <message>
        <source>Запись фильтра: член &quot;%1&quot; содержит символ NUL</source>
        <translation>Filter record: member &quot;%1&quot; contains a NUL character</translation>
    </message>
    <message>
        <source>Запись фильтра: член &quot;%1&quot; содержит половину суррогатной пары без пары</source>
        <translation>Filter record: member &quot;%1&quot; contains half of a surrogate pair without its other half</translation>
    </message>
    <message>
        <source>Запись фильтра: член &quot;%1&quot; должен быть true или false</source>
        <translation>Filter record: member &quot;%1&quot; must be true or false</translation>
    </message>
    <message>
        <source>Запись фильтра: член &quot;%1&quot; должен быть целым числом</source>
        <translation>Filter record: member &quot;%1&quot; must be an integer</translation>
    </message>
</context>
<context>
    <name>TZxBlockingSocket</name>
    <message>
        <source>Сервер %1 не ответил на подключение за %2 мс</source>
        <translation>Server %1 did not answer the connection within %2 ms</translation>
    </message>
    <message>
        <source>Не удалось подключиться к серверу %1: %2</source>
        <translation>Could not connect to server %1: %2</translation>
    </message>
    <message>
        <source>Сертификат сервера %1 не прошел проверку, соединение закрыто, ничего не отправлено: %2</source>
        <translation>The certificate of server %1 failed verification; the connection was closed and nothing was sent: %2</translation>
    </message>
    <message>
        <source>Сервер %1 не завершил установку защищенного соединения за %2 мс</source>
        <translation>Server %1 did not complete the secure connection within %2 ms</translation>
    </message>
    <message>
        <source>Не удалось установить защищенное соединение с сервером %1: %2</source>
        <translation>Could not establish a secure connection with server %1: %2</translation>
    </message>
    <message>
        <source>Сервер %1 не ответил за %2 мс (%3)</source>
        <translation>Server %1 did not answer within %2 ms (%3)</translation>
    </message>
    <message>
        <source>Соединение с сервером %1 прервано (%2): %3</source>
        <translation>The connection to server %1 was broken (%2): %3</translation>
    </message>
    <message>
        <source>Нет соединения с сервером %1</source>
        <translation>No connection to server %1</translation>
    </message>
    <message>
        <source>отправка запроса</source>
        <translation>sending the request</translation>
    </message>
    <message>
        <source>ожидание ответа</source>
        <translation>waiting for the reply</translation>
    </message>
    <message>
        <source>чтение ответа</source>
        <translation>reading the reply</translation>
    </message>
</context>
<context>
    <name>TZxChangeStreamReader</name>
    <message>
        <source>Ожидался поток изменений, получен образ таблиц</source>
        <translation>A change stream was expected, but a table image was received</translation>
    </message>
</context>
<context>
    <name>TZxConnection</name>
    <message>
        <source>Неверный порт сервера: &quot;%1&quot;</source>
        <translation>Invalid server port: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Неизвестный протокол подключения: &quot;%1&quot; (ожидается tcp/ip, http или https)</source>
        <translation>Unknown connection protocol: &quot;%1&quot; (tcp/ip, http or https expected)</translation>
    </message>
    <message>
        <source>Пароль передается только как MD5-дайджест (32 строчные шестнадцатеричные цифры)</source>
        <translation>The password is sent only as an MD5 digest (32 lowercase hexadecimal digits)</translation>
    </message>
    <message>
        <source>Нет соединения с сервером</source>
        <translation>No connection to the server</translation>
    </message>
    <message>
        <source>Запрос (%1 байт) превышает предел %2 байт</source>
        <translation>The request (%1 bytes) exceeds the limit of %2 bytes</translation>
    </message>
    <message>
        <source>Сервер прислал &quot;%1&quot; вместо &quot;%2&quot;</source>
        <translation>The server sent &quot;%1&quot; instead of &quot;%2&quot;</translation>
    </message>
    <message>
        <source>Ответ сервера относится к другому запросу (%1 вместо %2)</source>
        <translation>The server&apos;s reply belongs to another request (%1 instead of %2)</translation>
    </message>
    <message>
        <source>Сервер выбрал версию протокола %1, поддерживается %2</source>
        <translation>The server chose protocol version %1; version %2 is supported</translation>
    </message>
</context>
<context>
    <name>TZxDataset</name>
    <message>
        <source>просмотра</source>
        <translation>browse</translation>
    </message>
    <message>
        <source>редактирования</source>
        <translation>edit</translation>
    </message>
    <message>
        <source>вставки</source>
        <translation>insert</translation>
    </message>
    <message>
        <source>Столбец &apos;%1&apos; повторяется</source>
        <translation>Column &apos;%1&apos; is repeated</translation>
    </message>
    <message>
        <source>Набор данных</source>
        <translation>Dataset</translation>
    </message>
    <message>
        <source>Набор данных &apos;%1&apos;</source>
        <translation>Dataset &apos;%1&apos;</translation>
    </message>
    <message>
        <source>%1: нет поля с номером %2</source>
        <translation>%1: there is no field number %2</translation>
    </message>
    <message>
        <source>%1: поле &apos;%2&apos; не найдено</source>
        <translation>%1: field &apos;%2&apos; not found</translation>
    </message>
    <message>
        <source>%1: слишком много строк</source>
        <translation>%1: too many rows</translation>
    </message>
    <message>
        <source>Ожидался образ таблиц, получен поток изменений</source>
        <translation>A table image was expected, but a change stream was received</translation>
    </message>
    <message>
        <source>%1: имя таблицы не задано, а в образе их несколько (%2)</source>
        <translation>%1: no table name is set, and the image holds several tables (%2)</translation>
    </message>
    <message>
        <source>В образе нет таблицы &apos;%1&apos; (есть: %2)</source>
        <translation>The image has no table &apos;%1&apos; (it has: %2)</translation>
    </message>
    <message>
        <source>ни одной</source>
        <translation>none</translation>
    </message>
    <message>
        <source>%1: имя таблицы не задано, а таблиц в наборе %2</source>
        <translation>%1: no table name is set, and the set holds %2 tables</translation>
    </message>
    <message>
        <source>Таблица &apos;%1&apos;, строка %2: %3 значений вместо %4</source>
        <translation>Table &apos;%1&apos;, row %2: %3 values instead of %4</translation>
    </message>
    <message>
        <source>Таблица &apos;%1&apos;, строка %2: %3</source>
        <translation>Table &apos;%1&apos;, row %2: %3</translation>
    </message>
    <message>
        <source>снимок таблицы</source>
        <translation>a table snapshot</translation>
    </message>
    <message>
        <source>образ таблицы</source>
        <translation>the table image</translation>
    </message>
    <message>
        <source>поток изменений</source>
        <translation>the change stream</translation>
    </message>
    <message>
        <source>%1: %2 нельзя выполнять из обработчика события</source>
        <translation>%1: %2 cannot be run from an event handler</translation>
    </message>
    <message>
        <source>%1 в режиме %2: %3 нельзя получить, пока изменение не записано или не отменено</source>
        <translation>%1 is in %2 mode: %3 is not available until the change is posted or cancelled</translation>
    </message>
    <message>
        <source>%1: нет строки %2 (строк %3)</source>
        <translation>%1: there is no row %2 (%3 rows)</translation>
    </message>
    <message>
        <source>%1 не в режиме редактирования или вставки: поле &apos;%2&apos; изменить нельзя</source>
        <translation>%1 is not in edit or insert mode: field &apos;%2&apos; cannot be changed</translation>
    </message>
    <message>
        <source>%1: поле &apos;%2&apos; только для чтения</source>
        <translation>%1: field &apos;%2&apos; is read-only</translation>
    </message>
    <message>
        <source>%1 пуст: нечего редактировать</source>
        <translation>%1 is empty: there is nothing to edit</translation>
    </message>
    <message>
        <source>%1: нет столбцов, вставлять некуда</source>
        <translation>%1: there are no columns to insert into</translation>
    </message>
    <message>
        <source>%1 пуст: нечего удалять</source>
        <translation>%1 is empty: there is nothing to delete</translation>
    </message>
    <message>
        <source>%1: нет строки %2</source>
        <translation>%1: there is no row %2</translation>
    </message>
    <message>
        <source>слияние журнала изменений</source>
        <translation>merging the change log</translation>
    </message>
    <message>
        <source>отмена изменения строки</source>
        <translation>reverting a row change</translation>
    </message>
</context>
<context>
    <name>TZxDatasetContainer</name>
    <message>
        <source>Таблица &apos;%1&apos; уже есть в наборе</source>
        <translation>Table &apos;%1&apos; is already in the set</translation>
    </message>
    <message>
        <source>В образе нет таблицы &apos;%1&apos; (есть: %2)</source>
        <translation>The image has no table &apos;%1&apos; (it has: %2)</translation>
    </message>
    <message>
        <source>ни одной</source>
        <translation>none</translation>
    </message>
    <message>
        <source>Ожидался образ таблиц, получен поток изменений</source>
        <translation>A table image was expected, but a change stream was received</translation>
    </message>
</context>
<context>
    <name>TZxField</name>
    <message>
        <source>Поле &apos;%1&apos;: &apos;%2&apos; не является целым числом</source>
        <translation>Field &apos;%1&apos;: &apos;%2&apos; is not an integer</translation>
    </message>
    <message>
        <source>Поле &apos;%1&apos;: &apos;%2&apos; не является числом</source>
        <translation>Field &apos;%1&apos;: &apos;%2&apos; is not a number</translation>
    </message>
    <message>
        <source>Поле &apos;%1&apos; типа %2 не может быть картинкой</source>
        <translation>Field &apos;%1&apos; of type %2 cannot hold a picture</translation>
    </message>
</context>
<context>
    <name>TZxFieldDef</name>
    <message>
        <source>Поле &apos;%1&apos;: %2</source>
        <translation>Field &apos;%1&apos;: %2</translation>
    </message>
    <message>
        <source>число %1 вне допустимого диапазона</source>
        <translation>the number %1 is out of range</translation>
    </message>
    <message>
        <source>%1 не является целым числом</source>
        <translation>%1 is not an integer</translation>
    </message>
    <message>
        <source>%1 нельзя записать в целочисленное поле</source>
        <translation>%1 cannot be stored in an integer field</translation>
    </message>
    <message>
        <source>число %1 не помещается в 32 бита</source>
        <translation>the number %1 does not fit in 32 bits</translation>
    </message>
    <message>
        <source>%1 не является логическим значением</source>
        <translation>%1 is not a Boolean value</translation>
    </message>
    <message>
        <source>%1 не является логическим значением (0 или 1)</source>
        <translation>%1 is not a Boolean value (0 or 1)</translation>
    </message>
    <message>
        <source>%1 нельзя записать в логическое поле</source>
        <translation>%1 cannot be stored in a Boolean field</translation>
    </message>
    <message>
        <source>%1 нельзя записать в текстовое поле</source>
        <translation>%1 cannot be stored in a text field</translation>
    </message>
    <message>
        <source>текст из %1 символов длиннее допустимых %2</source>
        <translation>the text of %1 characters is longer than the allowed %2</translation>
    </message>
    <message>
        <source>текст содержит непарный суррогатный символ</source>
        <translation>the text contains an unpaired surrogate character</translation>
    </message>
    <message>
        <source>%1 не является конечным числом</source>
        <translation>%1 is not a finite number</translation>
    </message>
    <message>
        <source>%1 нельзя записать в десятичное поле</source>
        <translation>%1 cannot be stored in a decimal field</translation>
    </message>
    <message>
        <source>%1 нельзя записать в поле даты и времени</source>
        <translation>%1 cannot be stored in a date and time field</translation>
    </message>
    <message>
        <source>%1 не является датой и временем</source>
        <translation>%1 is not a date and time</translation>
    </message>
    <message>
        <source>дата %1 вне диапазона 0001–9999 годов</source>
        <translation>the date %1 is outside the years 0001–9999</translation>
    </message>
    <message>
        <source>%1 нельзя записать в двоичное поле</source>
        <translation>%1 cannot be stored in a binary field</translation>
    </message>
    <message>
        <source>Столбец без имени</source>
        <translation>A column without a name</translation>
    </message>
    <message>
        <source>Имя столбца %1 содержит непарный суррогатный символ</source>
        <translation>Column name %1 contains an unpaired surrogate character</translation>
    </message>
    <message>
        <source>Столбец %1: недопустимая длина %2</source>
        <translation>Column %1: invalid length %2</translation>
    </message>
    <message>
        <source>Столбец %1 типа %2 не имеет длины</source>
        <translation>Column %1 of type %2 has no length</translation>
    </message>
    <message>
        <source>Столбец %1: недопустимые точность %2 и масштаб %3</source>
        <translation>Column %1: invalid precision %2 and scale %3</translation>
    </message>
    <message>
        <source>Столбец %1 типа %2 не имеет точности и масштаба</source>
        <translation>Column %1 of type %2 has no precision or scale</translation>
    </message>
    <message>
        <source>Столбец %1: неизвестные признаки</source>
        <translation>Column %1: unknown flags</translation>
    </message>
    <message>
        <source>Неизвестный тип столбца &apos;%1&apos;</source>
        <translation>Unknown column type &apos;%1&apos;</translation>
    </message>
    <message>
        <source>&apos;%1&apos; не является десятичным числом: %2</source>
        <translation>&apos;%1&apos; is not a decimal number: %2</translation>
    </message>
    <message>
        <source>ожидались цифры</source>
        <translation>digits were expected</translation>
    </message>
    <message>
        <source>ожидался порядок</source>
        <translation>an exponent was expected</translation>
    </message>
    <message>
        <source>лишние символы</source>
        <translation>extra characters</translation>
    </message>
    <message>
        <source>больше %1 знаков после точки</source>
        <translation>more than %1 digits after the point</translation>
    </message>
    <message>
        <source>больше %1 знаков до точки</source>
        <translation>more than %1 digits before the point</translation>
    </message>
</context>
<context>
    <name>TZxHttpChannel</name>
    <message>
        <source>Нет соединения с сервером %1:%2</source>
        <translation>No connection to server %1:%2</translation>
    </message>
    <message>
        <source>Неверный ответ HTTP от сервера %1: слишком длинный заголовок</source>
        <translation>Invalid HTTP reply from server %1: the header is too long</translation>
    </message>
    <message>
        <source>Неверный ответ HTTP от сервера %1: %2</source>
        <translation>Invalid HTTP reply from server %1: %2</translation>
    </message>
    <message>
        <source>Ответ сервера (%1 байт) превышает предел %2 байт</source>
        <translation>The server&apos;s reply (%1 bytes) exceeds the limit of %2 bytes</translation>
    </message>
    <message>
        <source>Сервер %1 прислал больше, чем объявил в Content-Length</source>
        <translation>Server %1 sent more than it declared in Content-Length</translation>
    </message>
    <message>
        <source>Сервер %1 ответил HTTP %2 %3</source>
        <translation>Server %1 answered HTTP %2 %3</translation>
    </message>
</context>
<context>
    <name>TZxImageReader</name>
    <message>
        <source>целое число</source>
        <translation>integer</translation>
    </message>
    <message>
        <source>двоичная строка</source>
        <translation>byte string</translation>
    </message>
    <message>
        <source>текстовая строка</source>
        <translation>text string</translation>
    </message>
    <message>
        <source>массив</source>
        <translation>array</translation>
    </message>
    <message>
        <source>словарь</source>
        <translation>map</translation>
    </message>
    <message>
        <source>тег %1</source>
        <translation>tag %1</translation>
    </message>
    <message>
        <source>логическое значение</source>
        <translation>Boolean value</translation>
    </message>
    <message>
        <source>простое значение</source>
        <translation>simple value</translation>
    </message>
    <message>
        <source>число с плавающей точкой</source>
        <translation>floating-point number</translation>
    </message>
    <message>
        <source>конец данных</source>
        <translation>end of data</translation>
    </message>
    <message>
        <source>десятичное число текстом</source>
        <translation>decimal number as text</translation>
    </message>
    <message>
        <source>дата и время (тег 0)</source>
        <translation>date and time (tag 0)</translation>
    </message>
    <message>
        <source>значение</source>
        <translation>value</translation>
    </message>
    <message>
        <source>строка</source>
        <translation>row</translation>
    </message>
    <message>
        <source>изменение</source>
        <translation>change</translation>
    </message>
    <message>
        <source>состояние</source>
        <translation>state</translation>
    </message>
    <message>
        <source>исходные значения</source>
        <translation>original values</translation>
    </message>
    <message>
        <source>новые значения</source>
        <translation>new values</translation>
    </message>
    <message>
        <source>Образ набора данных пуст</source>
        <translation>The dataset image is empty</translation>
    </message>
    <message>
        <source>Образ набора данных слишком велик: %1 байт, допускается не более %2</source>
        <translation>The dataset image is too large: %1 bytes, at most %2 are allowed</translation>
    </message>
    <message>
        <source>таблица &apos;%1&apos;</source>
        <translation>table &apos;%1&apos;</translation>
    </message>
    <message>
        <source>, строка %1</source>
        <translation>, row %1</translation>
    </message>
    <message>
        <source>, столбец &apos;%1&apos;</source>
        <translation>, column &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Образ набора данных повреждён: %1%2 (байт %3)</source>
        <translation>The dataset image is damaged: %1%2 (byte %3)</translation>
    </message>
    <message>
        <source>данные оборвались</source>
        <translation>the data ends too early</translation>
    </message>
    <message>
        <source>текст не в кодировке UTF-8</source>
        <translation>the text is not in UTF-8</translation>
    </message>
    <message>
        <source>длина элемента больше допустимой</source>
        <translation>the element is longer than allowed</translation>
    </message>
    <message>
        <source>ошибка CBOR: %1</source>
        <translation>CBOR error: %1</translation>
    </message>
    <message>
        <source>%1: ожидался массив, получено: %2</source>
        <translation>%1: an array was expected, found: %2</translation>
    </message>
    <message>
        <source>%1: объявлено %2 элементов, а данных меньше</source>
        <translation>%1: %2 elements were declared, but the data is shorter</translation>
    </message>
    <message>
        <source>%1: ожидался словарь, получено: %2</source>
        <translation>%1: a map was expected, found: %2</translation>
    </message>
    <message>
        <source>%1: объявлено %2 ключей, а данных меньше</source>
        <translation>%1: %2 keys were declared, but the data is shorter</translation>
    </message>
    <message>
        <source>%1: ожидалась текстовая строка, получено: %2</source>
        <translation>%1: a text string was expected, found: %2</translation>
    </message>
    <message>
        <source>%1: строка неопределённой длины</source>
        <translation>%1: a string of indefinite length</translation>
    </message>
    <message>
        <source>%1: объявлена строка в %2 байт, а данных меньше</source>
        <translation>%1: a string of %2 bytes was declared, but the data is shorter</translation>
    </message>
    <message>
        <source>%1: строка в %2 байт длиннее допустимых %3</source>
        <translation>%1: a string of %2 bytes is longer than the allowed %3</translation>
    </message>
    <message>
        <source>%1: строка не прочитана</source>
        <translation>%1: the string could not be read</translation>
    </message>
    <message>
        <source>%1: ожидалась двоичная строка, получено: %2</source>
        <translation>%1: a byte string was expected, found: %2</translation>
    </message>
    <message>
        <source>%1: объявлено %2 байт, а данных меньше</source>
        <translation>%1: %2 bytes were declared, but the data is shorter</translation>
    </message>
    <message>
        <source>%1: число %2 не помещается в 64 бита</source>
        <translation>%1: the number %2 does not fit in 64 bits</translation>
    </message>
    <message>
        <source>%1: отрицательное число не помещается в 64 бита</source>
        <translation>%1: a negative number does not fit in 64 bits</translation>
    </message>
    <message>
        <source>%1: ожидалось целое число, получено: %2</source>
        <translation>%1: an integer was expected, found: %2</translation>
    </message>
    <message>
        <source>ключ</source>
        <translation>key</translation>
    </message>
    <message>
        <source>нет ключа &apos;%1&apos;</source>
        <translation>no key &apos;%1&apos;</translation>
    </message>
    <message>
        <source>ожидался ключ &apos;%1&apos;, получен &apos;%2&apos;</source>
        <translation>key &apos;%1&apos; was expected, found &apos;%2&apos;</translation>
    </message>
    <message>
        <source>документ</source>
        <translation>document</translation>
    </message>
    <message>
        <source>это не образ набора данных (нет &quot;format&quot;: &quot;%1&quot;)</source>
        <translation>this is not a dataset image (no &quot;format&quot;: &quot;%1&quot;)</translation>
    </message>
    <message>
        <source>Версия %1 образа набора данных не поддерживается (известна версия %2)</source>
        <translation>Version %1 of the dataset image is not supported (version %2 is known)</translation>
    </message>
    <message>
        <source>неизвестный вид документа &apos;%1&apos;</source>
        <translation>unknown document kind &apos;%1&apos;</translation>
    </message>
    <message>
        <source>столбец %1</source>
        <translation>column %1</translation>
    </message>
    <message>
        <source>ключ &apos;%1&apos; столбца повторяется</source>
        <translation>column key &apos;%1&apos; is repeated</translation>
    </message>
    <message>
        <source>имя столбца</source>
        <translation>column name</translation>
    </message>
    <message>
        <source>тип столбца</source>
        <translation>column type</translation>
    </message>
    <message>
        <source>недопустимое значение &apos;%1&apos;: %2</source>
        <translation>invalid value of &apos;%1&apos;: %2</translation>
    </message>
    <message>
        <source>признак</source>
        <translation>flag</translation>
    </message>
    <message>
        <source>неизвестный признак столбца &apos;%1&apos;</source>
        <translation>unknown column flag &apos;%1&apos;</translation>
    </message>
    <message>
        <source>неизвестный ключ столбца &apos;%1&apos;</source>
        <translation>unknown column key &apos;%1&apos;</translation>
    </message>
    <message>
        <source>у столбца %1 нет имени или типа</source>
        <translation>column %1 has no name or type</translation>
    </message>
    <message>
        <source>имя столбца длиннее %1 символов</source>
        <translation>the column name is longer than %1 characters</translation>
    </message>
    <message>
        <source>столбец &apos;%1&apos; типа %2: ключи size/precision/scale не соответствуют типу</source>
        <translation>column &apos;%1&apos; of type %2: the size/precision/scale keys do not match the type</translation>
    </message>
    <message>
        <source>ожидалось: %1 или null, получено: %2</source>
        <translation>expected: %1 or null, found: %2</translation>
    </message>
    <message>
        <source>текст из %1 символов длиннее допустимых %2</source>
        <translation>the text of %1 characters is longer than the allowed %2</translation>
    </message>
    <message>
        <source>число %1 не помещается в 32 бита</source>
        <translation>the number %1 does not fit in 32 bits</translation>
    </message>
    <message>
        <source>&apos;%1&apos; не является датой и временем RFC 3339 с годом 0001–9999</source>
        <translation>&apos;%1&apos; is not an RFC 3339 date and time with a year from 0001 to 9999</translation>
    </message>
    <message>
        <source>значений больше допустимых %1</source>
        <translation>more values than the allowed %1</translation>
    </message>
    <message>
        <source>%1: значений больше, чем столбцов (%2)</source>
        <translation>%1: more values than columns (%2)</translation>
    </message>
    <message>
        <source>%1: %2 значений вместо %3</source>
        <translation>%1: %2 values instead of %3</translation>
    </message>
    <message>
        <source>Поток изменений читается по изменениям, а не по строкам</source>
        <translation>A change stream is read by changes, not by rows</translation>
    </message>
    <message>
        <source>Образ таблиц читается по строкам, а не по изменениям</source>
        <translation>A table image is read by rows, not by changes</translation>
    </message>
    <message>
        <source>изменение без состояния</source>
        <translation>a change without a state</translation>
    </message>
    <message>
        <source>неизвестное состояние строки &apos;%1&apos;</source>
        <translation>unknown row state &apos;%1&apos;</translation>
    </message>
    <message>
        <source>в изменении нет части &apos;%1&apos;</source>
        <translation>the change has no &apos;%1&apos; part</translation>
    </message>
    <message>
        <source>у строки в состоянии %1 часть &apos;%2&apos; должна быть null</source>
        <translation>for a row in state %1 the &apos;%2&apos; part must be null</translation>
    </message>
    <message>
        <source>в изменении больше трёх элементов</source>
        <translation>the change has more than three elements</translation>
    </message>
    <message>
        <source>лишний ключ в таблице</source>
        <translation>an extra key in the table</translation>
    </message>
    <message>
        <source>лишний ключ в документе</source>
        <translation>an extra key in the document</translation>
    </message>
    <message>
        <source>лишние байты после документа</source>
        <translation>extra bytes after the document</translation>
    </message>
    <message>
        <source>таблиц больше допустимых %1</source>
        <translation>more tables than the allowed %1</translation>
    </message>
    <message>
        <source>таблица %1</source>
        <translation>table %1</translation>
    </message>
    <message>
        <source>имя таблицы</source>
        <translation>table name</translation>
    </message>
    <message>
        <source>пустое имя таблицы</source>
        <translation>an empty table name</translation>
    </message>
    <message>
        <source>имя таблицы длиннее %1 символов</source>
        <translation>the table name is longer than %1 characters</translation>
    </message>
    <message>
        <source>таблица &apos;%1&apos; повторяется</source>
        <translation>table &apos;%1&apos; is repeated</translation>
    </message>
    <message>
        <source>столбцов больше допустимых %1</source>
        <translation>more columns than the allowed %1</translation>
    </message>
    <message>
        <source>столбец &apos;%1&apos; повторяется</source>
        <translation>column &apos;%1&apos; is repeated</translation>
    </message>
    <message>
        <source>в таблице нет столбцов</source>
        <translation>the table has no columns</translation>
    </message>
</context>
<context>
    <name>TZxImageWriter</name>
    <message>
        <source>Запись образа: таблица &apos;%1&apos; начата не вовремя</source>
        <translation>Writing the image: table &apos;%1&apos; was started out of turn</translation>
    </message>
    <message>
        <source>Запись образа: таблиц больше объявленных %1</source>
        <translation>Writing the image: more tables than the declared %1</translation>
    </message>
    <message>
        <source>Запись образа: недопустимое имя таблицы &apos;%1&apos;</source>
        <translation>Writing the image: invalid table name &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Запись образа: в таблице &apos;%1&apos; нет столбцов</source>
        <translation>Writing the image: table &apos;%1&apos; has no columns</translation>
    </message>
    <message>
        <source>Запись образа: таблица &apos;%1&apos; повторяется</source>
        <translation>Writing the image: table &apos;%1&apos; is repeated</translation>
    </message>
    <message>
        <source>Запись образа: столбец &apos;%1&apos; повторяется в таблице &apos;%2&apos;</source>
        <translation>Writing the image: column &apos;%1&apos; is repeated in table &apos;%2&apos;</translation>
    </message>
    <message>
        <source>Запись образа: строка вне таблицы</source>
        <translation>Writing the image: a row outside a table</translation>
    </message>
    <message>
        <source>Запись образа: в таблице &apos;%1&apos; строк больше объявленных %2</source>
        <translation>Writing the image: table &apos;%1&apos; has more rows than the declared %2</translation>
    </message>
    <message>
        <source>Запись образа: в строке %1 таблицы &apos;%2&apos; %3 значений вместо %4</source>
        <translation>Writing the image: row %1 of table &apos;%2&apos; has %3 values instead of %4</translation>
    </message>
    <message>
        <source>Таблица &apos;%1&apos;, строка %2: %3</source>
        <translation>Table &apos;%1&apos;, row %2: %3</translation>
    </message>
    <message>
        <source>Запись образа: поток изменений не содержит строк таблицы</source>
        <translation>Writing the image: a change stream holds no table rows</translation>
    </message>
    <message>
        <source>Запись образа: образ таблиц не содержит изменений</source>
        <translation>Writing the image: a table image holds no changes</translation>
    </message>
    <message>
        <source>Запись образа: неизменённая строка в потоке изменений</source>
        <translation>Writing the image: an unchanged row in a change stream</translation>
    </message>
    <message>
        <source>Запись образа: нет начатой таблицы</source>
        <translation>Writing the image: no table has been started</translation>
    </message>
    <message>
        <source>Запись образа: в таблице &apos;%1&apos; %2 строк вместо объявленных %3</source>
        <translation>Writing the image: table &apos;%1&apos; has %2 rows instead of the declared %3</translation>
    </message>
    <message>
        <source>Запись образа: образ не закончен</source>
        <translation>Writing the image: the image is not finished</translation>
    </message>
    <message>
        <source>Запись образа: %1 таблиц вместо объявленных %2</source>
        <translation>Writing the image: %1 tables instead of the declared %2</translation>
    </message>
</context>
<context>
    <name>TZxIniFile</name>
    <message>
        <source>Не удается записать файл настроек &quot;%1&quot;: %2</source>
        <translation>Could not write the settings file &quot;%1&quot;: %2</translation>
    </message>
</context>
<context>
    <name>TZxParam</name>
    <message>
        <source>Параметр &quot;%1&quot; типа %2: %3</source>
        <translation>Parameter &quot;%1&quot; of type %2: %3</translation>
    </message>
    <message>
        <source>&apos;%1&apos; не является целым числом</source>
        <translation>&apos;%1&apos; is not an integer</translation>
    </message>
    <message>
        <source>%1 не помещается в 32-битное целое</source>
        <translation>%1 does not fit in a 32-bit integer</translation>
    </message>
    <message>
        <source>Параметр &quot;%1&quot;: значение не относится к типу %2</source>
        <translation>Parameter &quot;%1&quot;: the value is not of type %2</translation>
    </message>
    <message>
        <source>&apos;%1&apos; не является логическим значением</source>
        <translation>&apos;%1&apos; is not a Boolean value</translation>
    </message>
    <message>
        <source>&apos;%1&apos; не является датой и временем</source>
        <translation>&apos;%1&apos; is not a date and time</translation>
    </message>
    <message>
        <source>целое число сюда не записывается</source>
        <translation>an integer cannot be stored here</translation>
    </message>
    <message>
        <source>логическое значение сюда не записывается</source>
        <translation>a Boolean value cannot be stored here</translation>
    </message>
    <message>
        <source>дата и время сюда не записываются</source>
        <translation>a date and time cannot be stored here</translation>
    </message>
    <message>
        <source>двоичные данные сюда не записываются</source>
        <translation>binary data cannot be stored here</translation>
    </message>
    <message>
        <source>двоичные данные не читаются как текст</source>
        <translation>binary data cannot be read as text</translation>
    </message>
    <message>
        <source>значение не читается как целое число</source>
        <translation>the value cannot be read as an integer</translation>
    </message>
    <message>
        <source>значение не читается как логическое</source>
        <translation>the value cannot be read as a Boolean</translation>
    </message>
    <message>
        <source>значение не читается как дата и время</source>
        <translation>the value cannot be read as a date and time</translation>
    </message>
    <message>
        <source>значение не читается как двоичные данные</source>
        <translation>the value cannot be read as binary data</translation>
    </message>
</context>
<context>
    <name>TZxParams</name>
    <message>
        <source>Параметр &quot;%1&quot; не найден</source>
        <translation>Parameter &quot;%1&quot; not found</translation>
    </message>
</context>
<context>
    <name>TZxRemoteMessage</name>
    <message>
        <source>Неверное сообщение протокола: %1</source>
        <translation>Invalid protocol message: %1</translation>
    </message>
    <message>
        <source>%1: текст содержит одиночный суррогатный символ</source>
        <translation>%1: the text contains a lone surrogate character</translation>
    </message>
    <message>
        <source>Имя параметра</source>
        <translation>Parameter name</translation>
    </message>
    <message>
        <source>Параметр &quot;%1&quot;</source>
        <translation>Parameter &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Параметр &quot;%1&quot;: дата и время вне 0001–9999 годов (UTC)</source>
        <translation>Parameter &quot;%1&quot;: the date and time is outside the years 0001–9999 (UTC)</translation>
    </message>
    <message>
        <source>%1: ожидался текст</source>
        <translation>%1: text was expected</translation>
    </message>
    <message>
        <source>%1: текст не читается</source>
        <translation>%1: the text cannot be read</translation>
    </message>
    <message>
        <source>двоичные данные не читаются</source>
        <translation>the binary data cannot be read</translation>
    </message>
    <message>
        <source>%1: ожидалось целое неотрицательное число</source>
        <translation>%1: a non-negative integer was expected</translation>
    </message>
    <message>
        <source>вложенность слишком глубока</source>
        <translation>the nesting is too deep</translation>
    </message>
    <message>
        <source>Дата и время</source>
        <translation>Date and time</translation>
    </message>
    <message>
        <source>&apos;%1&apos; не является датой и временем вида 2024-05-01T06:30:00.250Z (RFC 3339: секунды обязательны, до трех знаков после точки, смещение Z или ±hh:mm, годы 0001–9999 UTC)</source>
        <translation>&apos;%1&apos; is not a date and time of the form 2024-05-01T06:30:00.250Z (RFC 3339: seconds required, up to three digits after the point, offset Z or ±hh:mm, years 0001–9999 UTC)</translation>
    </message>
    <message>
        <source>после сообщения остались лишние байты</source>
        <translation>extra bytes remain after the message</translation>
    </message>
    <message>
        <source>значение параметра &quot;%1&quot; не относится к типу %2</source>
        <translation>the value of parameter &quot;%1&quot; is not of type %2</translation>
    </message>
    <message>
        <source>параметр: ожидался словарь</source>
        <translation>parameter: a map was expected</translation>
    </message>
    <message>
        <source>Ключ</source>
        <translation>Key</translation>
    </message>
    <message>
        <source>ключ &quot;%1&quot; повторяется</source>
        <translation>key &quot;%1&quot; is repeated</translation>
    </message>
    <message>
        <source>у параметра нет имени</source>
        <translation>a parameter has no name</translation>
    </message>
    <message>
        <source>параметр &quot;%1&quot;: неизвестный тип &quot;%2&quot;</source>
        <translation>parameter &quot;%1&quot;: unknown type &quot;%2&quot;</translation>
    </message>
    <message>
        <source>параметр &quot;%1&quot;: неизвестное направление &quot;%2&quot;</source>
        <translation>parameter &quot;%1&quot;: unknown direction &quot;%2&quot;</translation>
    </message>
    <message>
        <source>у параметра &quot;%1&quot; нет значения</source>
        <translation>parameter &quot;%1&quot; has no value</translation>
    </message>
    <message>
        <source>&quot;params&quot;: ожидался массив</source>
        <translation>&quot;params&quot;: an array was expected</translation>
    </message>
    <message>
        <source>параметр &quot;%1&quot; повторяется</source>
        <translation>parameter &quot;%1&quot; is repeated</translation>
    </message>
    <message>
        <source>пустое сообщение</source>
        <translation>an empty message</translation>
    </message>
    <message>
        <source>ожидался словарь CBOR</source>
        <translation>a CBOR map was expected</translation>
    </message>
    <message>
        <source>нет ключа &quot;msg&quot;</source>
        <translation>no &quot;msg&quot; key</translation>
    </message>
    <message>
        <source>неизвестный вид сообщения &quot;%1&quot;</source>
        <translation>unknown message kind &quot;%1&quot;</translation>
    </message>
    <message>
        <source>в сообщении &quot;%1&quot; нет ключа &quot;%2&quot;</source>
        <translation>the &quot;%1&quot; message has no &quot;%2&quot; key</translation>
    </message>
    <message>
        <source>&quot;id&quot; должно быть не меньше 1</source>
        <translation>&quot;id&quot; must be at least 1</translation>
    </message>
    <message>
        <source>&quot;version&quot; должно быть не меньше 1</source>
        <translation>&quot;version&quot; must be at least 1</translation>
    </message>
    <message>
        <source>пустое имя метода</source>
        <translation>an empty method name</translation>
    </message>
</context>
<context>
    <name>TZxStoredProc</name>
    <message>
        <source>Удаленная процедура &quot;%1&quot; не связана с соединением</source>
        <translation>Remote procedure &quot;%1&quot; is not bound to a connection</translation>
    </message>
    <message>
        <source>Не задано имя удаленной процедуры</source>
        <translation>No remote procedure name is set</translation>
    </message>
</context>
<context>
    <name>TZxTcpChannel</name>
    <message>
        <source>Сервер прислал пустой кадр</source>
        <translation>The server sent an empty frame</translation>
    </message>
    <message>
        <source>Ответ сервера (%1 байт) превышает предел %2 байт</source>
        <translation>The server&apos;s reply (%1 bytes) exceeds the limit of %2 bytes</translation>
    </message>
</context>
<context>
    <name>ZxBase</name>
    <message>
        <source>&apos;%1&apos; не является датой</source>
        <translation>&apos;%1&apos; is not a date</translation>
    </message>
    <message>
        <source>&apos;%1&apos; не является числом</source>
        <translation>&apos;%1&apos; is not a number</translation>
    </message>
    <message>
        <source>&apos;%1&apos; не является целым числом</source>
        <translation>&apos;%1&apos; is not an integer</translation>
    </message>
    <message>
        <source>Не удается открыть файл &quot;%1&quot;: %2</source>
        <translation>Could not open the file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>Ошибка чтения файла &quot;%1&quot;: %2</source>
        <translation>Error reading the file &quot;%1&quot;: %2</translation>
    </message>
</context>
<context>
    <name>ZxDatasetRoutines</name>
    <message>
        <source>Корень приложения не создан: некому назвать время и пользователя</source>
        <translation>The application root has not been created: nothing can give the time and the user</translation>
    </message>
</context>
<context>
    <name>ZxErrorText</name>
    <message>
        <source>%1. Функция %2.</source>
        <translation>%1. Function %2.</translation>
    </message>
</context>
<context>
    <name>ZxPhrase</name>
    <message>
        <source>Ошибка вызова удаленной процедуры.</source>
        <translation>Remote procedure call failed.</translation>
    </message>
    <message>
        <source>Ошибка выполнения удаленной процедуры.</source>
        <translation>Remote procedure failed.</translation>
    </message>
    <message>
        <source>Ошибка выполнения процедуры.</source>
        <translation>Procedure failed.</translation>
    </message>
    <message>
        <source>Ошибка пересылки файла.</source>
        <translation>File transfer failed.</translation>
    </message>
    <message>
        <source>Ошибка отправки файла.</source>
        <translation>Could not send the file.</translation>
    </message>
    <message>
        <source>Ошибка открытия файла.</source>
        <translation>Could not open the file.</translation>
    </message>
    <message>
        <source>Ошибка копирования файла.</source>
        <translation>Could not copy the file.</translation>
    </message>
    <message>
        <source>Ошибка сохранения файла.</source>
        <translation>Could not save the file.</translation>
    </message>
    <message>
        <source>Ошибка сохранения/передачи файла.</source>
        <translation>Could not save or send the file.</translation>
    </message>
    <message>
        <source>Ошибка сохранения.</source>
        <translation>Save failed.</translation>
    </message>
    <message>
        <source>Ошибка создания миниатюры.</source>
        <translation>Could not create the thumbnail.</translation>
    </message>
    <message>
        <source>Ошибка подключения.</source>
        <translation>Connection failed.</translation>
    </message>
    <message>
        <source>Ошибка сохранения настроек.</source>
        <translation>Could not save the settings.</translation>
    </message>
    <message>
        <source>Ошибка востановления настроек.</source>
        <translation>Could not restore the settings.</translation>
    </message>
</context>
<context>
    <name>ZxTls</name>
    <message>
        <source>Не удается прочитать файл сертификата &quot;%1&quot;: %2</source>
        <translation>Could not read the certificate file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>В файле &quot;%1&quot; нет сертификата в формате PEM</source>
        <translation>The file &quot;%1&quot; holds no certificate in PEM format</translation>
    </message>
</context>
</TS>
