/* namescore--1.0--1.2.sql */

-- complain if script is sourced in psql, rather than via ALTER EXTENSION
\echo Use "ALTER EXTENSION namescore UPDATE TO '1.2'" to load this file. \quit

-- The forms that read namescore.encoding (and now namescore.on_unconvertible)
-- depend on settings: a plan must not fold them.
ALTER FUNCTION namescore(text, text, integer) STABLE;
ALTER FUNCTION namescore(text, text, integer, integer) STABLE;

CREATE FUNCTION namescore(reference text, name text, scan_limit integer, score_cutoff integer, encoding text, on_unconvertible text)
RETURNS integer
AS 'MODULE_PATHNAME', 'namescore_text'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

CREATE FUNCTION namescore_version()
RETURNS text
AS 'MODULE_PATHNAME', 'namescore_library_version'
LANGUAGE C STABLE STRICT PARALLEL SAFE;

COMMENT ON FUNCTION namescore(text, text, integer, integer, text, text) IS
'the score with a cutoff, in the code page named by encoding; on_unconvertible: error, zero or null';
COMMENT ON FUNCTION namescore_version() IS
'the version of the namescore library that the extension runs on';
