-- The forms that read namescore.encoding are STABLE: a prepared statement
-- and a PL/pgSQL function compute them anew after the setting changes,
-- while the forms that name the code page keep their answer.
SET namescore.encoding = 'WIN1251';
PREPARE ivanov AS
SELECT namescore('ИВАНОВ', 'иванов', 10) AS setting,
       namescore('ИВАНОВ', 'иванов', 10, 50) AS setting_cutoff,
       namescore('ИВАНОВ'::text, 'иванов', 10, 0, 'WIN1251') AS named,
       namescore(convert_to('ИВАНОВ', 'WIN1251'), convert_to('иванов', 'WIN1251'), 10) AS bytes;
EXECUTE ivanov;
SET namescore.encoding = 'UTF8';
EXECUTE ivanov;
RESET namescore.encoding;
EXECUTE ivanov;
DEALLOCATE ivanov;

-- A parameter of a prepared statement as well, in its generic plan.
SET plan_cache_mode = force_generic_plan;
PREPARE ivanov_param (text) AS SELECT namescore($1, 'иванов', 10) AS score;
EXECUTE ivanov_param('ИВАНОВ');
SET namescore.encoding = 'UTF8';
EXECUTE ivanov_param('ИВАНОВ');
RESET namescore.encoding;
DEALLOCATE ivanov_param;
RESET plan_cache_mode;

CREATE FUNCTION ivanov_score() RETURNS integer LANGUAGE plpgsql AS $$
BEGIN
  RETURN namescore('ИВАНОВ', 'иванов', 10);
END
$$;
SELECT ivanov_score();
SET namescore.encoding = 'UTF8';
SELECT ivanov_score();
-- Within one transaction, where PL/pgSQL keeps the expression's state.
BEGIN;
SET LOCAL namescore.encoding = 'WIN1251';
SELECT ivanov_score();
SET LOCAL namescore.encoding = 'UTF8';
SELECT ivanov_score();
COMMIT;
RESET namescore.encoding;
SELECT ivanov_score();
DROP FUNCTION ivanov_score();
