/*
 * namescore for PostgreSQL: the namescore score of a reference and a name
 * as SQL functions, computed by the C library libnamescore.
 *
 * Text is converted from the database's encoding to a code page (the
 * setting namescore.encoding, Windows-1251 by default, or an argument) by
 * PostgreSQL's own conversion functions; a character the code page lacks is
 * an error, a score of 0 or NULL, as namescore.on_unconvertible or an
 * argument says. bytea is scored as its bytes. Each call site keeps the
 * scorer of the text that stays the same from row to row (the reference,
 * or the name when only the name is a constant) in fn_extra, so that it is
 * prepared once per query.
 */
#include "postgres.h"

#include <string.h>

#include "access/gin.h"
#include "access/htup_details.h"
#include "access/reloptions.h"
#include "catalog/namespace.h"
#include "fmgr.h"
#include "funcapi.h"
#include "mb/pg_wchar.h"
#include "nodes/primnodes.h"
#include "utils/builtins.h"
#include "utils/guc.h"
#include "utils/memutils.h"
#include "utils/typcache.h"

#include <namescore/namescore.h>

PG_MODULE_MAGIC;

PG_FUNCTION_INFO_V1(namescore_text);
PG_FUNCTION_INFO_V1(namescore_bytea);
PG_FUNCTION_INFO_V1(namescore_library_version);

/* The code page of the key of a scorer for bytea: no conversion. */
#define NO_CODE_PAGE (-1)

/* A converted name up to this size goes into the call site's buffer, a
 * longer one into memory of the current row only. */
#define KEPT_BUFFER_SIZE (16 * 1024)

/* What a text that the code page lacks gives. */
typedef enum Unconvertible {
  UNCONVERTIBLE_ERROR, /* ERRCODE_UNTRANSLATABLE_CHARACTER */
  UNCONVERTIBLE_ZERO,  /* a score of 0 */
  UNCONVERTIBLE_NULL   /* NULL */
} Unconvertible;

static const struct config_enum_entry unconvertible_options[] = {
    {"error", UNCONVERTIBLE_ERROR, false},
    {"zero", UNCONVERTIBLE_ZERO, false},
    {"null", UNCONVERTIBLE_NULL, false},
    {NULL, 0, false}};

/* namescore.encoding, and the code page it names. */
static char *code_page_setting = NULL;
static int code_page = PG_WIN1251;
/* namescore.on_unconvertible. */
static int unconvertible_setting = UNCONVERTIBLE_ERROR;

/* How text reaches the code page of a call site. */
typedef enum Conversion {
  AS_IS,    /* same encoding, or the code page SQL_ASCII */
  VERIFIED, /* from a SQL_ASCII database: checked only */
  CONVERTED /* by the default conversion function */
} Conversion;

/* The fields of a namescore_query. */
typedef struct SearchQuery {
  bool complete; /* no field is NULL */
  text *reference;
  int32 score_cutoff;
  int32 scan_limit;
  int code_page;
} SearchQuery;

/* What one call site keeps from row to row, in its fn_mcxt. */
typedef struct CallSite {
  MemoryContext context;
  MemoryContextCallback free_scorer;

  /* The code page text is converted to, once known. */
  bool has_code_page;
  int code_page;
  Conversion conversion;
  FmgrInfo conversion_function;

  /* Which text is prepared, decided on the first call: the name when it is
   * a constant or a parameter and the reference is not, else the
   * reference. */
  bool prepares_name;

  /* The scorer and its key: the text as given, scan limit, code page. */
  namescore_scorer *scorer;
  bool unconvertible; /* the key's text is not in the code page */
  char *key;
  Size key_len;
  Size key_space;
  int32 scan_limit;
  int scorer_code_page;
  /* A prepared name: its bytes in the code page, their trimmed length. */
  char *bytes;
  Size bytes_len;
  Size bytes_space;
  Size bytes_trimmed_len;

  /* The query of name %> query as given, and its fields. */
  char *query_key;
  Size query_key_len;
  Size query_key_space;
  SearchQuery query;

  char *buffer; /* KEPT_BUFFER_SIZE bytes, once needed */
} CallSite;

void _PG_init(void);

/* Accepts the name of an encoding that PostgreSQL knows; its number goes
 * to assign_code_page as `extra`. */
static bool check_code_page(char **newval, void **extra, GucSource source) {
  int encoding = pg_char_to_encoding(*newval);
  int *number;

  if (!PG_VALID_ENCODING(encoding)) {
    GUC_check_errdetail("\"%s\" is not the name of an encoding.", *newval);
    return false;
  }
  number = (int *)malloc(sizeof(int));
  if (number == NULL) {
    GUC_check_errcode(ERRCODE_OUT_OF_MEMORY);
    GUC_check_errmsg("out of memory");
    return false;
  }
  *number = encoding;
  *extra = number;
  return true;
}

static void assign_code_page(const char *newval, void *extra) {
  code_page = *(int *)extra;
}

void _PG_init(void) {
  DefineCustomStringVariable(
      "namescore.encoding",
      "Code page that namescore converts text to before scoring it.",
      "The name of an encoding, such as WIN1251 or WIN1252.",
      &code_page_setting, "WIN1251", PGC_USERSET, 0, check_code_page,
      assign_code_page, NULL);
  DefineCustomEnumVariable(
      "namescore.on_unconvertible",
      "What namescore gives for a text that the code page lacks a character "
      "of.",
      "error (the default), zero or null.", &unconvertible_setting,
      UNCONVERTIBLE_ERROR, unconvertible_options, PGC_USERSET, 0, NULL, NULL,
      NULL);
  MarkGUCPrefixReserved("namescore");
}

/* Frees the scorer of a call site when its memory context goes. */
static void free_call_site_scorer(void *arg) {
  CallSite *site = (CallSite *)arg;

  namescore_scorer_free(site->scorer);
  site->scorer = NULL;
}

/* Whether argument `arg` of the call is a constant or a parameter: the
 * same on every row of a query. */
static bool is_fixed_argument(FmgrInfo *flinfo, int arg) {
  Node *expression = flinfo->fn_expr;
  List *arguments;

  if (expression == NULL) return false;
  if (IsA(expression, FuncExpr))
    arguments = ((FuncExpr *)expression)->args;
  else if (IsA(expression, OpExpr))
    arguments = ((OpExpr *)expression)->args;
  else
    return false;
  if (arg >= list_length(arguments)) return false;
  expression = (Node *)list_nth(arguments, arg);
  while (IsA(expression, RelabelType))
    expression = (Node *)((RelabelType *)expression)->arg;
  return IsA(expression, Const) || IsA(expression, Param);
}

/* The call site of this call, made on its first call; it may prepare the
 * name (argument 1) only when `name_may_be_fixed`. */
static CallSite *call_site(FunctionCallInfo fcinfo, bool name_may_be_fixed) {
  CallSite *site = (CallSite *)fcinfo->flinfo->fn_extra;

  if (site == NULL) {
    site = (CallSite *)MemoryContextAllocZero(fcinfo->flinfo->fn_mcxt,
                                              sizeof(CallSite));
    site->context = fcinfo->flinfo->fn_mcxt;
    site->free_scorer.func = free_call_site_scorer;
    site->free_scorer.arg = site;
    MemoryContextRegisterResetCallback(site->context, &site->free_scorer);
    site->prepares_name = name_may_be_fixed &&
                          !is_fixed_argument(fcinfo->flinfo, 0) &&
                          is_fixed_argument(fcinfo->flinfo, 1);
    fcinfo->flinfo->fn_extra = site;
  }
  return site;
}

/* Makes `site` convert text to `target`; raises an error when PostgreSQL
 * has no default conversion from the database's encoding to it. */
static void use_code_page(CallSite *site, int target) {
  int database = GetDatabaseEncoding();
  Oid function;

  if (site->has_code_page && site->code_page == target) return;
  site->has_code_page = false;
  if (target == database || target == PG_SQL_ASCII)
    site->conversion = AS_IS;
  else if (database == PG_SQL_ASCII)
    site->conversion = VERIFIED;
  else {
    function = FindDefaultConversionProc(database, target);
    if (!OidIsValid(function))
      ereport(ERROR, (errcode(ERRCODE_UNDEFINED_FUNCTION),
                      errmsg("default conversion function for encoding \"%s\" "
                             "to \"%s\" does not exist",
                             pg_encoding_to_char(database),
                             pg_encoding_to_char(target))));
    fmgr_info_cxt(function, &site->conversion_function, site->context);
    site->conversion = CONVERTED;
  }
  site->code_page = target;
  site->has_code_page = true;
}

/* Whether no byte of the `len` at `data` has its high bit set. */
static bool is_ascii(const char *data, Size len) {
  unsigned char high = 0;
  Size i;

  for (i = 0; i < len; ++i) high |= (unsigned char)data[i];
  return (high & 0x80) == 0;
}

/* The `len` bytes at `data`, text of the database's encoding, in the code
 * page of `site`: `data` itself or converted bytes, their length in
 * *out_len. For a character that the code page lacks: NULL when
 * `no_error`, else ERRCODE_UNTRANSLATABLE_CHARACTER (or, from a SQL_ASCII
 * database, ERRCODE_CHARACTER_NOT_IN_REPERTOIRE). */
static const char *to_code_page(CallSite *site, const char *data, Size len,
                                Size *out_len, bool no_error) {
  char *converted;
  Size needed;
  int done;

  *out_len = len;
  if (site->conversion == AS_IS || len == 0) return data;
  /* ASCII is itself in every encoding, and every conversion keeps it. */
  if (is_ascii(data, len)) return data;
  if (site->conversion == VERIFIED)
    return pg_verify_mbstr(site->code_page, data, (int)len, no_error) ? data
                                                                      : NULL;
  if (len >= MaxAllocHugeSize / MAX_CONVERSION_GROWTH)
    ereport(
        ERROR,
        (errcode(ERRCODE_PROGRAM_LIMIT_EXCEEDED), errmsg("out of memory"),
         errdetail("String of %zu bytes is too long for encoding conversion.",
                   len)));
  needed = len * MAX_CONVERSION_GROWTH + 1;
  if (needed > KEPT_BUFFER_SIZE)
    converted = (char *)MemoryContextAllocHuge(CurrentMemoryContext, needed);
  else {
    if (site->buffer == NULL)
      site->buffer =
          (char *)MemoryContextAlloc(site->context, KEPT_BUFFER_SIZE);
    converted = site->buffer;
  }
  /* With noError the function returns how many bytes it converted. */
  done = DatumGetInt32(FunctionCall6(
      &site->conversion_function, Int32GetDatum(GetDatabaseEncoding()),
      Int32GetDatum(site->code_page), CStringGetDatum(data),
      CStringGetDatum(converted), Int32GetDatum((int32)len),
      BoolGetDatum(no_error)));
  if (no_error && (Size)done < len) return NULL;
  /* Text holds no zero byte, so neither does what it converts to. */
  *out_len = strlen(converted);
  return converted;
}

/* The bytes that are scored of `len` at `data`: as they are for
 * NO_CODE_PAGE, else to_code_page. */
static const char *scored_bytes(CallSite *site, const char *data, Size len,
                                int target, Size *out_len, bool no_error) {
  *out_len = len;
  if (target == NO_CODE_PAGE) return data;
  return to_code_page(site, data, len, out_len, no_error);
}

/* The length of the `len` bytes at `data` without the bytes 0 to 32 at
 * their ends, which every score trims; the first byte kept in *start. */
static Size trimmed(const char *data, Size len, Size *start) {
  Size first = 0;

  while (first < len && (unsigned char)data[first] <= 32) ++first;
  while (len > first && (unsigned char)data[len - 1] <= 32) --len;
  *start = first;
  return len - first;
}

/* Makes room for `len` bytes in *space of *size bytes, in `context`. */
static void reserve(MemoryContext context, char **space, Size *size, Size len) {
  if (*space != NULL && len <= *size) return;
  if (*space != NULL) pfree(*space);
  *space = NULL;
  *size = 0;
  *space = (char *)MemoryContextAllocHuge(context, Max(len, 64));
  *size = Max(len, 64);
}

/* The scorer of `site` for the text of `len` bytes at `data` (the
 * reference, or the name when the site prepares names), taken to the code
 * page `target` (NO_CODE_PAGE: as it is), and `scan_limit`: the one kept
 * when its key is the same, else a new one. NULL when the text is not in
 * the code page and `no_error`; raises an error when it is not and not
 * `no_error`, or when memory is exhausted. */
static const namescore_scorer *scorer_for(CallSite *site, const char *data,
                                          Size len, int32 scan_limit,
                                          int target, bool no_error) {
  const char *bytes;
  Size bytes_len, start;
  namescore_scorer *scorer;

  if ((site->scorer != NULL || site->unconvertible) &&
      site->scan_limit == scan_limit && site->scorer_code_page == target &&
      site->key_len == len && memcmp(site->key, data, len) == 0) {
    /* Raises the conversion's own error. */
    if (site->unconvertible && !no_error)
      (void)scored_bytes(site, data, len, target, &bytes_len, false);
    return site->scorer;
  }

  namescore_scorer_free(site->scorer);
  site->scorer = NULL;
  site->unconvertible = false;
  site->key_len = 0;
  reserve(site->context, &site->key, &site->key_space, len);
  bytes = scored_bytes(site, data, len, target, &bytes_len, no_error);
  memcpy(site->key, data, len);
  site->key_len = len;
  site->scan_limit = scan_limit;
  site->scorer_code_page = target;
  if (bytes == NULL) {
    site->unconvertible = true;
    return NULL;
  }
  if (site->prepares_name) {
    reserve(site->context, &site->bytes, &site->bytes_space, bytes_len);
    memcpy(site->bytes, bytes, bytes_len);
    site->bytes_len = bytes_len;
    site->bytes_trimmed_len = trimmed(bytes, bytes_len, &start);
  }
  scorer = namescore_scorer_new(bytes, bytes_len, scan_limit);
  if (scorer == NULL)
    ereport(ERROR,
            (errcode(ERRCODE_OUT_OF_MEMORY), errmsg("out of memory"),
             errdetail("Failed to prepare a namescore text of %zu bytes.",
                       bytes_len)));
  site->scorer = scorer;
  ereport(DEBUG1, (errmsg_internal("namescore: prepared a %s of %zu bytes",
                                   site->prepares_name ? "name" : "reference",
                                   bytes_len)));
  return scorer;
}

/* The score of `reference` and `name` (each `len` bytes at their pointer)
 * in the code page `target`, with `cutoff`, through the scorer that `site`
 * keeps; -1 when a text is not in the code page and `no_error`. */
static int32 score_pair(CallSite *site, const char *reference,
                        Size reference_len, const char *name, Size name_len,
                        int32 scan_limit, int32 cutoff, int target,
                        bool no_error) {
  const namescore_scorer *scorer;
  const char *other;
  Size other_len, start;

  if (!site->prepares_name) {
    scorer = scorer_for(site, reference, reference_len, scan_limit, target,
                        no_error);
    if (scorer == NULL) return -1;
    other = scored_bytes(site, name, name_len, target, &other_len, no_error);
    if (other == NULL) return -1;
    return namescore_scorer_score_cutoff(scorer, other, other_len, cutoff);
  }
  scorer = scorer_for(site, name, name_len, scan_limit, target, no_error);
  if (scorer == NULL) return -1;
  other = scored_bytes(site, reference, reference_len, target, &other_len,
                       no_error);
  if (other == NULL) return -1;
  /* The longer of the two trimmed texts is scanned, whichever argument it
   * is, so the order of the two does not matter unless they are equally
   * long: then the reference is scanned, which the name's scorer cannot
   * do. */
  if (trimmed(other, other_len, &start) == site->bytes_trimmed_len)
    return namescore_score_cutoff(other, other_len, site->bytes,
                                  site->bytes_len, scan_limit, cutoff);
  return namescore_scorer_score_cutoff(scorer, other, other_len, cutoff);
}

/* The cutoff of argument `arg`, raising an error naming it outside
 * 0..100. */
static int32 score_cutoff_argument(FunctionCallInfo fcinfo, int arg) {
  int32 cutoff = PG_GETARG_INT32(arg);

  if (cutoff < 0 || cutoff > 100)
    ereport(ERROR,
            (errcode(ERRCODE_INVALID_PARAMETER_VALUE),
             errmsg("score_cutoff must be between 0 and 100, not %d", cutoff)));
  return cutoff;
}

/* The code page that `name` names; raises an error when it names no
 * encoding. */
static int code_page_named(text *name) {
  char *encoding_name = text_to_cstring(name);
  int target = pg_char_to_encoding(encoding_name);

  if (!PG_VALID_ENCODING(target))
    ereport(ERROR, (errcode(ERRCODE_INVALID_PARAMETER_VALUE),
                    errmsg("encoding \"%s\" is not the name of an encoding",
                           encoding_name)));
  pfree(encoding_name);
  return target;
}

/* The choice that `name` names (error, zero or null, in any case); raises an
 * error naming the choices for another. */
static Unconvertible unconvertible_named(text *name) {
  char *choice = text_to_cstring(name);
  const struct config_enum_entry *option;

  for (option = unconvertible_options; option->name != NULL; ++option)
    if (pg_strcasecmp(choice, option->name) == 0) {
      pfree(choice);
      return (Unconvertible)option->val;
    }
  ereport(ERROR,
          (errcode(ERRCODE_INVALID_PARAMETER_VALUE),
           errmsg("on_unconvertible must be error, zero or null, not \"%s\"",
                  choice)));
  return UNCONVERTIBLE_ERROR;
}

/*
 * namescore(reference text, name text, scan_limit integer
 *           [, score_cutoff integer [, encoding text [, on_unconvertible
 *           text]]])
 * The score of the two texts in the code page of `encoding`, or of
 * namescore.encoding; with a cutoff, 0 for a score below it. A text the
 * code page lacks a character of raises an error, or gives 0 or NULL, as
 * `on_unconvertible` or namescore.on_unconvertible says.
 */
Datum namescore_text(PG_FUNCTION_ARGS) {
  text *reference = PG_GETARG_TEXT_PP(0);
  text *name = PG_GETARG_TEXT_PP(1);
  int32 scan_limit = PG_GETARG_INT32(2);
  int32 cutoff = PG_NARGS() > 3 ? score_cutoff_argument(fcinfo, 3) : 0;
  int target =
      PG_NARGS() > 4 ? code_page_named(PG_GETARG_TEXT_PP(4)) : code_page;
  Unconvertible unconvertible = PG_NARGS() > 5
                                    ? unconvertible_named(PG_GETARG_TEXT_PP(5))
                                    : (Unconvertible)unconvertible_setting;
  CallSite *site = call_site(fcinfo, true);
  int32 score;

  use_code_page(site, target);
  score = score_pair(site, VARDATA_ANY(reference), VARSIZE_ANY_EXHDR(reference),
                     VARDATA_ANY(name), VARSIZE_ANY_EXHDR(name), scan_limit,
                     cutoff, target, unconvertible != UNCONVERTIBLE_ERROR);
  if (score >= 0) PG_RETURN_INT32(score);
  if (unconvertible == UNCONVERTIBLE_NULL) PG_RETURN_NULL();
  PG_RETURN_INT32(0);
}

/*
 * namescore(reference bytea, name bytea, scan_limit integer
 *           [, score_cutoff integer])
 * The score of the two byte strings as they are.
 */
Datum namescore_bytea(PG_FUNCTION_ARGS) {
  bytea *reference = PG_GETARG_BYTEA_PP(0);
  bytea *name = PG_GETARG_BYTEA_PP(1);
  int32 scan_limit = PG_GETARG_INT32(2);
  int32 cutoff = PG_NARGS() > 3 ? score_cutoff_argument(fcinfo, 3) : 0;

  PG_RETURN_INT32(score_pair(call_site(fcinfo, true), VARDATA_ANY(reference),
                             VARSIZE_ANY_EXHDR(reference), VARDATA_ANY(name),
                             VARSIZE_ANY_EXHDR(name), scan_limit, cutoff,
                             NO_CODE_PAGE, false));
}

/* namescore_version(): the version of the loaded libnamescore. */
Datum namescore_library_version(PG_FUNCTION_ARGS) {
  PG_RETURN_TEXT_P(cstring_to_text(namescore_version()));
}

/*
 * The indexed search: name %> namescore_query(reference, score_cutoff,
 * scan_limit, encoding) is true when
 *   namescore(reference, name, scan_limit, score_cutoff, encoding, 'null')
 *     >= score_cutoff,
 * so a name or a reference that the code page lacks a character of never
 * matches. The GIN operator class gin_namescore_ops keeps the runs of 3, 4
 * and 5 bytes of each name, in the code page of its parameter `encoding`,
 * and a search looks up the runs of the reference; every candidate is
 * rechecked with the score itself.
 *
 * Why a name that reaches the cutoff c shares a run of k bytes with the
 * reference, where k - 1 = (c - 1) div 20 (k = 5 for c of 81 to 100, 4 for
 * 61 to 80, 3 for 41 to 60): let S and T be the two texts as the score sees
 * them (trimmed of the bytes 0 to 32 at both ends, folded, cut to their
 * first 255 bytes; T the searched one, n its length, the divisor). Each
 * match of length m adds m * m to the total weight and removes m bytes from
 * T, so the weight is at most M times the bytes removed, at most M * n,
 * where M is the longest match: the score is at most 20 * M. A score of c >
 * 20 * (k - 1) thus needs M >= k. Chunk lengths never grow from one pass to
 * the next, so the first match is a longest one; before it nothing was
 * removed, so it is a run of M bytes of S and of T as they are, and its
 * first k bytes are a run of both the name and the reference. It follows
 * too that no name reaches c when the reference is shorter than k, or when
 * the scan limit is (the chunk length never exceeds the scan limit). For a
 * cutoff of 40 or less the rule would need runs of 1 or 2 bytes; these are
 * not kept, and every row is a candidate, as it is when the query names a
 * code page other than the index's: the planner then prefers a scan.
 *
 * The index holds bytes in one code page, fixed when it is made, because
 * the runs of a text depend on it and the setting namescore.encoding may
 * change at any time; a query that names another code page cannot use its
 * runs.
 */

/* The lengths of the runs kept. */
#define SHORTEST_RUN 3
#define LONGEST_RUN 5
/* Only this many bytes of a trimmed text count. */
#define SCORED_BYTES 255

PG_FUNCTION_INFO_V1(namescore_query_make);
PG_FUNCTION_INFO_V1(namescore_query_match);
PG_FUNCTION_INFO_V1(gin_namescore_options);
PG_FUNCTION_INFO_V1(gin_namescore_extract_value);
PG_FUNCTION_INFO_V1(gin_namescore_extract_query);
PG_FUNCTION_INFO_V1(gin_namescore_consistent);
PG_FUNCTION_INFO_V1(gin_namescore_triconsistent);

/* The options of gin_namescore_ops: the offset of the code page's name. */
typedef struct IndexOptions {
  int32 vl_len_;
  int encoding_offset;
} IndexOptions;

/* The byte as the score folds it: A-Z and the Windows-1251 capitals
 * 0xC0-0xDF to their small letters, every other byte as it is. */
static inline unsigned char folded(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDF)
             ? (unsigned char)(byte + 0x20)
             : byte;
}

/* The `len` bytes at `data` as the score sees them: without the bytes 0 to
 * 32 at their ends, the first 255 bytes of the rest, folded, into `out`
 * (room for 255); their length. */
static int scored_text(const char *data, Size len, unsigned char *out) {
  Size start;
  int i;

  len = Min(trimmed(data, len, &start), SCORED_BYTES);
  for (i = 0; i < (int)len; ++i)
    out[i] = folded((unsigned char)data[start + i]);
  return (int)len;
}

/* The keys of the runs of `length` bytes of the `len` at `bytes`, appended
 * to keys[*count]. A key is the run's length and its bytes in one int8. */
static void add_runs(const unsigned char *bytes, int len, int length,
                     Datum *keys, int32 *count) {
  int i, j;

  for (i = 0; i + length <= len; ++i) {
    int64 key = length;

    for (j = 0; j < length; ++j) key = (key << 8) | bytes[i + j];
    keys[(*count)++] = Int64GetDatum(key);
  }
}

/* The code page of an index of gin_namescore_ops, from its options
 * (Windows-1251 when they hold none); `unknown` where they are not at
 * hand, as when the planner estimates a query. */
static int index_code_page(FunctionCallInfo fcinfo, int unknown) {
  IndexOptions *options;

  if (!PG_HAS_OPCLASS_OPTIONS()) return unknown;
  options = (IndexOptions *)PG_GET_OPCLASS_OPTIONS();
  if (options == NULL || options->encoding_offset == 0) return PG_WIN1251;
  return pg_char_to_encoding((char *)options + options->encoding_offset);
}

/* Refuses the name of no encoding as the option `encoding`. */
static void check_index_code_page(const char *value) {
  if (value != NULL && !PG_VALID_ENCODING(pg_char_to_encoding(value)))
    ereport(ERROR,
            (errcode(ERRCODE_INVALID_PARAMETER_VALUE),
             errmsg("encoding \"%s\" is not the name of an encoding", value)));
}

/* The checked fields of the namescore_query `datum`; raises an error for a
 * cutoff outside 0..100 or a name of no encoding. */
static SearchQuery query_fields(Datum datum) {
  HeapTupleHeader header = DatumGetHeapTupleHeader(datum);
  TupleDesc descriptor = lookup_rowtype_tupdesc(
      HeapTupleHeaderGetTypeId(header), HeapTupleHeaderGetTypMod(header));
  HeapTupleData tuple;
  Datum values[4];
  bool nulls[4];
  SearchQuery query;

  if (descriptor->natts != 4)
    ereport(ERROR, (errcode(ERRCODE_DATATYPE_MISMATCH),
                    errmsg("a namescore_query has 4 fields, not %d",
                           descriptor->natts)));
  tuple.t_len = HeapTupleHeaderGetDatumLength(header);
  ItemPointerSetInvalid(&tuple.t_self);
  tuple.t_tableOid = InvalidOid;
  tuple.t_data = header;
  heap_deform_tuple(&tuple, descriptor, values, nulls);
  ReleaseTupleDesc(descriptor);

  memset(&query, 0, sizeof(query));
  query.complete = !nulls[0] && !nulls[1] && !nulls[2] && !nulls[3];
  if (!query.complete) return query;
  query.reference = DatumGetTextPP(values[0]);
  query.score_cutoff = DatumGetInt32(values[1]);
  query.scan_limit = DatumGetInt32(values[2]);
  if (query.score_cutoff < 0 || query.score_cutoff > 100)
    ereport(ERROR, (errcode(ERRCODE_INVALID_PARAMETER_VALUE),
                    errmsg("score_cutoff must be between 0 and 100, not %d",
                           query.score_cutoff)));
  query.code_page = code_page_named(DatumGetTextPP(values[3]));
  return query;
}

/* The fields of the namescore_query `datum`, as query_fields, kept by
 * `site` from row to row. */
static SearchQuery kept_query(CallSite *site, Datum datum) {
  HeapTupleHeader header = DatumGetHeapTupleHeader(datum);
  Size size = HeapTupleHeaderGetDatumLength(header);
  SearchQuery query;

  if (site->query_key_len == size && memcmp(site->query_key, header, size) == 0)
    return site->query;
  site->query_key_len = 0;
  query = query_fields(datum);
  if (query.complete) {
    Size reference_size = VARSIZE_ANY(query.reference);
    text *kept = (text *)MemoryContextAlloc(site->context, reference_size);

    memcpy(kept, query.reference, reference_size);
    if (site->query.reference != NULL) pfree(site->query.reference);
    query.reference = kept;
  }
  reserve(site->context, &site->query_key, &site->query_key_space, size);
  memcpy(site->query_key, header, size);
  site->query_key_len = size;
  site->query = query;
  return query;
}

/*
 * namescore_query(reference text, score_cutoff integer, scan_limit integer
 *                 DEFAULT 255, encoding text DEFAULT 'WIN1251')
 * The query of name %> query; raises an error for a cutoff outside 0..100
 * or a name of no encoding.
 */
Datum namescore_query_make(PG_FUNCTION_ARGS) {
  TupleDesc descriptor;
  Datum values[4];
  bool nulls[4] = {false, false, false, false};
  int i;

  if (get_call_result_type(fcinfo, NULL, &descriptor) != TYPEFUNC_COMPOSITE)
    ereport(ERROR, (errcode(ERRCODE_FEATURE_NOT_SUPPORTED),
                    errmsg("namescore_query must return a composite type")));
  (void)score_cutoff_argument(fcinfo, 1);
  (void)code_page_named(PG_GETARG_TEXT_PP(3));
  for (i = 0; i < 4; ++i) values[i] = PG_GETARG_DATUM(i);
  PG_RETURN_DATUM(HeapTupleGetDatum(
      heap_form_tuple(BlessTupleDesc(descriptor), values, nulls)));
}

/* name %> query: whether the name reaches the query's cutoff; NULL for a
 * query with a NULL field. */
Datum namescore_query_match(PG_FUNCTION_ARGS) {
  text *name = PG_GETARG_TEXT_PP(0);
  CallSite *site = call_site(fcinfo, false);
  SearchQuery query = kept_query(site, PG_GETARG_DATUM(1));
  int32 score;

  if (!query.complete) PG_RETURN_NULL();
  use_code_page(site, query.code_page);
  score = score_pair(site, VARDATA_ANY(query.reference),
                     VARSIZE_ANY_EXHDR(query.reference), VARDATA_ANY(name),
                     VARSIZE_ANY_EXHDR(name), query.scan_limit,
                     query.score_cutoff, query.code_page, true);
  PG_RETURN_BOOL(score >= 0 && (query.score_cutoff == 0 || score > 0));
}

/* The options of gin_namescore_ops: encoding, the index's code page. */
Datum gin_namescore_options(PG_FUNCTION_ARGS) {
  local_relopts *relopts = (local_relopts *)PG_GETARG_POINTER(0);

  init_local_reloptions(relopts, sizeof(IndexOptions));
  add_local_string_reloption(relopts, "encoding",
                             "code page that the index keeps the names in",
                             "WIN1251", check_index_code_page, NULL,
                             offsetof(IndexOptions, encoding_offset));
  PG_RETURN_VOID();
}

/* The keys of a name: its runs of 3, 4 and 5 bytes in the index's code
 * page; none for a name that the code page lacks a character of. */
Datum gin_namescore_extract_value(PG_FUNCTION_ARGS) {
  text *name = PG_GETARG_TEXT_PP(0);
  int32 *count = (int32 *)PG_GETARG_POINTER(1);
  CallSite *site = call_site(fcinfo, false);
  int target = index_code_page(fcinfo, PG_WIN1251);
  unsigned char scored[SCORED_BYTES];
  const char *bytes;
  Size bytes_len;
  Datum *keys;
  int len, length;

  *count = 0;
  use_code_page(site, target);
  bytes = to_code_page(site, VARDATA_ANY(name), VARSIZE_ANY_EXHDR(name),
                       &bytes_len, true);
  if (bytes == NULL) PG_RETURN_POINTER(NULL);
  len = scored_text(bytes, bytes_len, scored);
  keys = (Datum *)palloc(sizeof(Datum) * 3 * Max(len, 1));
  for (length = SHORTEST_RUN; length <= LONGEST_RUN; ++length)
    add_runs(scored, len, length, keys, count);
  PG_RETURN_POINTER(keys);
}

/* The keys of a query: the reference's runs of the length its cutoff needs
 * (see above); none and GIN_SEARCH_MODE_ALL where the rule gives no filter,
 * none and the default mode where no name can match. */
Datum gin_namescore_extract_query(PG_FUNCTION_ARGS) {
  SearchQuery query = query_fields(PG_GETARG_DATUM(0));
  int32 *count = (int32 *)PG_GETARG_POINTER(1);
  int32 *mode = (int32 *)PG_GETARG_POINTER(6);
  unsigned char scored[SCORED_BYTES];
  const char *bytes;
  Size bytes_len;
  CallSite *site;
  Datum *keys;
  int len, length;

  *count = 0;
  *mode = GIN_SEARCH_MODE_DEFAULT;
  if (!query.complete) PG_RETURN_POINTER(NULL);
  if (query.score_cutoff == 0) {
    *mode = GIN_SEARCH_MODE_ALL;
    PG_RETURN_POINTER(NULL);
  }
  length = (query.score_cutoff - 1) / 20 + 1;
  if (query.scan_limit < length) PG_RETURN_POINTER(NULL);
  /* The planner, which does not know the index's code page, estimates the
   * query as if it were the query's. */
  if (length < SHORTEST_RUN ||
      query.code_page != index_code_page(fcinfo, query.code_page)) {
    *mode = GIN_SEARCH_MODE_ALL;
    PG_RETURN_POINTER(NULL);
  }
  site = call_site(fcinfo, false);
  use_code_page(site, query.code_page);
  bytes = to_code_page(site, VARDATA_ANY(query.reference),
                       VARSIZE_ANY_EXHDR(query.reference), &bytes_len, true);
  if (bytes == NULL) PG_RETURN_POINTER(NULL);
  len = scored_text(bytes, bytes_len, scored);
  if (len < length) PG_RETURN_POINTER(NULL);
  keys = (Datum *)palloc(sizeof(Datum) * len);
  add_runs(scored, len, length, keys, count);
  PG_RETURN_POINTER(keys);
}

/* A row is a candidate when it has any key of the query, or every row when
 * the query has none; each is rechecked. */
Datum gin_namescore_consistent(PG_FUNCTION_ARGS) {
  bool *check = (bool *)PG_GETARG_POINTER(0);
  int32 count = PG_GETARG_INT32(3);
  bool *recheck = (bool *)PG_GETARG_POINTER(5);
  int32 i;

  *recheck = true;
  if (count == 0) PG_RETURN_BOOL(true);
  for (i = 0; i < count; ++i)
    if (check[i]) PG_RETURN_BOOL(true);
  PG_RETURN_BOOL(false);
}

/* As gin_namescore_consistent, in GIN's three values: never more than
 * GIN_MAYBE, since every candidate is rechecked. */
Datum gin_namescore_triconsistent(PG_FUNCTION_ARGS) {
  GinTernaryValue *check = (GinTernaryValue *)PG_GETARG_POINTER(0);
  int32 count = PG_GETARG_INT32(3);
  int32 i;

  if (count == 0) PG_RETURN_GIN_TERNARY_VALUE(GIN_MAYBE);
  for (i = 0; i < count; ++i)
    if (check[i] != GIN_FALSE) PG_RETURN_GIN_TERNARY_VALUE(GIN_MAYBE);
  PG_RETURN_GIN_TERNARY_VALUE(GIN_FALSE);
}
