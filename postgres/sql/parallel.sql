-- A parallel sequential scan gives the same scores as one process.
SELECT setseed(0.22);
CREATE TABLE names AS
SELECT i AS id,
       concat_ws(' ', w[1 + floor(random() * 12)::int], w[1 + floor(random() * 12)::int],
                 substr(md5(i::text), 1, floor(random() * 6)::int)) AS name
FROM generate_series(1, 20000) AS i,
     LATERAL (SELECT ARRAY['Ivan', 'Petrov', 'ivan', 'petrof', 'Ivanov', 'Petr', 'Anna',
                           'Smith', 'Иван', 'Петров', 'Iwan', 'Pietrow'] AS w) AS words;
ANALYZE names;

SET max_parallel_workers_per_gather = 0;
CREATE TABLE single AS
SELECT id, namescore('Ivan Petrov', name, 10) AS score,
       namescore('Ivan Petrov', name, 10, 60) AS cutoff,
       namescore(convert_to('Ivan Petrov', 'UTF8'), convert_to(name, 'UTF8'), 10) AS bytes
FROM names;

SET max_parallel_workers_per_gather = 4;
SET parallel_setup_cost = 0;
SET parallel_tuple_cost = 0;
SET min_parallel_table_scan_size = 0;
SET parallel_leader_participation = off;
SET namescore.encoding = 'WIN1251';
EXPLAIN (COSTS OFF)
CREATE TABLE parallel_run AS
SELECT id, namescore('Ivan Petrov', name, 10) AS score,
       namescore('Ivan Petrov', name, 10, 60) AS cutoff,
       namescore(convert_to('Ivan Petrov', 'UTF8'), convert_to(name, 'UTF8'), 10) AS bytes
FROM names;
CREATE TABLE parallel_run AS
SELECT id, namescore('Ivan Petrov', name, 10) AS score,
       namescore('Ivan Petrov', name, 10, 60) AS cutoff,
       namescore(convert_to('Ivan Petrov', 'UTF8'), convert_to(name, 'UTF8'), 10) AS bytes
FROM names;
-- An aggregate over the scores, in the workers.
EXPLAIN (ANALYZE, COSTS OFF, TIMING OFF, SUMMARY OFF)
SELECT count(*) FROM names WHERE namescore('Ivan Petrov', name, 10, 60) > 0;
SELECT count(*) FROM names WHERE namescore('Ivan Petrov', name, 10, 60) > 0;
RESET ALL;

SELECT count(*) AS rows, count(DISTINCT score) AS distinct_scores,
       count(*) FILTER (WHERE cutoff > 0) AS reaching_60 FROM single;
SELECT count(*) AS differences
FROM single FULL JOIN parallel_run USING (id)
WHERE (single.score, single.cutoff, single.bytes)
      IS DISTINCT FROM (parallel_run.score, parallel_run.cutoff, parallel_run.bytes);
DROP TABLE names, single, parallel_run;
