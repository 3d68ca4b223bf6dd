-- A text that the code page lacks a character of: an error by default,
-- 0 or NULL as namescore.on_unconvertible says, so that a query over a
-- whole table can go on.
CREATE TABLE people (id integer, name text);
INSERT INTO people VALUES (1, 'Ivan Petrov'), (2, 'Straße'), (3, 'ivan petrof'),
  (4, 'Иван 中'), (5, NULL), (6, 'Ivan Petrov ');
SELECT id, namescore('Ivan Petrov', name, 10) FROM people ORDER BY id;
SHOW namescore.on_unconvertible;
SET namescore.on_unconvertible = 'zero';
SELECT id, namescore('Ivan Petrov', name, 10) AS score,
       namescore('Ivan Petrov', name, 10, 90) AS cutoff_90,
       namescore(name, 'Ivan Petrov', 10) AS name_first,
       namescore('Straße', name, 10) AS reference_unconvertible
FROM people ORDER BY id;
SET namescore.on_unconvertible = 'NULL';
SELECT id, namescore('Ivan Petrov', name, 10) AS score,
       namescore('Ivan Petrov', name, 10, 90) AS cutoff_90,
       namescore(name, 'Ivan Petrov', 10) AS name_first,
       namescore('Straße', name, 10) AS reference_unconvertible
FROM people ORDER BY id;
SHOW namescore.on_unconvertible;
RESET namescore.on_unconvertible;
SET namescore.on_unconvertible = 'sometimes';

-- The form that names the code page takes the choice as an argument, and
-- the setting does not count for it.
SET namescore.on_unconvertible = 'null';
SELECT namescore('Ivan Petrov'::text, 'Straße', 10, 0, 'WIN1251');
SELECT id, namescore('Ivan Petrov', name, 10, 0, 'WIN1251', 'error') FROM people ORDER BY id;
RESET namescore.on_unconvertible;
SELECT id, namescore('Ivan Petrov', name, 10, 0, 'WIN1251', 'zero') AS zero,
       namescore('Ivan Petrov', name, 10, 0, 'WIN1251', 'Null') AS null,
       namescore('Ivan Petrov', name, 10, 0, 'WIN1252', 'null') AS win1252
FROM people ORDER BY id;
SELECT namescore('a'::text, 'a', 10, 0, 'WIN1251', 'never');
SELECT namescore('a'::text, 'a', 10, 0, 'WIN1251', NULL) IS NULL AS strict;

-- The choice is read on every call, also where a call site has kept the
-- reference it could not convert.
CREATE FUNCTION strasse_score() RETURNS integer LANGUAGE plpgsql AS $$
BEGIN
  RETURN namescore('Straße', 'Strasse');
END
$$;
BEGIN;
SET LOCAL namescore.on_unconvertible = 'zero';
SELECT strasse_score();
SET LOCAL namescore.on_unconvertible = 'error';
SELECT strasse_score();
ROLLBACK;
DROP FUNCTION strasse_score();
DROP TABLE people;
