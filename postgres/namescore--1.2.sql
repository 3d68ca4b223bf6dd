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

-- The indexed search: name %> namescore_query(reference, score_cutoff,
-- scan_limit, encoding), answered by a GIN index of gin_namescore_ops.
CREATE TYPE namescore_query AS (reference text, score_cutoff integer, scan_limit integer, encoding text);

CREATE FUNCTION namescore_query(reference text, score_cutoff integer, scan_limit integer DEFAULT 255, encoding text DEFAULT 'WIN1251')
RETURNS namescore_query
AS 'MODULE_PATHNAME', 'namescore_query_make'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

CREATE FUNCTION namescore_match(name text, query namescore_query)
RETURNS boolean
AS 'MODULE_PATHNAME', 'namescore_query_match'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

CREATE OPERATOR %> (
  LEFTARG = text,
  RIGHTARG = namescore_query,
  PROCEDURE = namescore_match,
  RESTRICT = matchingsel,
  JOIN = matchingjoinsel
);

CREATE FUNCTION gin_namescore_options(internal)
RETURNS void
AS 'MODULE_PATHNAME'
LANGUAGE C IMMUTABLE PARALLEL SAFE;

CREATE FUNCTION gin_namescore_extract_value(text, internal, internal)
RETURNS internal
AS 'MODULE_PATHNAME'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

CREATE FUNCTION gin_namescore_extract_query(namescore_query, internal, int2, internal, internal, internal, internal)
RETURNS internal
AS 'MODULE_PATHNAME'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

CREATE FUNCTION gin_namescore_consistent(internal, int2, namescore_query, int4, internal, internal, internal, internal)
RETURNS boolean
AS 'MODULE_PATHNAME'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

CREATE FUNCTION gin_namescore_triconsistent(internal, int2, namescore_query, int4, internal, internal, internal)
RETURNS "char"
AS 'MODULE_PATHNAME'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

CREATE OPERATOR CLASS gin_namescore_ops
FOR TYPE text USING gin
AS
  OPERATOR 1 %> (text, namescore_query),
  FUNCTION 1 btint8cmp (int8, int8),
  FUNCTION 2 gin_namescore_extract_value (text, internal, internal),
  FUNCTION 3 gin_namescore_extract_query (namescore_query, internal, int2, internal, internal, internal, internal),
  FUNCTION 4 gin_namescore_consistent (internal, int2, namescore_query, int4, internal, internal, internal, internal),
  FUNCTION 6 gin_namescore_triconsistent (internal, int2, namescore_query, int4, internal, internal, internal),
  FUNCTION 7 gin_namescore_options (internal),
  STORAGE int8;

COMMENT ON TYPE namescore_query IS
'a search for the names whose score reaches score_cutoff: name %> namescore_query(...)';
COMMENT ON FUNCTION namescore_query(text, integer, integer, text) IS
'the query of name %> query: reference, score_cutoff, scan_limit, code page';
COMMENT ON FUNCTION namescore_match(text, namescore_query) IS
'whether the score of the name reaches the query''s cutoff; a text the code page lacks never does';
