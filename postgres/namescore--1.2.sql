/* namescore--1.2.sql */

-- complain if script is sourced in psql, rather than via CREATE EXTENSION
\echo Use "CREATE EXTENSION namescore" to load this file. \quit

-- The text forms without an encoding argument read namescore.encoding and
-- namescore.on_unconvertible: STABLE. The others depend on their arguments
-- only: IMMUTABLE, so that indexes and generated columns may use them.
CREATE FUNCTION namescore(reference text, name text, scan_limit integer DEFAULT 255)
RETURNS integer
AS 'MODULE_PATHNAME', 'namescore_text'
LANGUAGE C STABLE STRICT PARALLEL SAFE;

CREATE FUNCTION namescore(reference text, name text, scan_limit integer, score_cutoff integer)
RETURNS integer
AS 'MODULE_PATHNAME', 'namescore_text'
LANGUAGE C STABLE STRICT PARALLEL SAFE;

CREATE FUNCTION namescore(reference text, name text, scan_limit integer, score_cutoff integer, encoding text)
RETURNS integer
AS 'MODULE_PATHNAME', 'namescore_text'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

CREATE FUNCTION namescore(reference text, name text, scan_limit integer, score_cutoff integer, encoding text, on_unconvertible text)
RETURNS integer
AS 'MODULE_PATHNAME', 'namescore_text'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

CREATE FUNCTION namescore(reference bytea, name bytea, scan_limit integer DEFAULT 255)
RETURNS integer
AS 'MODULE_PATHNAME', 'namescore_bytea'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

CREATE FUNCTION namescore(reference bytea, name bytea, scan_limit integer, score_cutoff integer)
RETURNS integer
AS 'MODULE_PATHNAME', 'namescore_bytea'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

CREATE FUNCTION namescore_version()
RETURNS text
AS 'MODULE_PATHNAME', 'namescore_library_version'
LANGUAGE C STABLE STRICT PARALLEL SAFE;

COMMENT ON FUNCTION namescore(text, text, integer) IS
'how much of the reference is found again in the name, 0 to 100, in the code page of namescore.encoding';
COMMENT ON FUNCTION namescore(text, text, integer, integer) IS
'the score when it is at least score_cutoff, else 0';
COMMENT ON FUNCTION namescore(text, text, integer, integer, text) IS
'the score with a cutoff, in the code page named by encoding';
COMMENT ON FUNCTION namescore(text, text, integer, integer, text, text) IS
'the score with a cutoff, in the code page named by encoding; on_unconvertible: error, zero or null';
COMMENT ON FUNCTION namescore(bytea, bytea, integer) IS
'how much of the reference is found again in the name, 0 to 100, byte for byte';
COMMENT ON FUNCTION namescore(bytea, bytea, integer, integer) IS
'the score of the bytes when it is at least score_cutoff, else 0';
COMMENT ON FUNCTION namescore_version() IS
'the version of the namescore library that the extension runs on';
