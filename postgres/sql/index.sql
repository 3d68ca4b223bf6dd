-- The indexed search returns exactly the rows of the score's own cutoff
-- query, at every cutoff, for references long and short, scan limits below
-- five, texts beyond 255 bytes, blanks at the ends and texts that the code
-- page lacks a character of.
SELECT setseed(0.3);
CREATE TABLE names AS
SELECT i AS id,
       concat_ws(' ', w[1 + floor(random() * 14)::int], w[1 + floor(random() * 14)::int],
                 substr(md5(i::text), 1, floor(random() * 6)::int)) AS name
FROM generate_series(1, 5000) AS i,
     LATERAL (SELECT ARRAY['Ivan', 'Petrov', 'IVAN', 'petrof', 'Ivanov', 'Petr', 'Anna',
                           'Smith', 'Иван', 'Петров', 'ИВАНОВ', 'Iwan', 'Pietrow', 'Iv'] AS w) AS words;
INSERT INTO names VALUES
  (10001, ' Ivan Petrov'), (10002, E'\tivan petrov  '), (10003, 'Straße'), (10004, 'Ivan 中'),
  (10005, NULL), (10006, ''), (10007, 'Iva'), (10008, 'iv'), (10009, '   '),
  (10010, repeat('x', 300) || 'Ivan Petrov'), (10011, repeat('Ivan Petrov ', 30)),
  (10012, repeat('x', 251) || 'Ivan'), (10013, repeat('x', 252) || 'Ivan'),
  (10014, 'ЁЛКА'), (10015, 'ёлка'), (10016, 'IVAN PETROV'), (10017, 'Petrov Ivan');
CREATE INDEX names_runs ON names USING gin (name gin_namescore_ops);
ANALYZE names;

CREATE TABLE queries (query integer, reference text, scan_limit integer);
INSERT INTO queries VALUES
  (1, 'Ivan Petrov', 255), (2, 'ivan', 255), (3, 'Иван Петров', 10), (4, 'Ivan Petrov', 4),
  (5, 'Ivan Petrov', 3), (6, E'  Petr\t', 255), (7, 'Iv', 255), (8, 'Iva', 255),
  (9, repeat('x', 252) || 'Ivan', 255), (10, repeat('Ivan Petrov ', 30), 255),
  (11, 'Straße', 255), (12, 'ёлка', 255), (13, 'ИВАНОВ Петров', 1), (14, 'Petrov Ivan', 0),
  (15, 'Anna Smith', 7);
CREATE TABLE cutoffs AS
SELECT unnest(ARRAY[0, 1, 20, 21, 40, 41, 50, 60, 61, 70, 79, 80, 81, 90, 99, 100]) AS cutoff;

SET enable_seqscan = off;
EXPLAIN (COSTS OFF)
SELECT q.query, c.cutoff, n.id
FROM queries q CROSS JOIN cutoffs c,
     LATERAL (SELECT id FROM names WHERE name %> namescore_query(q.reference, c.cutoff, q.scan_limit)) n;
CREATE TABLE by_index AS
SELECT q.query, c.cutoff, n.id
FROM queries q CROSS JOIN cutoffs c,
     LATERAL (SELECT id FROM names WHERE name %> namescore_query(q.reference, c.cutoff, q.scan_limit)) n;
RESET enable_seqscan;
SET enable_bitmapscan = off;
SET enable_indexscan = off;
CREATE TABLE by_scan AS
SELECT q.query, c.cutoff, n.id
FROM queries q CROSS JOIN cutoffs c,
     LATERAL (SELECT id FROM names
              WHERE namescore(q.reference, name, q.scan_limit, c.cutoff, 'WIN1251', 'null') >= c.cutoff) n;
RESET enable_bitmapscan;
RESET enable_indexscan;

-- The rows found at each cutoff, over all queries, and those that only one
-- of the two finds.
SELECT cutoff, count(*) AS rows,
       (SELECT count(*) FROM ((SELECT * FROM by_index EXCEPT SELECT * FROM by_scan)
                              UNION ALL (SELECT * FROM by_scan EXCEPT SELECT * FROM by_index)) AS d
        WHERE d.cutoff = s.cutoff) AS differences
FROM by_scan s GROUP BY cutoff ORDER BY cutoff;

-- A constant query and the best matches above a cutoff use the index.
SET enable_seqscan = off;
EXPLAIN (COSTS OFF)
SELECT id FROM names WHERE name %> namescore_query('Ivan Petrov', 80);
EXPLAIN (COSTS OFF)
SELECT id, namescore('Ivan Petrov', name, 255, 0, 'WIN1251') AS score
FROM names WHERE name %> namescore_query('Ivan Petrov', 80)
ORDER BY score DESC, id LIMIT 5;
SELECT id, name, namescore('Ivan Petrov', name, 255, 0, 'WIN1251') AS score
FROM names WHERE name %> namescore_query('Ivan Petrov', 80)
ORDER BY score DESC, id LIMIT 5;
RESET enable_seqscan;

-- Rechecked row by row, or on a scan, the query's reference is prepared
-- once for the query (and once where the planner estimates its rows).
SET client_min_messages = debug1;
SET enable_bitmapscan = off;
SELECT count(*) FROM names WHERE name %> namescore_query('Ivan Petrov', 80);
RESET enable_bitmapscan;
SET enable_seqscan = off;
SELECT count(*) FROM names WHERE name %> namescore_query('Ivan Petrov', 80);
RESET enable_seqscan;
RESET client_min_messages;

-- The folding of the index is the score's: every character of Windows-1251
-- five times, found by itself in any case at cutoff 100 exactly when the
-- score is 100.
CREATE TABLE characters AS
SELECT b AS byte, repeat(convert_from(set_byte('\x00'::bytea, 0, b), 'WIN1251'), 5) AS name
FROM generate_series(33, 255) AS b WHERE b <> 152;
CREATE INDEX characters_runs ON characters USING gin (name gin_namescore_ops);
SET enable_seqscan = off;
SELECT count(*) AS found_by_index,
       (SELECT count(*) FROM characters r CROSS JOIN characters n
        WHERE namescore(r.name, n.name) = 100) AS scoring_100
FROM characters r,
     LATERAL (SELECT byte FROM characters n WHERE n.name %> namescore_query(r.name, 100)) n;
RESET enable_seqscan;

-- The index keeps one code page, the parameter encoding; a query in
-- another is answered through a scan of every row, still exactly.
DROP INDEX names_runs;
CREATE INDEX names_runs_1252 ON names USING gin (name gin_namescore_ops (encoding = 'WIN1252'));
-- A row added later takes the index's code page too, in GIN's pending
-- list and in the index itself.
INSERT INTO names VALUES (10018, 'Frau Straße');
CREATE TABLE later (id integer, name text);
CREATE INDEX later_runs ON later USING gin (name gin_namescore_ops (encoding = 'WIN1252'))
  WITH (fastupdate = off);
INSERT INTO later VALUES (1, 'Frau Straße'), (2, 'Ivan');
SET enable_seqscan = off;
SELECT id, namescore('STRAßE', name, 255, 0, 'WIN1252') AS score
FROM later WHERE name %> namescore_query('STRAßE', 85, 255, 'WIN1252');
RESET enable_seqscan;
DROP TABLE later;
-- The planner takes it for a query in its code page.
EXPLAIN (COSTS OFF)
SELECT id, name FROM names WHERE name %> namescore_query('STRASSE', 50, 255, 'WIN1252');
SET enable_seqscan = off;
SELECT id, name FROM names
WHERE name %> namescore_query('STRASSE', 50, 255, 'WIN1252') ORDER BY id;
SELECT id, name FROM names
WHERE name %> namescore_query('Straße', 41, 255, 'windows1252') ORDER BY id;
SELECT count(*) FROM names WHERE name %> namescore_query('ivan petrov', 90, 255, 'UTF8');
RESET enable_seqscan;
SELECT count(*) FROM names WHERE namescore('ivan petrov', name, 255, 90, 'UTF8') >= 90;
CREATE INDEX ON names USING gin (name gin_namescore_ops (encoding = 'WIN9999'));

-- The query's checks, and NULL.
SELECT namescore_query('Ivan', 101);
SELECT namescore_query('Ivan', -1);
SELECT namescore_query('Ivan', 80, 255, 'WIN9999');
SELECT 'Ivan' %> ROW('Ivan', 200, 255, 'WIN1251')::namescore_query;
SELECT 'Ivan' %> ROW('Ivan', 80, 255, NULL)::namescore_query AS null_field,
       'Ivan' %> NULL::namescore_query AS null_query,
       NULL::text %> namescore_query('Ivan', 80) AS null_name,
       'Ivan' %> namescore_query('Ivan', 80) AS found;
SELECT count(*) FROM names WHERE name %> ROW('Ivan', 80, 255, NULL)::namescore_query;
DROP TABLE names, queries, cutoffs, by_index, by_scan, characters;
