-- examples/sql/score_table.sql
CREATE EXTENSION IF NOT EXISTS namescore;
CREATE TABLE people (id integer PRIMARY KEY, name text NOT NULL);
INSERT INTO people VALUES
  (1001, 'Ivan Petrov'), (1002, 'ivan petrof'), (1003, 'Petrov Ivan'),
  (1004, 'Anna Smith'), (1005, 'Иван Петров');

-- Every row's score against one reference, best first.
SELECT id, name, namescore('Ivan Petrov', name) AS score
FROM people
ORDER BY score DESC, id;
