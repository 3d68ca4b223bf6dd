/*
 * namescore for PostgreSQL: the namescore score of a reference and a name
 * as SQL functions, computed by the C library libnamescore.
 *
 * Text is converted from the database's encoding to a code page (the
 * setting namescore.encoding, Windows-1251 by default, or an argument) by
 * PostgreSQL's own conversion functions, which raise an error for a
 * character the code page lacks; bytea is scored as its bytes. Each call
 * site keeps the scorer of its last reference in fn_extra, so that a
 * constant reference is prepared once per query.
 */
#include "postgres.h"

#include <string.h>

#include "catalog/namespace.h"
#include "fmgr.h"
#include "mb/pg_wchar.h"
#include "utils/builtins.h"
#include "utils/guc.h"
#include "utils/memutils.h"

#include <namescore/namescore.h>

PG_MODULE_MAGIC;

PG_FUNCTION_INFO_V1(namescore_text);
PG_FUNCTION_INFO_V1(namescore_bytea);

/* The code page of the key of a scorer for bytea: no conversion. */
#define NO_CODE_PAGE (-1)

/* A converted name up to this size goes into the call site's buffer, a
 * longer one into memory of the current row only. */
#define KEPT_BUFFER_SIZE (16 * 1024)

/* namescore.encoding, and the code page it names. */
static char *code_page_setting = NULL;
static int code_page = PG_WIN1251;

/* How text reaches the code page of a call site. */
typedef enum Conversion {
  AS_IS,    /* same encoding, or the code page SQL_ASCII */
  VERIFIED, /* from a SQL_ASCII database: checked only */
  CONVERTED /* by the default conversion function */
} Conversion;

/* What one call site keeps from row to row, in its fn_mcxt. */
typedef struct CallSite {
  MemoryContext context;
  MemoryContextCallback free_scorer;

  /* The code page text is converted to, once known. */
  bool has_code_page;
  int code_page;
  Conversion conversion;
  FmgrInfo conversion_function;

  /* The scorer and its key: the reference as given, scan limit, code page. */
  namescore_scorer *scorer;
  char *reference;
  Size reference_len;
  Size reference_space;
  int32 scan_limit;
  int scorer_code_page;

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
  MarkGUCPrefixReserved("namescore");
}

/* Frees the scorer of a call site when its memory context goes. */
static void free_call_site_scorer(void *arg) {
  CallSite *site = (CallSite *)arg;

  namescore_scorer_free(site->scorer);
  site->scorer = NULL;
}

/* The call site of this call, made on its first call. */
static CallSite *call_site(FunctionCallInfo fcinfo) {
  CallSite *site = (CallSite *)fcinfo->flinfo->fn_extra;

  if (site == NULL) {
    site = (CallSite *)MemoryContextAllocZero(fcinfo->flinfo->fn_mcxt,
                                              sizeof(CallSite));
    site->context = fcinfo->flinfo->fn_mcxt;
    site->free_scorer.func = free_call_site_scorer;
    site->free_scorer.arg = site;
    MemoryContextRegisterResetCallback(site->context, &site->free_scorer);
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
 * *out_len. Raises ERRCODE_UNTRANSLATABLE_CHARACTER for a character that
 * the code page lacks. */
static const char *to_code_page(CallSite *site, const char *data, Size len,
                                Size *out_len) {
  char *converted;
  Size needed;

  *out_len = len;
  if (site->conversion == AS_IS || len == 0) return data;
  /* ASCII is itself in every encoding, and every conversion keeps it. */
  if (is_ascii(data, len)) return data;
  if (site->conversion == VERIFIED) {
    (void)pg_verify_mbstr(site->code_page, data, (int)len, false);
    return data;
  }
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
  FunctionCall6(&site->conversion_function,
                Int32GetDatum(GetDatabaseEncoding()),
                Int32GetDatum(site->code_page), CStringGetDatum(data),
                CStringGetDatum(converted), Int32GetDatum((int32)len),
                BoolGetDatum(false));
  /* Text holds no zero byte, so neither does what it converts to. */
  *out_len = strlen(converted);
  return converted;
}

/* The scorer of `site` for the reference of `len` bytes at `data`, taken
 * to the code page `target` (NO_CODE_PAGE: as it is), and `scan_limit`:
 * the one kept when its key is the same, else a new one. Raises an error when
 * memory is exhausted or the reference cannot be converted. */
static const namescore_scorer *scorer_for(CallSite *site, const char *data,
                                          Size len, int32 scan_limit,
                                          int target) {
  const char *bytes = data;
  Size bytes_len = len;
  namescore_scorer *scorer;

  if (site->scorer != NULL && site->scan_limit == scan_limit &&
      site->scorer_code_page == target && site->reference_len == len &&
      memcmp(site->reference, data, len) == 0)
    return site->scorer;

  namescore_scorer_free(site->scorer);
  site->scorer = NULL;
  if (len > site->reference_space || site->reference == NULL) {
    if (site->reference != NULL) pfree(site->reference);
    site->reference = NULL;
    site->reference_space = 0;
    site->reference =
        (char *)MemoryContextAllocHuge(site->context, Max(len, 64));
    site->reference_space = Max(len, 64);
  }
  memcpy(site->reference, data, len);
  site->reference_len = len;
  site->scan_limit = scan_limit;
  site->scorer_code_page = target;

  if (target != NO_CODE_PAGE) bytes = to_code_page(site, data, len, &bytes_len);
  scorer = namescore_scorer_new(bytes, bytes_len, scan_limit);
  if (scorer == NULL)
    ereport(ERROR,
            (errcode(ERRCODE_OUT_OF_MEMORY), errmsg("out of memory"),
             errdetail("Failed to prepare a namescore reference of %zu bytes.",
                       bytes_len)));
  site->scorer = scorer;
  ereport(DEBUG1,
          (errmsg_internal("namescore: prepared a reference of %zu bytes",
                           bytes_len)));
  return scorer;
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

/*
 * namescore(reference text, name text, scan_limit integer
 *           [, score_cutoff integer [, encoding text]])
 * The score of the two texts in the code page of `encoding`, or of
 * namescore.encoding; with a cutoff, 0 for a score below it.
 */
Datum namescore_text(PG_FUNCTION_ARGS) {
  text *reference = PG_GETARG_TEXT_PP(0);
  text *name = PG_GETARG_TEXT_PP(1);
  int32 scan_limit = PG_GETARG_INT32(2);
  int32 cutoff = PG_NARGS() > 3 ? score_cutoff_argument(fcinfo, 3) : 0;
  int target = code_page;
  CallSite *site = call_site(fcinfo);
  const namescore_scorer *scorer;
  const char *bytes;
  Size bytes_len;

  if (PG_NARGS() > 4) {
    char *encoding_name = text_to_cstring(PG_GETARG_TEXT_PP(4));

    target = pg_char_to_encoding(encoding_name);
    if (!PG_VALID_ENCODING(target))
      ereport(ERROR, (errcode(ERRCODE_INVALID_PARAMETER_VALUE),
                      errmsg("encoding \"%s\" is not the name of an encoding",
                             encoding_name)));
    pfree(encoding_name);
  }
  use_code_page(site, target);
  scorer = scorer_for(site, VARDATA_ANY(reference),
                      VARSIZE_ANY_EXHDR(reference), scan_limit, target);
  bytes = to_code_page(site, VARDATA_ANY(name), VARSIZE_ANY_EXHDR(name),
                       &bytes_len);
  PG_RETURN_INT32(
      namescore_scorer_score_cutoff(scorer, bytes, bytes_len, cutoff));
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
  const namescore_scorer *scorer;

  scorer = scorer_for(call_site(fcinfo), VARDATA_ANY(reference),
                      VARSIZE_ANY_EXHDR(reference), scan_limit, NO_CODE_PAGE);
  PG_RETURN_INT32(namescore_scorer_score_cutoff(
      scorer, VARDATA_ANY(name), VARSIZE_ANY_EXHDR(name), cutoff));
}
