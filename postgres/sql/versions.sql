-- The extension's version is the major and minor version of the library.
SELECT namescore_version() ~ '^[0-9]+\.[0-9]+\.[0-9]+$' AS form,
       namescore_version() LIKE extversion || '.%' AS follows_library,
       extversion = (SELECT default_version FROM pg_available_extensions
                     WHERE name = 'namescore') AS is_default
FROM pg_extension WHERE extname = 'namescore';

-- Every object of the extension as its definition.
CREATE FUNCTION namescore_objects() RETURNS TABLE (object text, definition text)
LANGUAGE sql AS $$
  SELECT pg_describe_object(d.classid, d.objid, d.objsubid),
         concat_ws(' | ',
           CASE d.classid
             WHEN 'pg_proc'::regclass THEN pg_get_functiondef(d.objid)
             WHEN 'pg_operator'::regclass THEN
               (SELECT concat_ws(' ', oprcode, oprrest, oprjoin) FROM pg_operator
                WHERE oid = d.objid)
             WHEN 'pg_opfamily'::regclass THEN
               (SELECT string_agg(member, ', ' ORDER BY member)
                FROM (SELECT concat('operator ', amopstrategy, ' ', amopopr::regoperator) AS member
                      FROM pg_amop WHERE amopfamily = d.objid
                      UNION ALL
                      SELECT concat('function ', amprocnum, ' ', amproc::regprocedure)
                      FROM pg_amproc WHERE amprocfamily = d.objid) AS members)
             WHEN 'pg_opclass'::regclass THEN
               (SELECT concat_ws(' ', opcintype::regtype, opckeytype::regtype, opcdefault)
                FROM pg_opclass WHERE oid = d.objid)
             WHEN 'pg_type'::regclass THEN
               (SELECT string_agg(attname || ' ' || format_type(atttypid, atttypmod), ', '
                                  ORDER BY attnum)
                FROM pg_attribute WHERE attrelid = (SELECT typrelid FROM pg_type WHERE oid = d.objid)
                  AND attnum > 0)
           END,
           obj_description(d.objid, d.classid::regclass::name))
  FROM pg_depend d JOIN pg_extension e ON d.refobjid = e.oid
  WHERE d.refclassid = 'pg_extension'::regclass AND e.extname = 'namescore'
    AND d.deptype = 'e'
$$;
CREATE TABLE fresh AS SELECT * FROM namescore_objects();
SELECT object FROM fresh ORDER BY object;

-- Version 1.0 updated to the default version is the same as a fresh
-- install of it.
DROP EXTENSION namescore;
CREATE EXTENSION namescore VERSION '1.0';
SELECT extversion FROM pg_extension WHERE extname = 'namescore';
ALTER EXTENSION namescore UPDATE;
SELECT extversion FROM pg_extension WHERE extname = 'namescore';
(SELECT 'fresh only' AS side, * FROM fresh EXCEPT SELECT 'fresh only', * FROM namescore_objects())
UNION ALL
(SELECT 'updated only', * FROM namescore_objects() EXCEPT SELECT 'updated only', * FROM fresh);
SELECT namescore('ИВАНОВ', 'иванов', 10) AS score, namescore_version() IS NOT NULL AS version;
DROP TABLE fresh;
DROP FUNCTION namescore_objects();
