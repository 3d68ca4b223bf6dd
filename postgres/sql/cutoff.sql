-- With a cutoff: the score when it reaches the cutoff, else 0.
SELECT name, namescore('Ivan Petrov', name, 10) AS score,
       namescore('Ivan Petrov', name, 10, 0) AS cutoff_0,
       namescore('Ivan Petrov', name, 10, 78) AS cutoff_78,
       namescore('Ivan Petrov', name, 10, 79) AS cutoff_79,
       namescore('Ivan Petrov', name, 10, 100) AS cutoff_100,
       namescore('Ivan Petrov'::bytea, name::bytea, 10, 91) AS bytes_91
FROM (VALUES ('Ivan Petrov'), ('ivan petrof'), ('Petrov Ivan'), ('Anna Smith')) AS people(name);
SELECT namescore('abcde', 'abcde', 5, 100) AS full_100, namescore('', '', 5, 0) AS empty;

-- A cutoff outside 0..100 is an error naming it; so is one in the
-- other forms, even for rows that would score 0.
SELECT namescore('a', 'a', 255, -1);
SELECT namescore('a', 'a', 255, 101);
SELECT namescore('a', 'b', 0, -2147483648);
SELECT namescore('a', 'a', 255, 2147483647);
SELECT namescore('a'::text, 'a', 255, 101, 'WIN1252');
SELECT namescore('a'::bytea, 'a'::bytea, 255, -1);

-- Any integer scan limit is valid: 0 or less scores 0.
SELECT scan_limit, namescore('abcdefghij', 'abcdefghij', scan_limit, 0) AS score
FROM unnest(ARRAY[-2147483648, -1, 0, 1, 9, 10, 2147483647]) AS scan_limit;

-- The query of a search: the best matches of one constant reference.
CREATE TABLE people (id integer, name text);
INSERT INTO people VALUES (1, 'Ivan Petrov'), (2, 'ivan petrof'), (3, 'Petrov Ivan'),
  (4, 'Anna Smith'), (5, 'Ivanov Petr'), (6, NULL), (7, 'Иван Петров');
SELECT id, name, namescore('Ivan Petrov', name, 255, 50) AS score
FROM people WHERE namescore('Ivan Petrov', name, 255, 50) > 0
ORDER BY 3 DESC, 1 LIMIT 10;

-- In an index on an expression and in a generated column.
CREATE INDEX people_score ON people ((namescore('Ivan Petrov', name, 255, 0, 'WIN1251')));
SET enable_seqscan = off;
EXPLAIN (COSTS OFF)
SELECT id FROM people WHERE namescore('Ivan Petrov', name, 255, 0, 'WIN1251') > 90;
SELECT id FROM people WHERE namescore('Ivan Petrov', name, 255, 0, 'WIN1251') > 90 ORDER BY id;
RESET enable_seqscan;
ALTER TABLE people ADD COLUMN score integer
  GENERATED ALWAYS AS (namescore('Ivan Petrov', name, 255, 0, 'WIN1251')) STORED;
SELECT id, score FROM people ORDER BY id;
DROP TABLE people;
