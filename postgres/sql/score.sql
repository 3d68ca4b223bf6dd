CREATE EXTENSION namescore;

-- The score table of the library's tests, as bytes (octal escapes of
-- decode). A row is shown only when its score is not the expected one.
SELECT encode(reference, 'escape') AS reference, encode(name, 'escape') AS name,
       scan_limit, namescore(reference, name, scan_limit) AS score, expected
FROM (VALUES
  ('abcde', 'abcde', 2147483647, 100),
  ('abcde', 'abcde', 5, 100),
  ('abcd', 'abcd', 2147483647, 80),
  ('abcdefg', 'abcdefg', 2147483647, 83),
  ('abcdefg', 'abcdefg', 7, 83),
  ('abcdefghij', 'abcdefghij', 3, 56),
  ('abcdefghij', 'abcdefghij', 2, 40),
  ('abcdefghij', 'abcdefghij', 1, 20),
  ('abcdefghij', 'abcdefghij', 0, 0),
  ('abcdefghij', 'abcdefghij', -1, 0),
  ('abcdefghij', 'abcdefghij', -2147483648, 0),
  ('Hello', 'hello', 5, 100),
  ('\310\302\300\315\316\302', '\350\342\340\355\356\342', 10, 87),
  ('\250\313\312\300', '\270\353\352\340', 10, 45),
  ('abc', '', 10, 0),
  ('', 'abc', 10, 0),
  ('', '', 10, 0),
  ('abcde', 'xyz', 5, 0),
  ('abcdefgh', 'axxxxxxxxx', 2147483647, 2),
  ('abcdefgh', 'aqbqcqqqqq', 2147483647, 8),
  ('aabb', 'abab', 2147483647, 30),
  ('abab', 'aabb', 2147483647, 40),
  ('abaab', 'ababa', 2147483647, 44),
  ('XYab', 'aXYb', 2147483647, 40),
  ('abcdefghij', 'ghij', 6, 0),
  ('abcdefghij', 'ghij', 7, 20),
  ('abcdefghij', 'ghij', 10, 80),
  ('xxxxxabcde', 'abcde', 5, 0),
  ('xxxxxabcde', 'abcde', 10, 100),
  ('abcdefghij', 'fghijabcde', 5, 100),
  ('aaab', 'ab', 2147483647, 40),
  ('aaab', 'ab', 4, 40),
  ('a b\011\000c', 'a b\011\000c', 2147483647, 87),
  ('\000\000', '  ', 2147483647, 0),
  ('a\011b', 'a b', 2147483647, 13),
  -- the ends are trimmed of the bytes 0 to 32, and nothing else is
  (' \000abcde\011\037', 'abcde\015\012', 5, 100),
  ('  \011 ', '\011', 255, 0),
  ('\240abcd', 'abcd', 255, 80)
) AS cases(reference_escaped, name_escaped, scan_limit, expected),
LATERAL (SELECT decode(reference_escaped, 'escape') AS reference,
                decode(name_escaped, 'escape') AS name) AS bytes
WHERE namescore(reference, name, scan_limit) IS DISTINCT FROM expected;

-- Identical texts of one to ten letters, with their length as the scan
-- limit and with the largest one.
SELECT length, namescore(text, text, length) AS score,
       namescore(text, text, 2147483647) AS score_any
FROM (SELECT length, left('abcdefghij', length) AS text
      FROM generate_series(1, 10) AS length) AS texts;

-- Only the first 255 bytes count; the longer text is scanned before the cut.
SELECT namescore(repeat('abcdefghijklmnopqrstuvwxyz', 10)::varchar(255) || 'X',
                 repeat('abcdefghijklmnopqrstuvwxyz', 10)::varchar(255) || 'Y') AS first_255,
       namescore(repeat('b', 10) || repeat('a', 246), repeat('a', 300), 10) AS scanned_first,
       namescore('Peter Smith', 'Petra Smyth', 2147483647)
         = namescore('Peter Smith', 'Petra Smyth', 11) AS largest_limit;

-- The batch tool's example: reference "Ivan Petrov", scan limit 10.
SELECT identifier, name, namescore('Ivan Petrov', name, 10) AS score
FROM (VALUES (1001, 'Ivan Petrov'), (1002, 'ivan petrof'),
             (1003, 'Petrov Ivan'), (1004, 'Anna Smith')) AS people(identifier, name)
ORDER BY identifier;

-- The scan limit defaults to 255; the order of the texts matters.
SELECT namescore('Peter Smith', 'Petra Smyth') AS default_limit,
       namescore('Peter Smith', 'Petra Smyth', 255) AS limit_255,
       namescore('aabb', 'abab') AS forward, namescore('abab', 'aabb') AS backward;

-- NULL in any argument gives NULL.
SELECT namescore(NULL, 'a') IS NULL AS reference,
       namescore('a', NULL) IS NULL AS name,
       namescore('a', 'a', NULL) IS NULL AS scan_limit,
       namescore('a', 'a', 10, NULL) IS NULL AS score_cutoff,
       namescore('a', 'a', 10, 0, NULL) IS NULL AS encoding,
       namescore(NULL::bytea, 'a'::bytea) IS NULL AS bytea_reference,
       namescore('a'::bytea, NULL::bytea, 10, 50) IS NULL AS bytea_name;

-- A reference that changes from row to row is prepared anew for each.
SELECT reference, name, namescore(reference, name, scan_limit) AS score
FROM (VALUES ('abcde', 'abcde', 5), ('abcde', 'abcd', 5), ('abcd', 'abcd', 5),
             ('abcd', 'abcd', 3), ('abcde', 'abcde', 5), ('', 'abcde', 5))
  AS pairs(reference, name, scan_limit);

-- A constant reference is prepared once per query, a changing one when it
-- changes (or its scan limit does).
SET client_min_messages = debug1;
SELECT count(*) FROM generate_series(1, 1000) AS i
WHERE namescore('Ivan Petrov', 'Ivan ' || i, 255, 50) > 0;
SELECT reference, scan_limit, namescore(reference, name, scan_limit) AS score
FROM (VALUES ('abc', 'abcd', 5), ('abc', 'abcd', 5), ('abd', 'abcd', 5), ('abd', 'abcd', 4),
             ('abd', 'abcd', 4)) AS pairs(reference, name, scan_limit);
-- A constant name against a changing reference: the name is prepared
-- once, in text and in bytea.
SELECT count(*) FROM generate_series(1, 1000) AS i
WHERE namescore('Ivan ' || i, 'Ivan Petrov', 255, 50) > 0;
SELECT count(*) FROM generate_series(1, 1000) AS i
WHERE namescore(convert_to('Petrov ' || i, 'UTF8'), '\x4976616e'::bytea, 255, 50) > 0;
RESET client_min_messages;

-- A name prepared once scores as the pair does: the longer trimmed text is
-- scanned, and of two equally long ones the reference.
SELECT reference, namescore(reference, 'abab') AS fixed_name,
       namescore(reference, name) AS pair,
       namescore(reference::bytea, 'abab'::bytea, 255, 30) AS fixed_bytes,
       namescore(reference::bytea, name::bytea, 255, 30) AS pair_bytes
FROM (VALUES ('aabb', 'abab'), (E' aabb\t', 'abab'), ('AABB', 'abab'), ('aab', 'abab'),
             ('aabbx', 'abab'), ('abab', 'abab'), ('', 'abab'), (E'\t', 'abab'))
  AS pairs(reference, name);

-- The functions as the planner sees them.
SELECT oid::regprocedure AS function, provolatile, proisstrict, proparallel
FROM pg_proc WHERE proname = 'namescore' ORDER BY oid::regprocedure::text;
