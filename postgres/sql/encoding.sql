-- Text is converted from the database's encoding (UTF8 here) to the code
-- page before scoring: Windows-1251 unless namescore.encoding or an
-- argument names another.
SELECT getdatabaseencoding();

-- Windows-1251 folds the case of its Cyrillic capitals.
SELECT namescore('ИВАНОВ', 'иванов', 10) AS ivanov, namescore('ЁЛКА', 'ёлка', 10) AS yolka,
       namescore('ИВАНОВ'::text, 'иванов', 10, 0, 'WIN1251') AS argument,
       namescore(convert_to('ИВАНОВ', 'WIN1251'), convert_to('иванов', 'WIN1251'), 10) AS bytes;
-- The setting is known once the library is loaded.
SHOW namescore.encoding;

-- A character the code page lacks is an error, never a replacement.
SELECT namescore('Straße', 'Strasse');
SELECT namescore('Ivan', 'Iván');
SELECT namescore('Ivan', 'Ivan 中');

-- In Windows-1252 the same texts are other bytes and other scores.
SELECT namescore('Straße'::text, 'STRASSE', 255, 0, 'WIN1252') AS sharp_s,
       namescore('Iván'::text, 'ivan', 255, 0, 'WIN1252') AS accent,
       namescore(convert_to('Straße', 'WIN1252'), 'STRASSE'::bytea) AS bytes;
SELECT namescore('ИВАНОВ'::text, 'иванов', 10, 0, 'WIN1252');

SET namescore.encoding = 'WIN1252';
SHOW namescore.encoding;
SELECT namescore('Straße', 'STRASSE') AS sharp_s, namescore('Iván', 'ivan') AS accent;
SELECT namescore('ИВАНОВ', 'иванов');
-- The argument wins over the setting.
SELECT namescore('ИВАНОВ'::text, 'иванов', 10, 0, 'WIN1251') AS argument;
-- Any name PostgreSQL knows, such as its aliases; UTF8 scores the bytes as they are.
SET namescore.encoding = 'windows1251';
SHOW namescore.encoding;
SELECT namescore('ИВАНОВ', 'иванов', 10);
SELECT namescore('ИВАНОВ'::text, 'иванов', 10, 0, 'UTF8') AS utf8,
       namescore(convert_to('ИВАНОВ', 'UTF8'), convert_to('иванов', 'UTF8'), 10) AS bytes;
RESET namescore.encoding;

-- A name that is no encoding is refused, by the setting and as argument.
SET namescore.encoding = 'WIN9999';
SHOW namescore.encoding;
SELECT namescore('a'::text, 'a', 255, 0, 'no such encoding');
SELECT namescore('a'::text, 'a', 255, 0, '');

-- Long texts convert as short ones, also where ASCII and other letters mix
-- from row to row.
SELECT namescore(reference, name) = namescore(convert_to(reference, 'WIN1251'),
                                             convert_to(name, 'WIN1251')) AS same,
       namescore(reference, name) AS score, octet_length(name) AS bytes
FROM (VALUES (repeat('Иван ', 20000), repeat('Иван ', 20000) || 'Petrov'),
             (repeat('Иван ', 20000), 'Ivan Petrov'),
             (repeat('Иван ', 20000), repeat('Петров ', 3000)),
             ('Ivan Petrov', repeat('Иван ', 20000)),
             ('Ivan Petrov', 'Иван Петров'),
             ('Ivan Petrov', 'Ivan Petrov')) AS pairs(reference, name);

-- bytea is scored as its bytes, all 256 values, the zero byte included.
SELECT namescore(b, b, 255) AS all_bytes, namescore(b, b || '\x00'::bytea, 255) AS trailing_zero,
       namescore('\x00616263'::bytea, '\x616263'::bytea) AS leading_zero,
       namescore('\x61006263'::bytea, '\x61626300'::bytea) AS inner_zero
FROM (SELECT string_agg(set_byte('\x00'::bytea, 0, i), ''::bytea ORDER BY i) AS b
      FROM generate_series(0, 255) AS i) AS bytes;
-- Case folding in bytes: A-Z and the Windows-1251 capitals 0xC0-0xDF only.
SELECT namescore('\x41c0dfa8'::bytea, '\x61e0ffa8'::bytea) AS folded,
       namescore('\xa8'::bytea, '\xb8'::bytea) AS yo_not_folded;
