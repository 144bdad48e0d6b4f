// Standard string library: regular expressions, format and the string helpers.
#ifndef SQSTDSTRING_H
#define SQSTDSTRING_H

#include "squirrel.h"

#ifdef __cplusplus
extern "C"
{
#endif

    typedef unsigned int SQRexBool;
    typedef struct SQRex SQRex;

    typedef struct
    {
        const SQChar* begin;
        SQInteger len;
    } SQRexMatch;

    SQUIRREL_API SQRex* sqstd_rex_compile(const SQChar* pattern, const SQChar** error);
    SQUIRREL_API void sqstd_rex_free(SQRex* exp);
    SQUIRREL_API SQBool sqstd_rex_match(SQRex* exp, const SQChar* text);
    SQUIRREL_API SQBool sqstd_rex_search(SQRex* exp, const SQChar* text, const SQChar** out_begin,
                                         const SQChar** out_end);
    SQUIRREL_API SQBool sqstd_rex_searchrange(SQRex* exp, const SQChar* text_begin, const SQChar* text_end,
                                              const SQChar** out_begin, const SQChar** out_end);
    SQUIRREL_API SQInteger sqstd_rex_getsubexpcount(SQRex* exp);
    SQUIRREL_API SQBool sqstd_rex_getsubexp(SQRex* exp, SQInteger n, SQRexMatch* subexp);

    /* Whole-text match over [text_begin, text_end); the text may hold NUL bytes. */
    SQUIRREL_API SQBool sqstd_rex_matchrange(SQRex* exp, const SQChar* text_begin, const SQChar* text_end);
    /* NULL, or the reason the last match/search gave up (it then reported no match). */
    SQUIRREL_API const SQChar* sqstd_rex_geterror(SQRex* exp);

    SQUIRREL_API SQRESULT sqstd_format(HSQUIRRELVM v, SQInteger nformatstringidx, SQInteger* outlen,
                                       SQChar** output);

    SQUIRREL_API SQRESULT sqstd_register_stringlib(HSQUIRRELVM v);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* SQSTDSTRING_H */
