// Lexer and single-pass compiler from source text to function prototypes.
#include "sqvm.h"

#include <cctype>
#include <climits>
#include <cstdarg>
#include <cstdio>

// Numbering starts above the byte range so that a single-character token can be its own character
// code: '+' is returned as 43, while a multi-character token has a value no byte can take. Expect
// relies on this split when it tests tok > 255 to decide whether to print a name or a character.
enum SQToken
{
    TK_IDENTIFIER = 258,
    TK_STRING_LITERAL,
    TK_INTEGER,
    TK_FLOAT,
    TK_BASE,
    TK_DELETE,
    TK_EQ,
    TK_NE,
    TK_LE,
    TK_GE,
    TK_SWITCH,
    TK_ARROW,
    TK_AND,
    TK_OR,
    TK_IF,
    TK_ELSE,
    TK_WHILE,
    TK_BREAK,
    TK_FOR,
    TK_DO,
    TK_NULL,
    TK_FOREACH,
    TK_IN,
    TK_NEWSLOT,
    TK_MODULO,
    TK_LOCAL,
    TK_CLONE,
    TK_FUNCTION,
    TK_RETURN,
    TK_TYPEOF,
    TK_UMINUS,
    TK_PLUSEQ,
    TK_MINUSEQ,
    TK_CONTINUE,
    TK_YIELD,
    TK_TRY,
    TK_CATCH,
    TK_THROW,
    TK_SHIFTL,
    TK_SHIFTR,
    TK_RESUME,
    TK_DOUBLE_COLON,
    TK_CASE,
    TK_DEFAULT,
    TK_THIS,
    TK_PLUSPLUS,
    TK_MINUSMINUS,
    TK_3WAYSCMP,
    TK_USHIFTR,
    TK_CLASS,
    TK_EXTENDS,
    TK_CONSTRUCTOR,
    TK_INSTANCEOF,
    TK_VARPARAMS,
    TK___LINE__,
    TK___FILE__,
    TK_TRUE,
    TK_FALSE,
    TK_MULEQ,
    TK_DIVEQ,
    TK_MODEQ,
    TK_ATTR_OPEN,
    TK_ATTR_CLOSE,
    TK_STATIC,
    TK_ENUM,
    TK_CONST
};

// End of input shares the value 0 with a NUL byte from the reader, so a NUL in the source ends it.
// Parsing loops such as the one in Compile treat 0 as the stop value, and both error paths force
// the current token to it.
#define SQ_EOB 0
// Register numbers are stored in one-byte operands, so a function can use registers 0 to 254. The
// value 0xFF itself is kept free because instructions use it to mean that there is no register,
// for example in a return without a value.
#define MAX_FUNC_STACKSIZE 0xFF
#define MAX_LITERALS 0x7FFFFFFF
// Upper bound for the counter kept by DepthGuard. The parser is recursive, so deeply nested source
// would otherwise use native stack in proportion to its nesting.
#define MAX_NESTING 400

namespace
{

// One row of the keyword table. A null name marks the end, and the loops over the table have no
// other bound.
struct Keyword
{
    const char* name;
    int tok;
};

// Searched from the top by ReadID to classify a word and by TokName to get the spelling back for
// error messages. The names are distinct, so row order does not affect the result, but the null
// row must stay last.
const Keyword g_keywords[] = {{"while", TK_WHILE},
                              {"do", TK_DO},
                              {"if", TK_IF},
                              {"else", TK_ELSE},
                              {"break", TK_BREAK},
                              {"continue", TK_CONTINUE},
                              {"return", TK_RETURN},
                              {"null", TK_NULL},
                              {"function", TK_FUNCTION},
                              {"local", TK_LOCAL},
                              {"for", TK_FOR},
                              {"foreach", TK_FOREACH},
                              {"in", TK_IN},
                              {"typeof", TK_TYPEOF},
                              {"base", TK_BASE},
                              {"delete", TK_DELETE},
                              {"try", TK_TRY},
                              {"catch", TK_CATCH},
                              {"throw", TK_THROW},
                              {"clone", TK_CLONE},
                              {"yield", TK_YIELD},
                              {"resume", TK_RESUME},
                              {"switch", TK_SWITCH},
                              {"case", TK_CASE},
                              {"default", TK_DEFAULT},
                              {"this", TK_THIS},
                              {"class", TK_CLASS},
                              {"extends", TK_EXTENDS},
                              {"constructor", TK_CONSTRUCTOR},
                              {"instanceof", TK_INSTANCEOF},
                              {"true", TK_TRUE},
                              {"false", TK_FALSE},
                              {"static", TK_STATIC},
                              {"enum", TK_ENUM},
                              {"const", TK_CONST},
                              {"__LINE__", TK___LINE__},
                              {"__FILE__", TK___FILE__},
                              {nullptr, 0}};

// Splits the source into tokens with one byte of lookahead in _currdata. Lex returns the token
// kind, and its value is left in _longstr, _nvalue or _fvalue until a later token overwrites it,
// so the parser has to copy the value before asking for the next token.
struct Lexer
{
    SQLEXREADFUNC _readf = nullptr;
    SQUserPointer _up = nullptr;
    int _currdata = 0;
    SQInteger _currentline = 1;
    SQInteger _currentcolumn = 0;
    // Line on which the latest Lex call started scanning, before it skipped any newlines.
    // CreateFunction uses it as the closing line of a function when a newline follows the body,
    // since _currentline has by then moved on to the lookahead token.
    SQInteger _lasttokenline = 1;
    // The token before the current one, where a newline counts as a token although Lex does not
    // return it. For "a", newline, "b", the parser holds b while this field is '\n'; that is how
    // IsEndOfStatement sees that a line ended.
    int _prevtoken = -1;
    int _curtoken = -1;
    std::string _longstr;
    SQInteger _nvalue = 0;
    SQFloat _fvalue = 0;
    bool _failed = false;
    std::string _error;
    SQInteger _errline = 0, _errcol = 0;

    // Reads the first byte, because the scanning code expects the current character to be loaded
    // already. No token is produced yet; the parser has to call Lex for that.
    void Init(SQLEXREADFUNC rg, SQUserPointer up)
    {
        _readf = rg;
        _up = up;
        Next();
    }
    // Keeps the first error and its position, so follow-up errors cannot hide the cause. Setting
    // the current character to end of input makes the scanning loops stop.
    void Error(const char* msg)
    {
        if (!_failed)
        {
            _failed = true;
            _error = msg;
            _errline = _currentline;
            _errcol = _currentcolumn;
        }
        _currdata = SQ_EOB;
    }
    // Moves the one-byte lookahead forward. A reader that hands out signed chars may return -61
    // for the byte 0xC3; masking turns it into 195, which keeps the value valid for the isalpha
    // family and distinct from the -1 used as an error result.
    void Next()
    {
        SQInteger t = _readf(_up);
        if (t > UCHAR_MAX || t < 0)
        {
            // signed chars arrive negative from some readers; keep the byte
            t &= 0xFF;
        }
        if (t != 0)
        {
            _currdata = (int)t;
            _currentcolumn++;
            return;
        }
        _currdata = SQ_EOB;
    }
    int CUR() const { return _currdata; }
    // Shifts the token history by one. Each return from Lex passes through here, otherwise
    // _prevtoken would be out of step and the end-of-statement checks would look at the wrong
    // token.
    int ReturnTok(int t)
    {
        _prevtoken = _curtoken;
        _curtoken = t;
        return t;
    }
    // Skips blanks and comments, then returns the longest operator, literal or word at the current
    // position. Inside the nested switches, "continue" goes back to the while loop, so skipped
    // input simply restarts the scan, whereas a token leaves through ReturnTok.
    int Lex()
    {
        _lasttokenline = _currentline;
        while (CUR() != SQ_EOB && !_failed)
        {
            switch (CUR())
            {
            case '\t':
            case '\r':
            case ' ':
                Next();
                continue;
            case '\n':
                // The newline is recorded as a token in the history but not returned. The column
                // is set after Next because Next has already fetched the first character of the
                // new line, which is column 1.
                _currentline++;
                _prevtoken = _curtoken;
                _curtoken = '\n';
                Next();
                _currentcolumn = 1;
                continue;
            case '#':
                // The comment scanner stops in front of the newline instead of consuming it. The
                // next round of this loop then counts the line and records the newline, so a
                // statement followed by a comment still ends at the line break.
                LexLineComment();
                continue;
            case '/':
                Next();
                switch (CUR())
                {
                case '*':
                    Next();
                    LexBlockComment();
                    continue;
                case '/':
                    LexLineComment();
                    continue;
                case '=':
                    Next();
                    return ReturnTok(TK_DIVEQ);
                case '>':
                    Next();
                    return ReturnTok(TK_ATTR_CLOSE);
                default:
                    return ReturnTok('/');
                }
            case '=':
                Next();
                if (CUR() != '=')
                    return ReturnTok('=');
                Next();
                return ReturnTok(TK_EQ);
            case '<':
                Next();
                // Operators sharing a prefix are told apart one character at a time. For "<=>" the
                // '<' and '=' are consumed first and the following '>' selects the three-way
                // comparison; without that '>' the same path yields "<=".
                switch (CUR())
                {
                case '=':
                    Next();
                    if (CUR() == '>')
                    {
                        Next();
                        return ReturnTok(TK_3WAYSCMP);
                    }
                    return ReturnTok(TK_LE);
                case '-':
                    Next();
                    return ReturnTok(TK_NEWSLOT);
                case '<':
                    Next();
                    return ReturnTok(TK_SHIFTL);
                case '/':
                    Next();
                    return ReturnTok(TK_ATTR_OPEN);
                }
                return ReturnTok('<');
            case '>':
                Next();
                if (CUR() == '=')
                {
                    Next();
                    return ReturnTok(TK_GE);
                }
                else if (CUR() == '>')
                {
                    Next();
                    if (CUR() == '>')
                    {
                        Next();
                        return ReturnTok(TK_USHIFTR);
                    }
                    return ReturnTok(TK_SHIFTR);
                }
                return ReturnTok('>');
            case '!':
                Next();
                if (CUR() != '=')
                    return ReturnTok('!');
                Next();
                return ReturnTok(TK_NE);
            case '@':
            {
                Next();
                // An '@' directly followed by a double quote starts a verbatim string. Any other
                // '@' is returned as itself, and Factor takes it as the start of a lambda.
                if (CUR() != '"')
                    return ReturnTok('@');
                int t = ReadString('"', true);
                // The reader has already recorded its error when it returns -1, so only the
                // end-of-input token is passed on here.
                if (t == -1)
                    return ReturnTok(SQ_EOB);
                return ReturnTok(t);
            }
            case '"':
            case '\'':
            {
                int t = ReadString(CUR(), false);
                if (t == -1)
                    return ReturnTok(SQ_EOB);
                return ReturnTok(t);
            }
            case '{':
            case '}':
            case '(':
            case ')':
            case '[':
            case ']':
            case ';':
            case ',':
            case '?':
            case '^':
            case '~':
            {
                int ret = CUR();
                Next();
                return ReturnTok(ret);
            }
            case '.':
                Next();
                if (CUR() != '.')
                    return ReturnTok('.');
                Next();
                if (CUR() != '.')
                {
                    Error("invalid token '..'");
                    return ReturnTok(SQ_EOB);
                }
                Next();
                return ReturnTok(TK_VARPARAMS);
            case '&':
                Next();
                if (CUR() != '&')
                    return ReturnTok('&');
                Next();
                return ReturnTok(TK_AND);
            case '|':
                Next();
                if (CUR() != '|')
                    return ReturnTok('|');
                Next();
                return ReturnTok(TK_OR);
            case ':':
                Next();
                if (CUR() != ':')
                    return ReturnTok(':');
                Next();
                return ReturnTok(TK_DOUBLE_COLON);
            case '*':
                Next();
                if (CUR() == '=')
                {
                    Next();
                    return ReturnTok(TK_MULEQ);
                }
                return ReturnTok('*');
            case '%':
                Next();
                if (CUR() == '=')
                {
                    Next();
                    return ReturnTok(TK_MODEQ);
                }
                return ReturnTok('%');
            case '-':
                Next();
                if (CUR() == '=')
                {
                    Next();
                    return ReturnTok(TK_MINUSEQ);
                }
                else if (CUR() == '-')
                {
                    Next();
                    return ReturnTok(TK_MINUSMINUS);
                }
                return ReturnTok('-');
            case '+':
                Next();
                if (CUR() == '=')
                {
                    Next();
                    return ReturnTok(TK_PLUSEQ);
                }
                else if (CUR() == '+')
                {
                    Next();
                    return ReturnTok(TK_PLUSPLUS);
                }
                return ReturnTok('+');
            default:
            {
                if (isdigit(CUR()))
                {
                    int ret = ReadNumber();
                    return ReturnTok(ret);
                }
                else if (isalpha(CUR()) || CUR() == '_')
                {
                    int t = ReadID();
                    return ReturnTok(t);
                }
                else
                {
                    int c = CUR();
                    // Control characters are refused here, while any other unknown character is
                    // returned as its own code. The parser then rejects it with a message that
                    // fits the place where it was found.
                    if (iscntrl(c))
                    {
                        Error("unexpected character(control)");
                        return ReturnTok(SQ_EOB);
                    }
                    Next();
                    return ReturnTok(c);
                }
            }
            }
        }
        return ReturnTok(SQ_EOB);
    }
    void LexLineComment()
    {
        // The first Next runs before the test, because the current character is still the '#' or
        // the second '/' that opened the comment.
        do
        {
            Next();
        } while (CUR() != '\n' && CUR() != SQ_EOB);
    }
    void LexBlockComment()
    {
        for (;;)
        {
            switch (CUR())
            {
            case '*':
                Next();
                if (CUR() == '/')
                {
                    Next();
                    return;
                }
                continue;
            case '\n':
                _currentline++;
                Next();
                continue;
            case SQ_EOB:
                Error("missing \"*/\" in comment");
                return;
            default:
                Next();
            }
        }
    }
    // The caller has checked the first character, so it is taken without a test; digits are
    // accepted from the second character on. Keywords match exactly and with case. The text stays
    // in _longstr even for a keyword, which lets Expect accept "constructor" as a name.
    int ReadID()
    {
        _longstr.clear();
        do
        {
            _longstr.push_back((char)CUR());
            Next();
        } while (isalnum(CUR()) || CUR() == '_');
        for (const Keyword* k = g_keywords; k->name; k++)
            if (_longstr == k->name)
                return k->tok;
        return TK_IDENTIFIER;
    }
    // Encodes one code point as one to four bytes: each continuation byte carries six bits below
    // the 0x80 marker, and the lead byte carries the rest. For 0x20AC the third branch gives E2 82
    // AC, since 0x20AC >> 12 is 2, the middle six bits are 0x02 and the low six are 0x2C.
    static void AppendUtf8(std::string& s, unsigned int ch)
    {
        if (ch < 0x80)
            s.push_back((char)ch);
        else if (ch < 0x800)
        {
            s.push_back((char)(0xC0 | (ch >> 6)));
            s.push_back((char)(0x80 | (ch & 0x3F)));
        }
        else if (ch < 0x10000)
        {
            s.push_back((char)(0xE0 | (ch >> 12)));
            s.push_back((char)(0x80 | ((ch >> 6) & 0x3F)));
            s.push_back((char)(0x80 | (ch & 0x3F)));
        }
        else
        {
            s.push_back((char)(0xF0 | ((ch >> 18) & 0x07)));
            s.push_back((char)(0x80 | ((ch >> 12) & 0x3F)));
            s.push_back((char)(0x80 | ((ch >> 6) & 0x3F)));
            s.push_back((char)(0x80 | (ch & 0x3F)));
        }
    }
    // Needs at least one hex digit and stops at maxdigits or at the first other character, which
    // stays unread. So "\x41B" takes 41, gives 'A', and leaves the B as ordinary text. Callers
    // pass at most 8 digits, which fits the 32 bits of the result.
    bool ReadHex(int maxdigits, unsigned int& out)
    {
        if (!isxdigit(CUR()))
        {
            Error("hexadecimal number expected");
            return false;
        }
        out = 0;
        int n = 0;
        while (isxdigit(CUR()) && n < maxdigits)
        {
            int c = CUR();
            out = out * 16 + (unsigned)(isdigit(c) ? c - '0' : toupper(c) - 'A' + 10);
            Next();
            n++;
        }
        return true;
    }
    // Called with the opening quote as the current character. Returns the token kind, or -1 after
    // an error was recorded. The text is collected in _longstr and may contain zero bytes, so
    // users of string literals must pass its size along with the pointer.
    int ReadString(int ndelim, bool verbatim)
    {
        _longstr.clear();
        Next();
        if (CUR() == SQ_EOB)
        {
            Error("unfinished string");
            return -1;
        }
        for (;;)
        {
            while (CUR() != ndelim)
            {
                switch (CUR())
                {
                case SQ_EOB:
                    Error("unfinished string");
                    return -1;
                case '\n':
                    if (!verbatim)
                    {
                        Error("newline in a constant");
                        return -1;
                    }
                    _longstr.push_back((char)CUR());
                    Next();
                    // A verbatim string may span lines, so the line counter has to follow here;
                    // Lex does not see these newlines.
                    _currentline++;
                    break;
                case '\\':
                    if (verbatim)
                    {
                        _longstr.push_back('\\');
                        Next();
                    }
                    else
                    {
                        Next();
                        switch (CUR())
                        {
                        case 'x':
                        {
                            Next();
                            unsigned int v;
                            if (!ReadHex(2, v))
                                return -1;
                            _longstr.push_back((char)v);
                            break;
                        }
                        case 'u':
                        case 'U':
                        {
                            // The lowercase form takes up to 4 hex digits and the uppercase form
                            // up to 8. The kind has to be read before Next replaces the letter.
                            int n = CUR() == 'u' ? 4 : 8;
                            Next();
                            unsigned int v;
                            if (!ReadHex(n, v))
                                return -1;
                            AppendUtf8(_longstr, v);
                            break;
                        }
                        case 't':
                            _longstr.push_back('\t');
                            Next();
                            break;
                        case 'a':
                            _longstr.push_back('\a');
                            Next();
                            break;
                        case 'b':
                            _longstr.push_back('\b');
                            Next();
                            break;
                        case 'n':
                            _longstr.push_back('\n');
                            Next();
                            break;
                        case 'r':
                            _longstr.push_back('\r');
                            Next();
                            break;
                        case 'v':
                            _longstr.push_back('\v');
                            Next();
                            break;
                        case 'f':
                            _longstr.push_back('\f');
                            Next();
                            break;
                        case '0':
                            _longstr.push_back('\0');
                            Next();
                            break;
                        case '\\':
                            _longstr.push_back('\\');
                            Next();
                            break;
                        case '"':
                            _longstr.push_back('"');
                            Next();
                            break;
                        case '\'':
                            _longstr.push_back('\'');
                            Next();
                            break;
                        default:
                            Error("unrecognised escaper char");
                            return -1;
                        }
                    }
                    break;
                default:
                    _longstr.push_back((char)CUR());
                    Next();
                }
            }
            Next();
            // In a verbatim string a doubled quote stands for one quote and the outer loop goes on
            // reading: @"a""b" gives a"b. For an ordinary string the closing quote ends the
            // literal at once.
            if (verbatim && CUR() == '"')
            {
                _longstr.push_back('"');
                Next();
            }
            else
                break;
        }
        // A single-quoted literal is an integer, so exactly one byte must remain after escapes are
        // resolved. The byte is read as signed: 'A' gives 65 and '\xFF' gives -1. A character that
        // needs several UTF-8 bytes is reported as too long.
        if (ndelim == '\'')
        {
            if (_longstr.empty())
            {
                Error("empty constant");
                return -1;
            }
            if (_longstr.size() > 1)
            {
                Error("constant too long");
                return -1;
            }
            _nvalue = (SQInteger)(signed char)_longstr[0];
            return TK_INTEGER;
        }
        return TK_STRING_LITERAL;
    }
    // Decides the base from the first two characters, collects the digits in a buffer and converts
    // at the end. Errors are recorded and answered with the end-of-input token. Signs are not
    // handled here; a leading minus is folded in by Factor and ExpectScalar.
    int ReadNumber()
    {
        enum
        {
            TINT,
            TFLOAT,
            THEX,
            TOCTAL
        };
        int type = TINT, firstchar = CUR();
        std::string buf;
        Next();
        if (firstchar == '0' && (toupper(CUR()) == 'X'))
        {
            Next();
            type = THEX;
            while (isxdigit(CUR()))
            {
                buf.push_back((char)CUR());
                Next();
            }
            if (buf.size() > 16)
            {
                Error("too many digits for an Hex number");
                return SQ_EOB;
            }
        }
        else if (firstchar == '0' && CUR() >= '0' && CUR() <= '7')
        {
            // The leading zero is dropped and the remaining digits are read in base 8, so 017
            // gives 1 * 8 + 7 = 15. A digit 8 or 9 after valid octal digits, as in 018, is an
            // error and does not start a new token.
            type = TOCTAL;
            while (CUR() >= '0' && CUR() <= '7')
            {
                buf.push_back((char)CUR());
                Next();
            }
            if (isdigit(CUR()))
            {
                Error("invalid octal number");
                return SQ_EOB;
            }
        }
        else
        {
            buf.push_back((char)firstchar);
            while (CUR() == '.' || isdigit(CUR()) || CUR() == 'e' || CUR() == 'E')
            {
                if (CUR() == '.' || CUR() == 'e' || CUR() == 'E')
                    type = TFLOAT;
                // The exponent letter, an optional sign and the first digit are handled together,
                // because '+' and '-' belong to the number only at this point. In "1-2" the loop
                // stops at the minus, while in "1e-2" the minus is part of the literal.
                if (CUR() == 'e' || CUR() == 'E')
                {
                    buf.push_back((char)CUR());
                    Next();
                    if (CUR() == '+' || CUR() == '-')
                    {
                        buf.push_back((char)CUR());
                        Next();
                    }
                    if (!isdigit(CUR()))
                    {
                        Error("exponent expected");
                        return SQ_EOB;
                    }
                }
                buf.push_back((char)CUR());
                Next();
            }
        }
        // Accumulating in an unsigned type makes an overlong decimal or octal literal wrap around
        // with defined behaviour. No error is raised for it, and the bits are then converted to
        // the signed integer.
        SQUnsignedInteger v = 0;
        switch (type)
        {
        case TFLOAT:
            _fvalue = (SQFloat)strtod(buf.c_str(), nullptr);
            return TK_FLOAT;
        case TINT:
            for (char c : buf)
                v = v * 10 + (SQUnsignedInteger)(c - '0');
            _nvalue = (SQInteger)v;
            return TK_INTEGER;
        case THEX:
            for (char c : buf)
                v = v * 16 + (SQUnsignedInteger)(isdigit(c) ? c - '0' : toupper(c) - 'A' + 10);
            _nvalue = (SQInteger)v;
            return TK_INTEGER;
        case TOCTAL:
            for (char c : buf)
                v = v * 8 + (SQUnsignedInteger)(c - '0');
            _nvalue = (SQInteger)v;
            return TK_INTEGER;
        }
        return SQ_EOB;
    }
};

// ---------------------------------------------------------------------------------------------

#define UINT_MINUS_ONE (~(SQUnsignedInteger)0)

// Instructions whose second operand is a jump relative to the next instruction.
static bool JumpsByArg1(unsigned char op)
{
    // Three jumping kinds are left out because their second operand needs other treatment:
    // FOREACH, POSTFOREACH and PUSHTRAP are handled by their own cases in the passes below. JCMPIW
    // is absent because its second operand is the constant, with the distance held by the JZ after
    // it.
    switch (op)
    {
    case _OP_JMP:
    case _OP_JZ:
    case _OP_JNZ:
    case _OP_JCMP:
    case _OP_JCMPI:
    case _OP_JNULL:
    case _OP_AND:
    case _OP_OR:
        return true;
    default:
        return false;
    }
}

// Compile-time state of one function: its instructions, literals and a model of its registers.
// _vlocals describes which registers are in use, and _targetstack lists the registers that hold
// expression values still waiting to be consumed. Parsing code pushes a target per value and pops
// it when an instruction uses the value.
struct FuncState
{
    SQSharedState* _ss;
    FuncState* _parent = nullptr;
    // Functions being compiled inside this one, owned here. A finished child is removed by
    // PopChildState; one left over after an error is deleted by the destructor.
    std::vector<FuncState*> _childstates;
    // The index is the register number. An entry with a null name is a temporary, one with a
    // string name is a declared local, and IsLocal tests exactly this difference.
    std::vector<SQLocalVarInfo> _vlocals;
    // May contain the register of a named local, pushed without allocating anything. Popping such
    // an entry leaves the local in place, while popping a temporary frees its register.
    std::vector<SQInteger> _targetstack;
    // The largest number of registers in use at any one time, not the current number. It becomes
    // the stack size of the finished function.
    SQInteger _stacksize = 0;
    bool _varparams = false;
    bool _bgenerator = false;
    // Positions of jumps emitted for "break" whose distance is not known yet. Nested loops share
    // the list: each loop remembers the length at its start and resolves only what was added after
    // that.
    std::vector<SQInteger> _unresolvedbreaks;
    std::vector<SQInteger> _unresolvedcontinues;
    // One entry per enclosing loop or switch, counting the try blocks opened inside it so far. A
    // "break" has to remove that many traps before it jumps out, and the list of continue targets
    // works the same way for loops.
    std::vector<SQInteger> _breaktargets;
    std::vector<SQInteger> _continuetargets;
    std::vector<SQInteger> _loopstacksize;
    // Registers of the enclosing function, not of this one: default values are evaluated where the
    // function is created.
    std::vector<SQInteger> _defaultparams;
    SQInteger _lastline = 0;
    SQInteger _traps = 0;
    SQInteger _outers = 0;
    // Allows the next instruction to be merged with the one before it. It must be false whenever a
    // jump lands on the next instruction, because merging would move its effect to before the
    // landing point. AddInstruction sets it back to true after appending.
    bool _optimization = true;
    SQObjectPtr _literals; // table value -> index
    SQInteger _nliterals = 0;
    std::vector<SQObjectPtr> _parameters;
    std::vector<SQObjectPtr> _functions;
    std::vector<SQOuterVar> _outervalues;
    std::vector<SQLocalVarInfo> _localvarinfos;
    std::vector<SQLineInfo> _lineinfos;
    std::vector<SQInstruction> _instructions;
    // Position where the expression of the latest return began. The tail call test compares it
    // with the position of the call, to be sure that the call belongs to that expression.
    SQInteger _returnexp = 0;
    SQObjectPtr _name;
    SQObjectPtr _sourcename;
    // Points at the flag of the compiler object and is shared by all nested states, so a failure
    // at any depth stops the whole compilation.
    bool* _failed;

    FuncState(SQSharedState* ss, FuncState* parent, bool* failed) : _ss(ss), _parent(parent), _failed(failed)
    {
        _literals = SQTable::Create(ss, 0);
    }
    ~FuncState()
    {
        for (FuncState* c : _childstates)
            delete c;
    }
    // Index of the last instruction, or -1 when there is none. Jump distances count from the
    // instruction after the jump, so "current - jump" makes a jump land on the next instruction to
    // be emitted: with a jump at 5 and the last instruction at 9, the distance is 4 and the target
    // is 5 + 1 + 4 = 10.
    SQInteger GetCurrentPos() { return (SQInteger)_instructions.size() - 1; }
    // Gives equal literals the same index, numbered from 0 in order of first use. The table maps
    // value to index; BuildProto turns it round into the literal array.
    SQInteger GetConstant(const SQObject& cons)
    {
        SQObjectPtr val;
        if (!_table(_literals)->Get(cons, val))
        {
            val = _nliterals;
            _table(_literals)->NewSlot(cons, val);
            _nliterals++;
        }
        return _integer(val);
    }
    SQInteger GetStackSize() { return (SQInteger)_vlocals.size(); }
    // Frees registers down to n, newest first. Each named local gets its debug record at this
    // moment, with the last instruction as the end of its range, so leaving a scope without this
    // call would lose the record.
    void SetStackSize(SQInteger n)
    {
        SQInteger size = (SQInteger)_vlocals.size();
        while (size > n)
        {
            size--;
            SQLocalVarInfo lvi = _vlocals.back();
            if (sqtype(lvi._name) != OT_NULL)
            {
                // The end position doubles as the mark set by MarkLocalAsOuter. It has to be read
                // before the next line replaces it with the real end, and the drop in _outers is
                // what tells EndScope that a close is needed.
                if (lvi._end_op == UINT_MINUS_ONE)
                    _outers--;
                lvi._end_op = (SQUnsignedInteger)GetCurrentPos();
                _localvarinfos.push_back(lvi);
            }
            _vlocals.pop_back();
        }
    }
    SQInteger CountOuters(SQInteger stacksize)
    {
        SQInteger outers = 0;
        SQInteger k = (SQInteger)_vlocals.size() - 1;
        while (k >= stacksize)
        {
            SQLocalVarInfo& lvi = _vlocals[k];
            k--;
            if (lvi._end_op == UINT_MINUS_ONE)
                outers++;
        }
        return outers;
    }
    // Takes the next free register and raises the high-water mark if needed. When the limit is
    // passed it reports the failure and returns register 0; that number is a dummy, since a failed
    // compilation builds no function.
    SQInteger AllocStackPos()
    {
        SQInteger npos = (SQInteger)_vlocals.size();
        _vlocals.push_back(SQLocalVarInfo());
        if ((SQInteger)_vlocals.size() > _stacksize)
        {
            if (_vlocals.size() > MAX_FUNC_STACKSIZE)
            {
                Fail("internal compiler error: too many locals");
                _vlocals.pop_back();
                return 0;
            }
            _stacksize = (SQInteger)_vlocals.size();
        }
        return npos;
    }
    void Fail(const char* msg);
    std::string* _errmsg = nullptr;
    // Without an argument it allocates a temporary for a new value. With a register number it
    // makes an existing register, such as a local or register 0 holding "this", the current value
    // and emits no code.
    SQInteger PushTarget(SQInteger n = -1)
    {
        if (n != -1)
        {
            _targetstack.push_back(n);
            return n;
        }
        n = AllocStackPos();
        _targetstack.push_back(n);
        return n;
    }
    // Registers holding the literal key of a member assignment whose load is left out: the assignment
    // stores with the literal itself (SETK). Anything else that pops such a register gets the load first;
    // the register is reserved until then, so loading it late reads the same.
    std::vector<std::pair<SQInteger, SQInteger>> _pendingkeys; // register, literal index
    void PushPendingKey(SQInteger literal) { _pendingkeys.emplace_back(PushTarget(), literal); }
    // the literal of register n when its load is pending (-1: none), no longer pending
    SQInteger TakePendingKey(SQInteger n)
    {
        // Searches from the newest entry, because assignments nest: while the right side of a.x =
        // b.y = 1 is parsed, the keys x and y are both pending and y must be settled first.
        for (size_t i = _pendingkeys.size(); i-- > 0;)
            if (_pendingkeys[i].first == n)
            {
                SQInteger lit = _pendingkeys[i].second;
                _pendingkeys.erase(_pendingkeys.begin() + (std::ptrdiff_t)i);
                return lit;
            }
        return -1;
    }
    // The usual way to consume a value. If the register is a reserved key whose load was left out,
    // the load is emitted now, so the caller can use the register like any other.
    SQInteger PopTarget()
    {
        SQInteger n = PopTargetKeepKey();
        if (!_pendingkeys.empty())
        {
            SQInteger lit = TakePendingKey(n);
            if (lit != -1)
                AddInstruction(_OP_LOAD, n, lit);
        }
        return n;
    }
    // Frees the register only when it is a temporary. It removes the last entry of _vlocals
    // without looking at its index, so temporaries must be popped in the reverse order of their
    // allocation.
    SQInteger PopTargetKeepKey()
    {
        if (_targetstack.empty())
        {
            Fail("internal compiler error: target stack underflow");
            return 0;
        }
        SQUnsignedInteger npos = (SQUnsignedInteger)_targetstack.back();
        if (npos < _vlocals.size())
        {
            SQLocalVarInfo& t = _vlocals[npos];
            if (sqtype(t._name) == OT_NULL)
                _vlocals.pop_back();
        }
        _targetstack.pop_back();
        return (SQInteger)npos;
    }
    SQInteger TopTarget()
    {
        if (_targetstack.empty())
        {
            Fail("internal compiler error: target stack underflow");
            return 0;
        }
        return _targetstack.back();
    }
    // The parameter is unsigned, so -1 turns into a huge number and is answered with false by the
    // range test.
    bool IsLocal(SQUnsignedInteger stkpos)
    {
        if (stkpos >= _vlocals.size())
            return false;
        return sqtype(_vlocals[stkpos]._name) != OT_NULL;
    }
    // The new local takes the next free register. Declarations use this: they pop the temporary
    // holding the initial value and call this right after, so the value already sits in the
    // register that gets the name. The recorded start is the next instruction.
    SQInteger PushLocalVariable(const SQObject& name)
    {
        SQInteger pos = (SQInteger)_vlocals.size();
        if (pos >= MAX_FUNC_STACKSIZE - 1)
        {
            Fail("internal compiler error: too many locals");
            return 0;
        }
        SQLocalVarInfo lvi;
        lvi._name = name;
        lvi._start_op = (SQUnsignedInteger)(GetCurrentPos() + 1);
        lvi._pos = (SQUnsignedInteger)_vlocals.size();
        _vlocals.push_back(lvi);
        if ((SQInteger)_vlocals.size() > _stacksize)
            _stacksize = (SQInteger)_vlocals.size();
        return pos;
    }
    // Searches from the newest register down, so an inner local hides an outer one of the same
    // name. Names are compared as object pointers, which depends on equal strings being one shared
    // object.
    SQInteger GetLocalVariable(const SQObject& name)
    {
        SQInteger locals = (SQInteger)_vlocals.size();
        while (locals >= 1)
        {
            SQLocalVarInfo& lvi = _vlocals[locals - 1];
            if (sqtype(lvi._name) == OT_STRING && _string(lvi._name) == _string(name))
                return locals - 1;
            locals--;
        }
        return -1;
    }
    // Marks a local as captured by an inner function. The impossible end position serves as the
    // mark, and the test keeps a variable captured by several functions from being counted twice.
    void MarkLocalAsOuter(SQInteger pos)
    {
        SQLocalVarInfo& lvi = _vlocals[pos];
        if (lvi._end_op != UINT_MINUS_ONE)
        {
            lvi._end_op = UINT_MINUS_ONE;
            _outers++;
        }
    }
    // Finds a captured variable or registers it, returning its index or -1. The search recurses
    // through the parents and adds an entry in each function on the way. If f has x in register 1,
    // and h inside g inside f uses x, then g gets an entry for local 1 of f, and h gets one for
    // outer 0 of g.
    SQInteger GetOuterVariable(const SQObject& name)
    {
        SQInteger outers = (SQInteger)_outervalues.size();
        for (SQInteger i = 0; i < outers; i++)
        {
            if (_string(_outervalues[i]._name) == _string(name))
                return i;
        }
        SQInteger pos = -1;
        if (_parent)
        {
            pos = _parent->GetLocalVariable(name);
            if (pos == -1)
            {
                pos = _parent->GetOuterVariable(name);
                if (pos != -1)
                {
                    _outervalues.push_back({otOUTER, SQObjectPtr(name), SQObjectPtr(pos)});
                    return (SQInteger)_outervalues.size() - 1;
                }
            }
            else
            {
                _parent->MarkLocalAsOuter(pos);
                _outervalues.push_back({otLOCAL, SQObjectPtr(name), SQObjectPtr(pos)});
                return (SQInteger)_outervalues.size() - 1;
            }
        }
        return -1;
    }
    // Parameters are ordinary locals and must be added before anything else uses a register.
    // "this" is added first in each function, which is why register 0 is taken as "this"
    // throughout the compiler.
    void AddParameter(const SQObject& name)
    {
        PushLocalVariable(name);
        _parameters.push_back(name);
    }
    void AddDefaultParam(SQInteger trg) { _defaultparams.push_back(trg); }
    // Connects instruction positions with source lines. With lineop set, a line instruction is
    // emitted as well and the record points at it; otherwise the record points at the next
    // instruction to come. Records are added in ascending position, which LineOf depends on.
    void AddLineInfos(SQInteger line, bool lineop, bool force = false)
    {
        if (_lastline != line || force)
        {
            SQLineInfo li;
            li._line = line;
            if (lineop)
            {
                AddInstruction(SQInstruction(_OP_LINE, 0, line));
                li._op = GetCurrentPos();
            }
            else
                li._op = GetCurrentPos() + 1;
            if (_lastline != line)
                _lineinfos.push_back(li);
            _lastline = line;
        }
    }
    // Drops the value of an expression statement. If the last instruction stored its result just
    // for that value, its result register becomes 0xFF. ARITHOUTER is not in the list because
    // ReturnWrittenOuter may still read the register it writes.
    void DiscardTarget()
    {
        SQInteger discardedtarget = PopTarget();
        SQInteger size = (SQInteger)_instructions.size();
        if (size > 0 && _optimization)
        {
            SQInstruction& pi = _instructions[size - 1];
            switch (pi.op)
            {
            case _OP_SET:
            case _OP_SETK:
            case _OP_NEWSLOT:
            case _OP_SETOUTER:
            case _OP_CALL:
            case _OP_CALLT:
                if (pi._arg0 == discardedtarget)
                    pi._arg0 = 0xFF;
                break;
            case _OP_PINCL:
                // a postfix increment whose old value nobody reads is a plain increment
                if (pi._arg0 == discardedtarget && !IsLocal(pi._arg0))
                {
                    // Brings the instruction into the form PrefixIncDec emits, with target and
                    // source being the same register. So i++ as a statement costs the same as ++i
                    // and does not write the old value to a temporary.
                    pi.op = _OP_INCL;
                    pi._arg0 = pi._arg1;
                }
                break;
            default:
                break;
            }
        }
    }
    // Called where control flow joins, so the next instruction is appended as it is. It lasts for
    // one appended instruction.
    void SnoozeOpt() { _optimization = false; }
    // Appends a copy of the loop condition at [start, end] (ending in the jump out of the loop) whose last
    // jump goes back to target while the condition holds; false (nothing added) for a condition that
    // cannot be copied. The copy keeps the condition's line for errors; hooks see no line event from it.
    bool RepeatConditionBelow(SQInteger start, SQInteger end, SQInteger target, SQInteger line)
    {
        // The size limit bounds how much code a loop condition can add twice: at most 33
        // instructions are copied. Any refusal happens before something is changed, so the caller
        // can fall back to a plain jump to the condition.
        if (start > end || end - start > 32 || end >= (SQInteger)_instructions.size())
            return false;
        // The reference is valid only until instructions are appended below, because the vector
        // may reallocate. What is needed later about the ending is therefore kept in the bool:
        // whether the condition ends in a JCMPIW and JZ pair that works as one test.
        const SQInstruction& last = _instructions[(size_t)end];
        const bool wide = last.op == _OP_JZ && end > start && _instructions[(size_t)end - 1].op == _OP_JCMPIW;
        if (last.op != _OP_JZ && last.op != _OP_JCMPI && last.op != _OP_JCMP && last.op != _OP_JNULL)
            return false;
        // jumps inside the condition (&&, ||, ?:) must stay inside it
        for (SQInteger k = start; k < end - (wide ? 1 : 0); k++)
        {
            const SQInstruction& in = _instructions[(size_t)k];
            if (JumpsByArg1(in.op))
            {
                // Absolute target of a jump inside the condition. Since the distance is relative,
                // the copied jump lands on the matching instruction of the copy, provided the
                // target lies within the copied range.
                const SQInteger t = k + 1 + in._arg1;
                if (t < start || t > end)
                    return false;
                continue;
            }
            switch (in.op)
            {
            case _OP_JCMPIW:
            case _OP_LINE:
            case _OP_FOREACH:
            case _OP_POSTFOREACH:
            case _OP_PUSHTRAP:
            case _OP_POPTRAP:
            case _OP_CLOSE:
            case _OP_RETURN:
            case _OP_RETURNL:
            case _OP_YIELD:
            case _OP_TAILCALL:
            case _OP_TAILCALLT:
                return false;
            default:
                break;
            }
        }
        // The copy sits at the end of the loop but belongs to the line of the condition. One
        // record switches to that line before the copy and another switches back after it, leaving
        // _lastline as it was.
        const SQInteger oldline = _lastline;
        if (line != oldline)
            _lineinfos.push_back({line, GetCurrentPos() + 1});
        for (SQInteger k = start; k <= end; k++)
            _instructions.push_back(_instructions[(size_t)k]);
        const SQInteger n = (SQInteger)_instructions.size();
        SQInstruction& j = _instructions[(size_t)n - 1];
        // The copied jump is at n - 1, so its distance counts from n. With target 4 and n 20 the
        // operand is -16, and 20 - 16 is 4 again.
        j._arg1 = (SQInt32)(target - n);
        // The original test leaves the loop when the condition fails, while the copy must go back
        // when it holds, so the sense is inverted. In the wide form the comparison carries the
        // flag and the JZ behind it just supplies the distance, so the JZ keeps its opcode.
        if (wide)
            _instructions[(size_t)n - 2]._arg3 |= CMP_JUMP_IF_HOLDS;
        else if (j.op == _OP_JZ)
            j.op = _OP_JNZ;
        else if (j.op == _OP_JNULL)
            j._arg2 = j._arg2 ? 0 : 1;
        else
            j._arg3 |= CMP_JUMP_IF_HOLDS;
        if (line != oldline)
            _lineinfos.push_back({oldline, GetCurrentPos() + 1});
        // The exit jump of the loop will land on the next instruction, so that one must not be
        // merged into the copied test.
        _optimization = false;
        return true;
    }
    // `o = v; return o` with o an outer: the return reads v's register instead of reading o back,
    // unless the read is reached by a jump (another path would not have set the register)
    void ReturnWrittenOuter()
    {
        const size_t n = _instructions.size();
        // Inside a try block nothing is changed. At least two instructions are needed to form the
        // write and read pair.
        if (n < 2 || _traps > 0)
            return;
        const SQInstruction& so = _instructions[n - 2];
        const SQInstruction& go = _instructions[n - 1];
        // the register holding the value written: SETOUTER's source, ARITHOUTER's result
        const SQInteger src = so.op == _OP_ARITHOUTER ? so._arg0 : so._arg2;
        if ((so.op != _OP_SETOUTER && so.op != _OP_ARITHOUTER) || go.op != _OP_GETOUTER ||
            so._arg1 != go._arg1 || IsLocal(src) || _targetstack.empty() || go._arg0 != _targetstack.back() ||
            (!_lineinfos.empty() && _lineinfos.back()._op > (SQInteger)n - 1))
            return;
        const SQInteger readpos = (SQInteger)n - 1;
        for (size_t k = 0; k + 1 < n; k++)
        {
            switch (_instructions[k].op)
            {
            case _OP_JMP:
            case _OP_JCMP:
            case _OP_JZ:
            case _OP_JNZ:
            case _OP_JCMPI:
            case _OP_JCMPIW:
            case _OP_JNULL:
            case _OP_AND:
            case _OP_OR:
            case _OP_FOREACH:
            case _OP_POSTFOREACH:
            case _OP_PUSHTRAP:
            {
                // The landing position of a jump at k is k + 1 + arg1, so d is 1 when it lands
                // exactly on the read. Accepting 0 to 2 also covers one position to either side,
                // which allows for the kinds whose distance is counted from another base.
                const SQInteger d = readpos - (SQInteger)k - _instructions[k]._arg1;
                if (d >= 0 && d <= 2)
                    return;
                break;
            }
            default:
                break;
            }
        }
        // Removes the read, frees its temporary and makes the written register the current value
        // in its place. The caller then returns that register as it would have returned the other.
        _instructions.pop_back();
        PopTarget();
        PushTarget(src);
    }
    void AddInstruction(int op, SQInteger arg0 = 0, SQInteger arg1 = 0, SQInteger arg2 = 0,
                        SQInteger arg3 = 0)
    {
        AddInstruction(SQInstruction(op, arg0, arg1, arg2, arg3));
    }
    // Appends an instruction, or merges it into the last one when the pair has a shorter form.
    // Merges that drop a register write first check that the register is a temporary, because a
    // named local must keep its value. Since only the last instruction is touched, earlier
    // positions stay valid.
    void AddInstruction(SQInstruction i)
    {
        SQInteger size = (SQInteger)_instructions.size();
        if (size > 0 && _optimization)
        {
            SQInstruction& pi = _instructions[size - 1];
            switch (i.op)
            {
            // Callers take GetCurrentPos right after adding a JZ and later patch operand 1 there.
            // All the merged forms respect that: the jump distance stays in operand 1 of whichever
            // instruction ends up last.
            case _OP_JZ:
                // compare-and-branch: the boolean of a comparison feeding only this jump is never stored
                if (pi.op == _OP_CMP && pi._arg3 != CMP_3W && pi._arg0 == i._arg0 && !IsLocal(pi._arg0) &&
                    pi._arg1 >= 0 && pi._arg1 < MAX_FUNC_STACKSIZE)
                {
                    // The comparison holds its right operand in operand 1 and its left in operand
                    // 2. The jump distance needs the wide operand 1, so the two registers move to
                    // the byte operands: CMP 3,2,1 followed by JZ 3 becomes JCMP with 1, the
                    // distance and 2. Both are read out before the fields are overwritten.
                    unsigned char lhs = pi._arg2;
                    unsigned char rhs = (unsigned char)pi._arg1;
                    pi.op = _OP_JCMP;
                    pi._arg0 = lhs;
                    pi._arg1 = i._arg1;
                    pi._arg2 = rhs;
                    return;
                }
                // The constant has to fit a signed byte here, as it moves to a byte operand. So x
                // < 100 takes this form, while x < 1000 goes on to the wide form below.
                if (pi.op == _OP_CMPI && pi._arg3 != CMP_3W && pi._arg0 == i._arg0 && !IsLocal(pi._arg0) &&
                    pi._arg1 >= -128 && pi._arg1 <= 127)
                {
                    unsigned char lhs = pi._arg2;
                    unsigned char imm = (unsigned char)(signed char)pi._arg1;
                    pi.op = _OP_JCMPI;
                    pi._arg0 = lhs;
                    pi._arg1 = i._arg1;
                    pi._arg2 = imm;
                    return;
                }
                if (pi.op == _OP_EQNULL && pi._arg0 == i._arg0 && !IsLocal(pi._arg0))
                {
                    // x == null jumps when x is not null, x != null when it is
                    unsigned char operand = pi._arg2;
                    pi.op = _OP_JNULL;
                    pi._arg0 = operand;
                    pi._arg1 = i._arg1;
                    pi._arg2 = pi._arg3;
                    pi._arg3 = 0;
                    return;
                }
                // The two instructions stay separate, so the JZ is still appended after this case
                // and remains the one that callers patch.
                if (pi.op == _OP_CMPI && pi._arg3 != CMP_3W && pi._arg0 == i._arg0 && !IsLocal(pi._arg0))
                {
                    // a wider constant keeps its slot: the compare reads the jump from this JZ and skips it
                    pi.op = _OP_JCMPIW;
                }
                break;
            case _OP_ADD:
            case _OP_SUB:
            case _OP_MUL:
            case _OP_MOD:
            case _OP_BITW:
            case _OP_CMP:
                // an integer constant loaded into a temporary just for the right operand becomes an immediate
                if (pi.op == _OP_LOADINT && pi._arg0 == i._arg1 && !IsLocal(pi._arg0) && i._arg2 != i._arg1)
                {
                    // Saved first, since copying the new instruction over the load destroys it.
                    // For x + 5 with x in register 1, LOADINT 2,5 and ADD 2,2,1 become ADDI 2,5,1.
                    // The operand test above excludes the case where both sides are the same
                    // register.
                    SQInt32 imm = pi._arg1;
                    pi = i;
                    pi._arg1 = imm;
                    switch (i.op)
                    {
                    case _OP_ADD:
                        pi.op = _OP_ADDI;
                        break;
                    case _OP_SUB:
                        pi.op = _OP_SUBI;
                        break;
                    case _OP_MUL:
                        pi.op = _OP_MULI;
                        break;
                    case _OP_MOD:
                        pi.op = _OP_MODI;
                        break;
                    case _OP_BITW:
                        pi.op = _OP_BITWI;
                        break;
                    default:
                        pi.op = _OP_CMPI;
                        break;
                    }
                    return;
                }
                break;
            case _OP_EQ:
            case _OP_NE:
                // a null loaded into a temporary just to be compared with: test the other side's type
                if (pi.op == _OP_LOADNULLS && pi._arg1 == 1 && !IsLocal(pi._arg0) && i._arg3 == 0 &&
                    i._arg1 != i._arg2 && (pi._arg0 == i._arg1 || pi._arg0 == i._arg2))
                {
                    // Picks the operand that is not the null. The test above requires a load of
                    // exactly one null, because consecutive null loads are merged into a run, and
                    // replacing a run would leave other registers unset.
                    unsigned char operand = pi._arg0 == i._arg1 ? i._arg2 : (unsigned char)i._arg1;
                    pi.op = _OP_EQNULL;
                    pi._arg0 = i._arg0;
                    pi._arg1 = 0;
                    pi._arg2 = operand;
                    pi._arg3 = i.op == _OP_NE ? 1 : 0;
                    return;
                }
                break;
            case _OP_RETURN:
                // Turns a returned call into a tail call, except in the main function. The call
                // must lie after the start of the return expression, so a call from an earlier
                // statement does not qualify. Inside a try block a POPTRAP stands between call and
                // return, so no tail call is formed. The return is still appended.
                if (_parent && i._arg0 != MAX_FUNC_STACKSIZE && (pi.op == _OP_CALL || pi.op == _OP_CALLT) &&
                    _returnexp < size - 1)
                {
                    pi.op = pi.op == _OP_CALL ? _OP_TAILCALL : _OP_TAILCALLT;
                }
                else if (pi.op == _OP_CLOSE)
                {
                    pi = i;
                    return;
                }
                break;
            case _OP_CALL:
                // this copied into the call's first slot just before it: one instruction
                if (pi.op == _OP_MOVE && pi._arg1 == 0 && pi._arg0 == i._arg2 && !IsLocal(pi._arg0))
                {
                    pi = i;
                    pi.op = _OP_CALLT;
                    return;
                }
                break;
            case _OP_GET:
                if (pi.op == _OP_LOAD && pi._arg0 == i._arg2 && (!IsLocal(pi._arg0)))
                {
                    // Operand 1 already holds the literal index from the load, so just the object
                    // register and the result register are filled in. For a.b with a in register
                    // 1, the load of the key and the get become one GETK.
                    pi._arg2 = i._arg1;
                    pi.op = _OP_GETK;
                    pi._arg0 = i._arg0;
                    return;
                }
                break;
            case _OP_PREPCALL:
                if (pi.op == _OP_LOAD && pi._arg0 == i._arg1 && (!IsLocal(pi._arg0)))
                {
                    pi.op = _OP_PREPCALLK;
                    pi._arg0 = i._arg0;
                    pi._arg2 = i._arg2;
                    pi._arg3 = i._arg3;
                    return;
                }
                break;
            case _OP_MOVE:
                switch (pi.op)
                {
                case _OP_GET:
                case _OP_ADD:
                case _OP_SUB:
                case _OP_MUL:
                case _OP_DIV:
                case _OP_MOD:
                case _OP_BITW:
                case _OP_ADDI:
                case _OP_SUBI:
                case _OP_MULI:
                case _OP_MODI:
                case _OP_BITWI:
                case _OP_LOADINT:
                case _OP_LOADFLOAT:
                case _OP_LOADBOOL:
                case _OP_LOAD:
                case _OP_GETK:
                    if (pi._arg0 == i._arg1)
                    {
                        // Lets the earlier instruction write straight to the destination. Merging
                        // is then switched off once, which a = b = c + d needs: the sum is
                        // redirected into b, and the following move from b to a must stay, or b
                        // would lose its value.
                        pi._arg0 = i._arg0;
                        _optimization = false;
                        return;
                    }
                    break;
                }
                if (pi.op == _OP_MOVE)
                {
                    // Two moves are packed into one, first pair in operands 0 and 1, second pair
                    // in 2 and 3.
                    pi.op = _OP_DMOVE;
                    pi._arg2 = i._arg0;
                    pi._arg3 = (unsigned char)i._arg1;
                    return;
                }
                break;
            case _OP_LOADNULLS:
                // Extends a run of nulls when the new register directly follows it: "local a, b"
                // gives one load with a count of 2. Callers add nulls one at a time, so the count
                // grows by one.
                if (pi.op == _OP_LOADNULLS && pi._arg0 + pi._arg1 == i._arg0)
                {
                    pi._arg1 = pi._arg1 + 1;
                    pi.op = _OP_LOADNULLS;
                    return;
                }
                break;
            case _OP_LINE:
                if (pi.op == _OP_LINE)
                {
                    _instructions.pop_back();
                    _lineinfos.pop_back();
                }
                break;
            }
        }
        _optimization = true;
        _instructions.push_back(i);
    }
    // Fills in operands once a distance is known. A position outside the code is ignored. All four
    // operands are replaced, so arguments left at their default become 0; use the single-operand
    // version to keep the others.
    void SetIntructionParams(SQInteger pos, SQInteger arg0, SQInteger arg1, SQInteger arg2 = 0,
                             SQInteger arg3 = 0)
    {
        if (pos < 0 || pos >= (SQInteger)_instructions.size())
            return;
        _instructions[pos]._arg0 = (unsigned char)arg0;
        _instructions[pos]._arg1 = (SQInt32)arg1;
        _instructions[pos]._arg2 = (unsigned char)arg2;
        _instructions[pos]._arg3 = (unsigned char)arg3;
    }
    void SetIntructionParam(SQInteger pos, SQInteger arg, SQInteger val)
    {
        if (pos < 0 || pos >= (SQInteger)_instructions.size())
            return;
        switch (arg)
        {
        case 0:
            _instructions[pos]._arg0 = (unsigned char)val;
            break;
        case 1:
        case 4:
            _instructions[pos]._arg1 = (SQInt32)val;
            break;
        case 2:
            _instructions[pos]._arg2 = (unsigned char)val;
            break;
        case 3:
            _instructions[pos]._arg3 = (unsigned char)val;
            break;
        }
    }
    // The child shares the failure flag and the message buffer, and the parent link is what name
    // lookup follows to find captured variables.
    FuncState* PushChildState()
    {
        FuncState* child = new FuncState(_ss, this, _failed);
        child->_errmsg = _errmsg;
        _childstates.push_back(child);
        return child;
    }
    // Deletes the newest child. Its finished function must have been built before, since
    // BuildProto copies everything it needs out of the state.
    void PopChildState()
    {
        FuncState* child = _childstates.back();
        delete child;
        _childstates.pop_back();
    }
    // Takes the last record at or before the position, and stops at the first later one, so the
    // records must be in ascending order. Without a matching record the line is 0.
    SQInteger LineOf(SQInteger op) const
    {
        SQInteger line = 0;
        for (const SQLineInfo& li : _lineinfos)
        {
            if (li._op > op)
                break;
            line = li._line;
        }
        return line;
    }

    // A forward jump to a return on the same line becomes that return: "c ? a : b" and branches ending in
    // a return save a dispatch. A forward jump does nothing but move, so the return behaves as it would
    // after the jump, and a hook or stack trace sees the same line.
    void JumpsToReturns()
    {
        // Works in place, replacing one instruction by one, so no position shifts and no distance
        // needs correcting. All jumps must have been patched by now, which is why this runs from
        // BuildProto.
        const SQInteger n = (SQInteger)_instructions.size();
        for (SQInteger i = 0; i < n; i++)
        {
            const SQInstruction& j = _instructions[(size_t)i];
            if (j.op != _OP_JMP || j._arg1 < 0)
                continue;
            const SQInteger t = i + 1 + j._arg1;
            if (t < n && _instructions[(size_t)t].op == _OP_RETURN && LineOf(i) == LineOf(t))
                _instructions[(size_t)i] = _instructions[(size_t)t];
        }
    }

    // `t = v; return t` with t a temporary (a ternary's branch, or one a jump to a return left) returns v
    // itself: the move becomes a return of v, marked as a possibly named local (see BuildProto), when no
    // jump lands on the return after it and both are on one line (hooks and traces see the same line).
    void MovesIntoReturns()
    {
        const SQInteger n = (SQInteger)_instructions.size();
        // Marks positions that a jump may reach. A return that is a jump target must keep reading
        // its own register, because the other path put its value there.
        std::vector<bool> landed((size_t)n + 3, false);
        for (SQInteger k = 0; k < n; k++)
        {
            const SQInstruction& in = _instructions[(size_t)k];
            const SQInteger t = k + 1 + in._arg1;
            if (JumpsByArg1(in.op))
            {
                if (t >= 0 && t < n)
                    landed[(size_t)t] = true;
                continue;
            }
            switch (in.op)
            {
            case _OP_FOREACH:
            case _OP_POSTFOREACH:
            case _OP_PUSHTRAP:
                // targets counted from elsewhere: every position near them
                for (SQInteger d = t - 2; d <= t + 2; d++)
                    if (d >= 0 && d < n)
                        landed[(size_t)d] = true;
                break;
            default:
                break;
            }
        }
        // Only the move is rewritten and the return behind it stays, so the code keeps its length.
        // Returns without a value, and those already flagged as returning a local, are left alone.
        for (SQInteger i = 0; i + 1 < n; i++)
        {
            const SQInstruction& m = _instructions[(size_t)i];
            const SQInstruction& r = _instructions[(size_t)i + 1];
            if (m.op == _OP_MOVE && r.op == _OP_RETURN && r._arg0 != 0xFF && r._arg3 == 0 &&
                r._arg1 == (SQInt32)m._arg0 && !landed[(size_t)i + 1] && LineOf(i) == LineOf(i + 1))
                _instructions[(size_t)i] = SQInstruction(_OP_RETURN, 1, m._arg1, r._arg2, 1);
        }
    }

    SQFunctionProto* BuildProto()
    {
        // The order matters: turning jumps into returns creates new pairs of a move and a return,
        // for instance at the end of the first branch of c ? a : b, and the second pass then lets
        // that branch return a directly.
        JumpsToReturns();
        MovesIntoReturns();
        // only a closure made by this function can capture its locals
        bool makesclosures = false;
        for (const SQInstruction& i : _instructions)
            makesclosures = makesclosures || i.op == _OP_CLOSURE;
        // A return flagged in operand 3 hands out the register of a named local. Its separate
        // opcode is needed just in functions that create closures; in others the flag stays
        // without effect on the opcode.
        if (makesclosures)
        {
            for (SQInstruction& i : _instructions)
                if (i.op == _OP_RETURN && i._arg3)
                    i.op = _OP_RETURNL;
        }
        SQFunctionProto* f = new SQFunctionProto();
        f->_ss = _ss;
        f->_literals.resize((size_t)_nliterals);
        SQObjectPtr refidx, key, val;
        SQInteger idx;
        // Turns the value-to-index table into an array. The first call starts at 0 because refidx
        // is still null, and each later call continues from the position returned before. The
        // indices are dense from 0, so each element of the resized array is filled.
        while ((idx = _table(_literals)->Next(sqtype(refidx) == OT_NULL ? 0 : _integer(refidx), key, val)) !=
               -1)
        {
            f->_literals[(size_t)_integer(val)] = key;
            refidx = idx;
        }
        f->_functions = _functions;
        f->_parameters = _parameters;
        f->_outervalues = _outervalues;
        f->_instructions = _instructions;
        f->_localvarinfos = _localvarinfos;
        f->_lineinfos = _lineinfos;
        f->_defaultparams = _defaultparams;
        f->_stacksize = _stacksize;
        f->_sourcename = _sourcename;
        f->_bgenerator = _bgenerator;
        f->_name = _name;
        f->_varparams = _varparams ? 1 : 0;
        // The number of parameters, counting "this", for functions whose arguments map one to one
        // to registers; -1 for those that take variable arguments or are generators.
        f->_plainparams = _varparams || _bgenerator ? -1 : (SQInteger)_parameters.size();
        return f;
    }
};

// Records a failure found while managing registers. The first message wins, as in the Error method
// of the compiler, and the shared flag makes the parser stop at its next check.
void FuncState::Fail(const char* msg)
{
    if (!*_failed)
    {
        *_failed = true;
        if (_errmsg)
            *_errmsg = msg;
    }
}

// Describes what the expression parsed last stands for, so that a following operator can pick the
// right instruction. epos is a register for a local and an index into the outer values for an
// outer. donot_get asks for the last member access to be left as object and key instead of being
// read.
struct SQExpState
{
    SQInteger etype;
    SQInteger epos;
    bool donot_get;
};

// The kinds of expression. EXPR is a plain value that cannot be assigned to. OBJECT is a member
// access; when its read was withheld, the object and key are the two newest targets. LOCAL is a
// register, and OUTER has no target of its own until it is read.
enum
{
    EXPR = 1,
    OBJECT = 2,
    BASE = 3,
    LOCAL = 4,
    OUTER = 5
};

// Register and captured-variable counts at the start of a block. EndScope compares against them to
// find out what the block added.
struct SQScope
{
    SQInteger outers;
    SQInteger stacksize;
};

// Recursive descent parser that emits code while it reads, with one token of lookahead in _token.
// Each method starts on the first token of its construct and ends on the first token after it. An
// expression leaves its value as the newest target, and the caller has to pop it.
class Compiler
{
  public:
    Compiler(SQVM* v, SQLEXREADFUNC rg, SQUserPointer up, const SQChar* sourcename, bool raiseerror,
             bool lineinfo)
        : _vm(v), _raiseerror(raiseerror), _lineinfo(lineinfo)
    {
        _lex.Init(rg, up);
        _sourcename = SQStr(v->_ss, sourcename ? sourcename : "unnamedbuffer");
        _scope.outers = 0;
        _scope.stacksize = 0;
    }

    // Compiles the source as the body of a main function with variable arguments. On success the
    // finished function is stored in o; on failure o is left untouched and the message goes into
    // the VM's last error, whether or not the handler is called.
    bool Compile(SQObjectPtr& o)
    {
        _es.etype = EXPR;
        _es.epos = -1;
        _es.donot_get = false;
        FuncState* funcstate = new FuncState(_vm->_ss, nullptr, &_failed);
        funcstate->_errmsg = &_errmsg;
        funcstate->_name = SQStr(_vm->_ss, "main");
        _fs = funcstate;
        _fs->AddParameter(SQObjectPtr(SQStr(_vm->_ss, "this")));
        _fs->AddParameter(SQObjectPtr(SQStr(_vm->_ss, "vargv")));
        _fs->_varparams = true;
        _fs->_sourcename = _sourcename;
        SQInteger stacksize = _fs->GetStackSize();
        Lex();
        while (_token > 0 && !Failed())
        {
            Statement();
            if (Failed())
                break;
            // A statement that ended with a brace or semicolon needs no further separator.
            // _prevtoken is the last consumed token here, because _token already holds the first
            // one of the next statement.
            if (_lex._prevtoken != '}' && _lex._prevtoken != ';')
                OptionalSemicolon();
        }
        bool ok = !Failed();
        if (ok)
        {
            // Locals of the main function are released before the final return is added; the
            // parameters follow with the second call, so that their debug records exist when the
            // function is built.
            _fs->SetStackSize(stacksize);
            _fs->AddLineInfos(_lex._currentline, _lineinfo, true);
            _fs->AddInstruction(_OP_RETURN, 0xFF);
            _fs->SetStackSize(0);
            o = _fs->BuildProto();
        }
        else
        {
            // A lexer error also stops the parser, so it takes precedence as the cause and
            // supplies line, column and text together.
            SQInteger line = _lex._failed ? _lex._errline : _errline;
            SQInteger col = _lex._failed ? _lex._errcol : _errcol;
            std::string msg = _lex._failed ? _lex._error : _errmsg;
            if (_raiseerror && _vm->_ss->_compilererrorhandler)
                _vm->_ss->_compilererrorhandler(_vm, msg.c_str(), _stringval(_sourcename), line, col);
            _vm->_lasterror = SQStr(_vm->_ss, msg.c_str());
        }
        // Also deletes the states of inner functions that were still open when an error stopped
        // the parser.
        delete funcstate;
        _fs = nullptr;
        return ok;
    }

  private:
    SQVM* _vm;
    bool _raiseerror;
    bool _lineinfo;
    Lexer _lex;
    int _token = 0;
    FuncState* _fs = nullptr;
    SQObjectPtr _sourcename;
    SQExpState _es;
    SQScope _scope;
    bool _failed = false;
    std::string _errmsg;
    SQInteger _errline = 0, _errcol = 0;
    int _depth = 0;

    bool Failed() const { return _failed || _lex._failed; }
    // Records the first error with the current position; text beyond the buffer is cut off. The
    // current token becomes end of input, which together with the Failed checks lets the parsing
    // methods unwind without exceptions.
    void Error(const char* s, ...)
    {
        if (Failed())
            return;
        char buf[512];
        va_list vl;
        va_start(vl, s);
        vsnprintf(buf, sizeof(buf), s, vl);
        va_end(vl);
        _failed = true;
        _errmsg = buf;
        _errline = _lex._currentline;
        _errcol = _lex._currentcolumn;
        _token = SQ_EOB;
    }
    void Lex()
    {
        if (Failed())
        {
            _token = SQ_EOB;
            return;
        }
        _token = _lex.Lex();
        if (_lex._failed)
            _token = SQ_EOB;
    }
    // Checks the current token, returns its value and moves on. Only names, strings and numbers
    // have a value; for others, and on error, the result is null. The value is taken before the
    // call to Lex, because the next token reuses the same buffers.
    SQObjectPtr Expect(int tok)
    {
        if (Failed())
            return SQObjectPtr();
        if (_token != tok)
        {
            if (_token == TK_CONSTRUCTOR && tok == TK_IDENTIFIER)
            {
                // 'constructor' is allowed where a name is expected
            }
            else
            {
                if (tok > 255)
                {
                    const char* etypename;
                    switch (tok)
                    {
                    case TK_IDENTIFIER:
                        etypename = "IDENTIFIER";
                        break;
                    case TK_STRING_LITERAL:
                        etypename = "STRING_LITERAL";
                        break;
                    case TK_INTEGER:
                        etypename = "INTEGER";
                        break;
                    case TK_FLOAT:
                        etypename = "FLOAT";
                        break;
                    default:
                        etypename = TokName(tok);
                    }
                    Error("expected '%s'", etypename);
                }
                else
                    Error("expected '%c'", tok);
                return SQObjectPtr();
            }
        }
        SQObjectPtr ret;
        switch (tok)
        {
        case TK_IDENTIFIER:
            ret = SQStr(_vm->_ss, _lex._longstr.c_str(), (SQInteger)_lex._longstr.size());
            break;
        case TK_STRING_LITERAL:
            ret = SQStr(_vm->_ss, _lex._longstr.data(), (SQInteger)_lex._longstr.size());
            break;
        case TK_INTEGER:
            ret = _lex._nvalue;
            break;
        case TK_FLOAT:
            ret = _lex._fvalue;
            break;
        }
        Lex();
        return ret;
    }
    static const char* TokName(int tok)
    {
        for (const Keyword* k = g_keywords; k->name; k++)
            if (k->tok == tok)
                return k->name;
        switch (tok)
        {
        case TK_ATTR_CLOSE:
            return "/>";
        case TK_DOUBLE_COLON:
            return "::";
        }
        return "?";
    }
    // A statement ends at a semicolon, a closing brace, the end of input or a line break before
    // the current token. The check does not consume anything.
    bool IsEndOfStatement()
    {
        return ((_lex._prevtoken == '\n') || (_token == SQ_EOB) || (_token == '}') || (_token == ';'));
    }
    void OptionalSemicolon()
    {
        if (_token == ';')
        {
            Lex();
            return;
        }
        if (!IsEndOfStatement())
            Error("end of statement expected (; or lf)");
    }
    // Call arguments must lie in consecutive registers above "this". A local lives in its own
    // register elsewhere, so it is copied to a fresh temporary at the end of the row; a temporary
    // is already in place.
    void MoveIfCurrentTargetIsLocal()
    {
        SQInteger trg = _fs->TopTarget();
        if (_fs->IsLocal(trg))
        {
            trg = _fs->PopTarget();
            _fs->AddInstruction(_OP_MOVE, _fs->PushTarget(), trg);
        }
    }

    // scopes
    void BeginScope(SQScope& old)
    {
        old = _scope;
        _scope.outers = _fs->_outers;
        _scope.stacksize = _fs->GetStackSize();
    }
    void EndScope(SQScope& old, bool close = true)
    {
        // Releasing the block's registers lowers the count of captured variables, so the old count
        // has to be taken first. If it changed, a closure captured something from this block and a
        // close instruction for its registers is emitted.
        SQInteger oldouters = _fs->_outers;
        if (_fs->GetStackSize() != _scope.stacksize)
        {
            _fs->SetStackSize(_scope.stacksize);
            if (close && oldouters != _fs->_outers)
                _fs->AddInstruction(_OP_CLOSE, 0, _scope.stacksize);
        }
        _scope = old;
    }
    // Used by break and continue, which leave a block from its middle. The close is emitted but
    // the register model is not changed, since the code after the jump still belongs to the block.
    void ResolveLoopOuters(SQInteger stacksize)
    {
        if (_fs->GetStackSize() != stacksize && _fs->CountOuters(stacksize))
            _fs->AddInstruction(_OP_CLOSE, 0, stacksize);
    }
    struct Breakable
    {
        SQInteger nbreaks, ncontinues;
    };
    // Remembers how many jumps were already waiting, so that the matching EndBreakable resolves
    // just those added by this loop. The two calls must be paired on the three lists, except that
    // a failed compilation may stop in between.
    Breakable BeginBreakable()
    {
        Breakable b{(SQInteger)_fs->_unresolvedbreaks.size(), (SQInteger)_fs->_unresolvedcontinues.size()};
        _fs->_breaktargets.push_back(0);
        _fs->_continuetargets.push_back(0);
        _fs->_loopstacksize.push_back(_fs->GetStackSize());
        return b;
    }
    // Must be called after the last instruction of the loop, as breaks are made to land on the
    // next instruction to be emitted. continue_target names the instruction before the one where a
    // continue resumes.
    void EndBreakable(Breakable b, SQInteger continue_target)
    {
        SQInteger nbreaks = (SQInteger)_fs->_unresolvedbreaks.size() - b.nbreaks;
        SQInteger ncontinues = (SQInteger)_fs->_unresolvedcontinues.size() - b.ncontinues;
        if (ncontinues > 0)
            ResolveContinues(ncontinues, continue_target);
        if (nbreaks > 0)
            ResolveBreaks(nbreaks);
        _fs->_breaktargets.pop_back();
        _fs->_continuetargets.pop_back();
        _fs->_loopstacksize.pop_back();
    }
    void ResolveBreaks(SQInteger ntoresolve)
    {
        while (ntoresolve > 0 && !_fs->_unresolvedbreaks.empty())
        {
            SQInteger pos = _fs->_unresolvedbreaks.back();
            _fs->_unresolvedbreaks.pop_back();
            _fs->SetIntructionParams(pos, 0, _fs->GetCurrentPos() - pos, 0);
            ntoresolve--;
        }
    }
    void ResolveContinues(SQInteger ntoresolve, SQInteger targetpos)
    {
        while (ntoresolve > 0 && !_fs->_unresolvedcontinues.empty())
        {
            SQInteger pos = _fs->_unresolvedcontinues.back();
            _fs->_unresolvedcontinues.pop_back();
            // A jump lands one past its position plus the distance, so with target position 12 and
            // a jump at 20 the operand is -8 and execution resumes at 13.
            _fs->SetIntructionParams(pos, 0, targetpos - pos, 0);
            ntoresolve--;
        }
    }

    // statements
    void Statements()
    {
        while (_token != '}' && _token != TK_DEFAULT && _token != TK_CASE && !Failed())
        {
            if (_token == SQ_EOB)
            {
                Error("expected '}'");
                return;
            }
            Statement();
            if (Failed())
                return;
            if (_lex._prevtoken != '}' && _lex._prevtoken != ';')
                OptionalSemicolon();
        }
    }
    // Counts the nesting of statements, expressions and prefixed expressions in one shared
    // counter. It can only report an error, so users check Failed right after creating it; the
    // destructor lowers the counter on each way out.
    struct DepthGuard
    {
        Compiler* c;
        DepthGuard(Compiler* cc) : c(cc)
        {
            if (++c->_depth > MAX_NESTING)
                c->Error("script too deeply nested");
        }
        ~DepthGuard() { c->_depth--; }
    };
    // Compiles one statement and leaves no value behind. closeframe is false for a function body,
    // where a return is appended right after the block and no close instruction is wanted in
    // between.
    void Statement(bool closeframe = true)
    {
        DepthGuard dg(this);
        if (Failed())
            return;
        _fs->AddLineInfos(_lex._currentline, _lineinfo);
        switch (_token)
        {
        case ';':
            Lex();
            break;
        case TK_IF:
            IfStatement();
            break;
        case TK_WHILE:
            WhileStatement();
            break;
        case TK_DO:
            DoWhileStatement();
            break;
        case TK_FOR:
            ForStatement();
            break;
        case TK_FOREACH:
            ForEachStatement();
            break;
        case TK_SWITCH:
            SwitchStatement();
            break;
        case TK_LOCAL:
            LocalDeclStatement();
            break;
        case TK_RETURN:
        case TK_YIELD:
        {
            int op;
            if (_token == TK_RETURN)
                op = _OP_RETURN;
            else
            {
                op = _OP_YIELD;
                _fs->_bgenerator = true;
            }
            Lex();
            if (!IsEndOfStatement())
            {
                // Start position of the returned expression, taken before parsing and stored after
                // it, because a nested function or other code must not disturb it. AddInstruction
                // uses it for the tail call test.
                SQInteger retexp = _fs->GetCurrentPos() + 1;
                CommaExpr();
                if (op == _OP_RETURN)
                    _fs->ReturnWrittenOuter();
                // Traps are removed after the expression has been evaluated, so an error thrown by
                // the expression is still caught by the surrounding try block.
                if (op == _OP_RETURN && _fs->_traps > 0)
                    _fs->AddInstruction(_OP_POPTRAP, _fs->_traps, 0);
                _fs->_returnexp = retexp;
                // arg3 marks a named local returned (see BuildProto)
                SQInteger src = _fs->PopTarget();
                _fs->AddInstruction(op, 1, src, _fs->GetStackSize(),
                                    op == _OP_RETURN && _fs->IsLocal(src) ? 1 : 0);
            }
            else
            {
                if (op == _OP_RETURN && _fs->_traps > 0)
                    _fs->AddInstruction(_OP_POPTRAP, _fs->_traps, 0);
                _fs->_returnexp = -1;
                _fs->AddInstruction(op, 0xFF, 0, _fs->GetStackSize());
            }
            break;
        }
        case TK_BREAK:
            if (_fs->_breaktargets.empty())
            {
                Error("'break' has to be in a loop block");
                return;
            }
            if (_fs->_breaktargets.back() > 0)
                _fs->AddInstruction(_OP_POPTRAP, _fs->_breaktargets.back(), 0);
            ResolveLoopOuters(_fs->_loopstacksize.back());
            // The distance is a placeholder that the enclosing loop or switch overwrites. The
            // position is recorded directly after, as the jump is then the last instruction.
            _fs->AddInstruction(_OP_JMP, 0, -1234);
            _fs->_unresolvedbreaks.push_back(_fs->GetCurrentPos());
            Lex();
            break;
        case TK_CONTINUE:
            if (_fs->_continuetargets.empty())
            {
                Error("'continue' has to be in a loop block");
                return;
            }
            if (_fs->_continuetargets.back() > 0)
                _fs->AddInstruction(_OP_POPTRAP, _fs->_continuetargets.back(), 0);
            ResolveLoopOuters(_fs->_loopstacksize.back());
            _fs->AddInstruction(_OP_JMP, 0, -1234);
            _fs->_unresolvedcontinues.push_back(_fs->GetCurrentPos());
            Lex();
            break;
        case TK_FUNCTION:
            FunctionStatement();
            break;
        case TK_CLASS:
            ClassStatement();
            break;
        case TK_ENUM:
            EnumStatement();
            break;
        case '{':
        {
            SQScope old;
            BeginScope(old);
            Lex();
            Statements();
            Expect('}');
            EndScope(old, closeframe);
            break;
        }
        case TK_TRY:
            TryCatchStatement();
            break;
        case TK_THROW:
            Lex();
            CommaExpr();
            _fs->AddInstruction(_OP_THROW, _fs->PopTarget());
            break;
        // A constant is a compile-time entry in a table of the shared state: no code is emitted
        // for it. It can be used from the next statement on and stays there after this compilation
        // has ended.
        case TK_CONST:
        {
            Lex();
            SQObjectPtr id = Expect(TK_IDENTIFIER);
            Expect('=');
            SQObjectPtr val = ExpectScalar();
            OptionalSemicolon();
            if (Failed())
                return;
            SQTable* enums = _table(_vm->_ss->_consts);
            enums->NewSlot(id, val);
            break;
        }
        default:
            CommaExpr();
            if (!Failed())
                _fs->DiscardTarget();
            break;
        }
        // The next statement may be a jump target, so its first instruction must not be merged
        // with the last one of this statement.
        _fs->SnoozeOpt();
    }
    // The values are popped in the reverse order of being pushed: value, key, object. The result
    // then takes the first register that became free.
    void EmitDerefOp(int op)
    {
        SQInteger val = _fs->PopTarget();
        SQInteger key = _fs->PopTarget();
        SQInteger src = _fs->PopTarget();
        _fs->AddInstruction(op, _fs->PushTarget(), src, key, val);
    }
    void Emit2ArgsOP(int op, SQInteger p3 = 0)
    {
        SQInteger p2 = _fs->PopTarget();
        SQInteger p1 = _fs->PopTarget();
        _fs->AddInstruction(op, _fs->PushTarget(), p1, p2, p3);
    }
    // Emits x op= y for the three kinds of target. For a local the arithmetic instruction writes
    // back to the variable's own register, with the right side as operand 1 and the variable as
    // operand 2, the same order BinExp uses.
    void EmitCompoundArith(int tok, SQInteger etype, SQInteger pos)
    {
        switch (etype)
        {
        case LOCAL:
        {
            SQInteger val = _fs->PopTarget();
            SQInteger src = _fs->PopTarget();
            _fs->AddInstruction(ChooseArithOpByToken(tok), _fs->PushTarget(src), val, src, 0);
            break;
        }
        case OBJECT:
        case BASE:
        {
            SQInteger val = _fs->PopTarget();
            SQInteger key = _fs->PopTarget();
            SQInteger src = _fs->PopTarget();
            // Four registers and an operator do not fit the operands one by one, so object and
            // value share the wide one: object 3 and value 5 give 3 * 65536 + 5 = 196613.
            _fs->AddInstruction(_OP_COMPARITH, _fs->PushTarget(), (src << 16) | val, key,
                                ChooseCompArithCharByToken(tok));
            break;
        }
        case OUTER:
        {
            // read, operation and store in one instruction; the result register is always written
            SQInteger val = _fs->PopTarget();
            _fs->AddInstruction(_OP_ARITHOUTER, _fs->PushTarget(), pos, val, ChooseCompArithCharByToken(tok));
            break;
        }
        }
    }
    // Evaluates the parts from left to right and keeps the last value. In the loop header the
    // previous value is popped before the next part is parsed, so exactly one target remains.
    void CommaExpr()
    {
        for (Expression(); _token == ',' && !Failed(); _fs->PopTarget(), Lex(), CommaExpr())
            ;
    }
    // Parses an operand and then, if present, one assignment or conditional. The state of the
    // caller is saved on entry and restored at the end, so a nested expression cannot change what
    // the outer one knows about its own left side.
    void Expression()
    {
        DepthGuard dg(this);
        if (Failed())
            return;
        SQExpState es = _es;
        _es.etype = EXPR;
        _es.epos = -1;
        _es.donot_get = false;
        LogicalOrExp();
        if (Failed())
            return;
        switch (_token)
        {
        case '=':
        case TK_NEWSLOT:
        case TK_MINUSEQ:
        case TK_PLUSEQ:
        case TK_MULEQ:
        case TK_DIVEQ:
        case TK_MODEQ:
        {
            // Operator and kind of the left side are kept in locals because parsing the right side
            // reuses both _token and _es. The right side is a full expression, which makes a = b =
            // c group from the right.
            int op = _token;
            SQInteger ds = _es.etype;
            SQInteger pos = _es.epos;
            if (ds == EXPR)
            {
                Error("can't assign expression");
                return;
            }
            else if (ds == BASE)
            {
                Error("'base' cannot be modified");
                return;
            }
            Lex();
            Expression();
            if (Failed())
                return;
            switch (op)
            {
            case TK_NEWSLOT:
                if (ds == OBJECT || ds == BASE)
                    EmitDerefOp(_OP_NEWSLOT);
                else
                {
                    Error("can't 'create' a local slot");
                    return;
                }
                break;
            case '=':
                switch (ds)
                {
                case LOCAL:
                {
                    // The target of the variable itself stays on the stack, so the value of the
                    // assignment is the variable and no extra register is needed.
                    SQInteger src = _fs->PopTarget();
                    SQInteger dst = _fs->TopTarget();
                    _fs->AddInstruction(_OP_MOVE, dst, src);
                    break;
                }
                case OBJECT:
                case BASE:
                {
                    SQInteger val = _fs->PopTarget();
                    // The key must be popped without triggering its pending load, and the literal
                    // taken before anything else is popped. If there is one, the store names the
                    // literal directly; otherwise the key is in its register, as for a[i] = v.
                    SQInteger key = _fs->PopTargetKeepKey();
                    SQInteger lit = _fs->TakePendingKey(key);
                    SQInteger src = _fs->PopTarget();
                    if (lit != -1)
                        _fs->AddInstruction(_OP_SETK, _fs->PushTarget(), lit, src, val);
                    else
                        _fs->AddInstruction(_OP_SET, _fs->PushTarget(), src, key, val);
                    break;
                }
                case OUTER:
                {
                    SQInteger src = _fs->PopTarget();
                    SQInteger dst = _fs->PushTarget();
                    _fs->AddInstruction(_OP_SETOUTER, dst, pos, src);
                    break;
                }
                }
                break;
            default:
                EmitCompoundArith(op, ds, pos);
                break;
            }
            break;
        }
        case '?':
        {
            Lex();
            _fs->AddInstruction(_OP_JZ, _fs->PopTarget());
            SQInteger jzpos = _fs->GetCurrentPos();
            // One temporary receives the result of both branches. It is pushed before the first
            // branch and stays on the target stack until the expression's user pops it.
            SQInteger trg = _fs->PushTarget();
            Expression();
            SQInteger first_exp = _fs->PopTarget();
            if (trg != first_exp)
                _fs->AddInstruction(_OP_MOVE, trg, first_exp);
            SQInteger endfirstexp = _fs->GetCurrentPos();
            _fs->AddInstruction(_OP_JMP, 0, 0);
            SQInteger jmppos = _fs->GetCurrentPos();
            Expect(':');
            Expression();
            SQInteger second_exp = _fs->PopTarget();
            if (trg != second_exp)
                _fs->AddInstruction(_OP_MOVE, trg, second_exp);
            _fs->SetIntructionParam(jmppos, 1, _fs->GetCurrentPos() - jmppos);
            // The failed test has to skip the first branch and the jump behind it, hence the extra
            // 1. With the test at 4 and the branch ending at 7, the jump is at 8; the distance 7 -
            // 4 + 1 = 4 leads to 4 + 1 + 4 = 9, where the second branch starts.
            _fs->SetIntructionParam(jzpos, 1, endfirstexp - jzpos + 1);
            _fs->SnoozeOpt();
            break;
        }
        }
        _es = es;
    }
    // Parses an operand with a clean state and gives the caller its own state back.
    template <typename F> void InvokeExp(F f)
    {
        SQExpState es = _es;
        _es.etype = EXPR;
        _es.epos = -1;
        _es.donot_get = false;
        (this->*f)();
        _es = es;
    }
    // Called with the operator as current token and the left value as newest target. The right
    // value is popped first, so operand 1 is the right side and operand 2 the left; the merges in
    // AddInstruction depend on this order.
    template <typename F> void BinExp(int op, F f, SQInteger op3 = 0)
    {
        Lex();
        InvokeExp(f);
        if (Failed())
            return;
        SQInteger op1 = _fs->PopTarget();
        SQInteger op2 = _fs->PopTarget();
        _fs->AddInstruction(op, _fs->PushTarget(), op1, op2, op3);
        _es.etype = EXPR;
    }
    // The right side recurses to the same level, so a || b || c is handled inside the first
    // operator. The result register is the left value's own temporary, or a new one if the left
    // side is a named local, which must not be overwritten.
    void LogicalOrExp()
    {
        LogicalAndExp();
        for (;;)
        {
            if (_token == TK_OR && !Failed())
            {
                SQInteger first_exp = _fs->PopTarget();
                SQInteger trg = _fs->PushTarget();
                _fs->AddInstruction(_OP_OR, trg, 0, first_exp, 0);
                SQInteger jpos = _fs->GetCurrentPos();
                if (trg != first_exp)
                    _fs->AddInstruction(_OP_MOVE, trg, first_exp);
                Lex();
                InvokeExp(&Compiler::LogicalOrExp);
                // The last instruction of the right side may itself be reached by a jump from a
                // nested condition, so the move must not merge with it. The second call protects
                // the instruction after the whole expression, where the short circuit lands.
                _fs->SnoozeOpt();
                SQInteger second_exp = _fs->PopTarget();
                if (trg != second_exp)
                    _fs->AddInstruction(_OP_MOVE, trg, second_exp);
                _fs->SnoozeOpt();
                _fs->SetIntructionParam(jpos, 1, (_fs->GetCurrentPos() - jpos));
                _es.etype = EXPR;
                break;
            }
            else
                return;
        }
    }
    void LogicalAndExp()
    {
        BitwiseOrExp();
        for (;;)
        {
            switch (_token)
            {
            case TK_AND:
            {
                if (Failed())
                    return;
                SQInteger first_exp = _fs->PopTarget();
                SQInteger trg = _fs->PushTarget();
                _fs->AddInstruction(_OP_AND, trg, 0, first_exp, 0);
                SQInteger jpos = _fs->GetCurrentPos();
                if (trg != first_exp)
                    _fs->AddInstruction(_OP_MOVE, trg, first_exp);
                Lex();
                InvokeExp(&Compiler::LogicalAndExp);
                _fs->SnoozeOpt();
                SQInteger second_exp = _fs->PopTarget();
                if (trg != second_exp)
                    _fs->AddInstruction(_OP_MOVE, trg, second_exp);
                _fs->SnoozeOpt();
                _fs->SetIntructionParam(jpos, 1, (_fs->GetCurrentPos() - jpos));
                _es.etype = EXPR;
                break;
            }
            default:
                return;
            }
        }
    }
    // This and the following methods each handle one precedence level: parse an operand of the
    // next tighter level, then loop while the own operator follows. The loop makes operators group
    // from the left, so a - b - c is (a - b) - c.
    void BitwiseOrExp()
    {
        BitwiseXorExp();
        for (;;)
            if (_token == '|' && !Failed())
                BinExp(_OP_BITW, &Compiler::BitwiseXorExp, BW_OR);
            else
                return;
    }
    void BitwiseXorExp()
    {
        BitwiseAndExp();
        for (;;)
            if (_token == '^' && !Failed())
                BinExp(_OP_BITW, &Compiler::BitwiseAndExp, BW_XOR);
            else
                return;
    }
    void BitwiseAndExp()
    {
        EqExp();
        for (;;)
            if (_token == '&' && !Failed())
                BinExp(_OP_BITW, &Compiler::EqExp, BW_AND);
            else
                return;
    }
    // The three-way comparison is on this level although it uses the compare instruction. Its
    // result is not a boolean, so the compare-and-branch merges leave it out.
    void EqExp()
    {
        CompExp();
        for (;;)
        {
            if (Failed())
                return;
            switch (_token)
            {
            case TK_EQ:
                BinExp(_OP_EQ, &Compiler::CompExp);
                break;
            case TK_NE:
                BinExp(_OP_NE, &Compiler::CompExp);
                break;
            case TK_3WAYSCMP:
                BinExp(_OP_CMP, &Compiler::CompExp, CMP_3W);
                break;
            default:
                return;
            }
        }
    }
    void CompExp()
    {
        ShiftExp();
        for (;;)
        {
            if (Failed())
                return;
            switch (_token)
            {
            case '>':
                BinExp(_OP_CMP, &Compiler::ShiftExp, CMP_G);
                break;
            case '<':
                BinExp(_OP_CMP, &Compiler::ShiftExp, CMP_L);
                break;
            case TK_GE:
                BinExp(_OP_CMP, &Compiler::ShiftExp, CMP_GE);
                break;
            case TK_LE:
                BinExp(_OP_CMP, &Compiler::ShiftExp, CMP_LE);
                break;
            case TK_IN:
                BinExp(_OP_EXISTS, &Compiler::ShiftExp);
                break;
            case TK_INSTANCEOF:
                BinExp(_OP_INSTANCEOF, &Compiler::ShiftExp);
                break;
            default:
                return;
            }
        }
    }
    void ShiftExp()
    {
        PlusExp();
        for (;;)
        {
            if (Failed())
                return;
            switch (_token)
            {
            case TK_USHIFTR:
                BinExp(_OP_BITW, &Compiler::PlusExp, BW_USHIFTR);
                break;
            case TK_SHIFTL:
                BinExp(_OP_BITW, &Compiler::PlusExp, BW_SHIFTL);
                break;
            case TK_SHIFTR:
                BinExp(_OP_BITW, &Compiler::PlusExp, BW_SHIFTR);
                break;
            default:
                return;
            }
        }
    }
    // Serves binary and compound operators alike, so both forms of an operator map to the same
    // instruction.
    static int ChooseArithOpByToken(int tok)
    {
        switch (tok)
        {
        case TK_PLUSEQ:
        case '+':
            return _OP_ADD;
        case TK_MINUSEQ:
        case '-':
            return _OP_SUB;
        case TK_MULEQ:
        case '*':
            return _OP_MUL;
        case TK_DIVEQ:
        case '/':
            return _OP_DIV;
        case TK_MODEQ:
        case '%':
            return _OP_MOD;
        }
        return _OP_ADD;
    }
    // Compound instructions on slots and outers carry the operator as its character code in an
    // operand.
    static SQInteger ChooseCompArithCharByToken(int tok)
    {
        switch (tok)
        {
        case TK_MINUSEQ:
            return '-';
        case TK_PLUSEQ:
            return '+';
        case TK_MULEQ:
            return '*';
        case TK_DIVEQ:
            return '/';
        case TK_MODEQ:
            return '%';
        }
        return '+';
    }
    void PlusExp()
    {
        MultExp();
        for (;;)
        {
            if (Failed())
                return;
            switch (_token)
            {
            case '+':
            case '-':
                BinExp(ChooseArithOpByToken(_token), &Compiler::MultExp);
                break;
            default:
                return;
            }
        }
    }
    void MultExp()
    {
        PrefixedExpr();
        for (;;)
        {
            if (Failed())
                return;
            switch (_token)
            {
            case '*':
            case '/':
            case '%':
                BinExp(ChooseArithOpByToken(_token), &Compiler::PrefixedExpr);
                break;
            default:
                return;
            }
        }
    }
    // Parses a basic operand and then any number of member accesses, indexes and calls behind it,
    // each using the value left by the one before. A postfix increment ends the chain.
    void PrefixedExpr()
    {
        DepthGuard dg(this);
        if (Failed())
            return;
        SQInteger pos = Factor();
        (void)pos;
        for (;;)
        {
            if (Failed())
                return;
            switch (_token)
            {
            case '.':
            {
                pos = -1;
                Lex();
                SQObjectPtr id = Expect(TK_IDENTIFIER);
                if (Failed())
                    return;
                // When '=' follows, the member is about to be stored, so the load of its name is
                // put off and the store can use the literal directly. "base" is excluded because
                // it cannot be assigned to and takes the reading path.
                if (_es.etype != BASE && _token == '=')
                {
                    _fs->PushPendingKey(_fs->GetConstant(id));
                    _es.etype = OBJECT;
                    break;
                }
                _fs->AddInstruction(_OP_LOAD, _fs->PushTarget(), _fs->GetConstant(id));
                if (_es.etype == BASE)
                {
                    // A member of "base" is read at once and becomes a plain value. A call behind
                    // it then takes the default case below, which passes the current "this" and
                    // not the base class.
                    Emit2ArgsOP(_OP_GET);
                    pos = _fs->TopTarget();
                    _es.etype = EXPR;
                    _es.epos = pos;
                }
                else
                {
                    // The read is withheld when an assignment, a call or an increment follows;
                    // object and key then remain as two targets for that operator to consume.
                    if (NeedGet())
                        Emit2ArgsOP(_OP_GET);
                    _es.etype = OBJECT;
                }
                break;
            }
            case '[':
                // An index must start on the line of the value it applies to. In a table or class
                // the next line may begin with a [key] = value slot, which would otherwise be read
                // as an index on the previous value.
                if (_lex._prevtoken == '\n')
                {
                    Error("cannot brake deref/or comma needed after [exp]=exp slot declaration");
                    return;
                }
                Lex();
                Expression();
                Expect(']');
                if (Failed())
                    return;
                pos = -1;
                if (_es.etype == BASE)
                {
                    Emit2ArgsOP(_OP_GET);
                    pos = _fs->TopTarget();
                    _es.etype = EXPR;
                    _es.epos = pos;
                }
                else
                {
                    if (NeedGet())
                        Emit2ArgsOP(_OP_GET);
                    _es.etype = OBJECT;
                }
                break;
            case TK_MINUSMINUS:
            case TK_PLUSPLUS:
            {
                // With a line break before it, the operator belongs to the next statement as a
                // prefix, so the expression ends here.
                if (IsEndOfStatement())
                    return;
                SQInteger diff = (_token == TK_MINUSMINUS) ? -1 : 1;
                Lex();
                switch (_es.etype)
                {
                case EXPR:
                    Error("can't '++' or '--' an expression");
                    return;
                case OBJECT:
                case BASE:
                    if (_es.donot_get)
                    {
                        Error("can't '++' or '--' an expression");
                        return;
                    }
                    Emit2ArgsOP(_OP_PINC, diff);
                    break;
                case LOCAL:
                {
                    SQInteger src = _fs->PopTarget();
                    _fs->AddInstruction(_OP_PINCL, _fs->PushTarget(), src, 0, diff);
                    break;
                }
                case OUTER:
                {
                    // Two temporaries are needed: the first keeps the old value as the result, the
                    // second holds the copy that is incremented and written back. Popping the
                    // second leaves the first as the value of the expression.
                    SQInteger tmp1 = _fs->PushTarget();
                    SQInteger tmp2 = _fs->PushTarget();
                    _fs->AddInstruction(_OP_GETOUTER, tmp2, _es.epos);
                    _fs->AddInstruction(_OP_PINCL, tmp1, tmp2, 0, diff);
                    _fs->AddInstruction(_OP_SETOUTER, tmp2, _es.epos, tmp2);
                    _fs->PopTarget();
                    break;
                }
                }
                _es.etype = EXPR;
                return;
            }
            case '(':
                switch (_es.etype)
                {
                case OBJECT:
                {
                    // Object and key are replaced by two adjacent targets, the function and its
                    // "this" argument. FunctionCallArgs expects exactly these two below the
                    // arguments.
                    SQInteger key = _fs->PopTarget();
                    SQInteger table = _fs->PopTarget();
                    SQInteger closure = _fs->PushTarget();
                    SQInteger ttarget = _fs->PushTarget();
                    _fs->AddInstruction(_OP_PREPCALL, closure, key, table, ttarget);
                    break;
                }
                case BASE:
                    _fs->AddInstruction(_OP_MOVE, _fs->PushTarget(), 0);
                    break;
                case OUTER:
                    _fs->AddInstruction(_OP_GETOUTER, _fs->PushTarget(), _es.epos);
                    _fs->AddInstruction(_OP_MOVE, _fs->PushTarget(), 0);
                    break;
                default:
                    // A function that is a plain value or a local is called with the current
                    // "this", copied from register 0 into the first argument slot.
                    _fs->AddInstruction(_OP_MOVE, _fs->PushTarget(), 0);
                }
                _es.etype = EXPR;
                Lex();
                FunctionCallArgs();
                break;
            default:
                return;
            }
        }
    }
    // Tells from the token after a name or member whether its value must be read now. Assignments,
    // calls and increments need the place instead of the value.
    bool NeedGet()
    {
        switch (_token)
        {
        case '=':
        case '(':
        case TK_NEWSLOT:
        case TK_MODEQ:
        case TK_MULEQ:
        case TK_DIVEQ:
        case TK_MINUSEQ:
        case TK_PLUSEQ:
            return false;
        case TK_PLUSPLUS:
        case TK_MINUSMINUS:
            if (!IsEndOfStatement())
                return false;
            break;
        }
        // Under donot_get only the last access is left unread. In "delete a.b.c" the accesses to a
        // and b are followed by '.', so they are read, while c stays as object and key for the
        // delete.
        return (!_es.donot_get || (_es.donot_get && (_token == '.' || _token == '[')));
    }
    void EmitLoadConstInt(SQInteger value, SQInteger target)
    {
        if (target < 0)
            target = _fs->PushTarget();
        // The instruction has a 32-bit operand, so larger values go through the literal table, and
        // so does INT_MIN itself because of the strict comparison. A negative target asks for a
        // new temporary.
        if (value <= INT_MAX && value > INT_MIN)
            _fs->AddInstruction(_OP_LOADINT, target, value);
        else
            _fs->AddInstruction(_OP_LOAD, target, _fs->GetConstant(SQObjectPtr(value)));
    }
    void EmitLoadConstFloat(SQFloat value, SQInteger target)
    {
        if (target < 0)
            target = _fs->PushTarget();
        SQInt32 bits;
        // The raw bytes of the float are placed in the 32-bit operand without conversion, so 1.0
        // travels as 0x3F800000. This form counts on a 4-byte SQFloat.
        memcpy(&bits, &value, 4);
        _fs->AddInstruction(_OP_LOADFLOAT, target, bits);
    }
    // Parses a literal, a name, a prefix operator or a bracketed construct, and leaves its value
    // as the newest target. Cases that end with break are plain values; names, "base" and "::"
    // return early because they set their own kind.
    SQInteger Factor()
    {
        if (Failed())
            return -1;
        switch (_token)
        {
        case TK_STRING_LITERAL:
            _fs->AddInstruction(_OP_LOAD, _fs->PushTarget(),
                                _fs->GetConstant(SQObjectPtr(
                                    SQStr(_vm->_ss, _lex._longstr.data(), (SQInteger)_lex._longstr.size()))));
            Lex();
            break;
        case TK_BASE:
            Lex();
            _fs->AddInstruction(_OP_GETBASE, _fs->PushTarget());
            _es.etype = BASE;
            _es.epos = _fs->TopTarget();
            return _es.epos;
        case TK_IDENTIFIER:
        case TK_CONSTRUCTOR:
        case TK_THIS:
        {
            SQObjectPtr id;
            SQObjectPtr constant;
            switch (_token)
            {
            case TK_IDENTIFIER:
                id = SQStr(_vm->_ss, _lex._longstr.c_str(), (SQInteger)_lex._longstr.size());
                break;
            case TK_THIS:
                id = SQStr(_vm->_ss, "this");
                break;
            case TK_CONSTRUCTOR:
                id = SQStr(_vm->_ss, "constructor");
                break;
            }
            SQInteger pos = -1;
            // The name was copied above because this call overwrites it. The next token must be
            // known before the lookups below, as NeedGet and the '=' test depend on it.
            Lex();
            // Names are looked up as local, then as captured variable, then as constant, and
            // finally taken as a slot of "this". A local therefore hides a constant of the same
            // name, while a constant hides a slot.
            if ((pos = _fs->GetLocalVariable(id)) != -1)
            {
                _fs->PushTarget(pos);
                _es.etype = LOCAL;
                _es.epos = pos;
            }
            else if ((pos = _fs->GetOuterVariable(id)) != -1)
            {
                if (NeedGet())
                {
                    _es.epos = _fs->PushTarget();
                    _fs->AddInstruction(_OP_GETOUTER, _es.epos, pos);
                }
                else
                {
                    _es.etype = OUTER;
                    _es.epos = pos;
                }
            }
            else if (_table(_vm->_ss->_consts)->Get(id, constant))
            {
                SQObjectPtr constval;
                if (sqtype(constant) == OT_TABLE)
                {
                    // An enum cannot be used as a value itself: a member has to follow, and it is
                    // replaced by its value at compile time. An unknown member is thus an error
                    // here and not at run time.
                    Expect('.');
                    if (Failed())
                        return -1;
                    SQObjectPtr constid = Expect(TK_IDENTIFIER);
                    if (Failed())
                        return -1;
                    if (!_table(constant)->Get(constid, constval))
                    {
                        constval.Null();
                        Error("invalid constant [%s.%s]", _stringval(id), _stringval(constid));
                        return -1;
                    }
                }
                else
                    constval = constant;
                _es.epos = _fs->PushTarget();
                switch (sqtype(constval))
                {
                case OT_INTEGER:
                    EmitLoadConstInt(_integer(constval), _es.epos);
                    break;
                case OT_FLOAT:
                    EmitLoadConstFloat(_float(constval), _es.epos);
                    break;
                case OT_BOOL:
                    _fs->AddInstruction(_OP_LOADBOOL, _es.epos, _integer(constval));
                    break;
                default:
                    _fs->AddInstruction(_OP_LOAD, _es.epos, _fs->GetConstant(constval));
                    break;
                }
                _es.etype = EXPR;
            }
            else
            {
                // An unknown name is treated as this.name: register 0 is pushed as the object and
                // the name as the key, in the same layout PrefixedExpr produces for a member
                // access.
                _fs->PushTarget(0);
                if (_token == '=')
                    _fs->PushPendingKey(_fs->GetConstant(id));
                else
                {
                    _fs->AddInstruction(_OP_LOAD, _fs->PushTarget(), _fs->GetConstant(id));
                    if (NeedGet())
                        Emit2ArgsOP(_OP_GET);
                }
                _es.etype = OBJECT;
            }
            return _es.epos;
        }
        case TK_DOUBLE_COLON:
            _fs->AddInstruction(_OP_LOADROOT, _fs->PushTarget());
            _es.etype = OBJECT;
            // The current token is rewritten so that PrefixedExpr continues as if a member access
            // on the root table followed. The name after "::" is read by its next call to Lex.
            _token = '.';
            _es.epos = -1;
            return _es.epos;
        case TK_NULL:
            _fs->AddInstruction(_OP_LOADNULLS, _fs->PushTarget(), 1);
            Lex();
            break;
        case TK_INTEGER:
            EmitLoadConstInt(_lex._nvalue, -1);
            Lex();
            break;
        case TK_FLOAT:
            EmitLoadConstFloat(_lex._fvalue, -1);
            Lex();
            break;
        case TK_TRUE:
        case TK_FALSE:
            _fs->AddInstruction(_OP_LOADBOOL, _fs->PushTarget(), _token == TK_TRUE ? 1 : 0);
            Lex();
            break;
        case '[':
        {
            // The array is created before its size is known; the count is written into this
            // instruction after the last element. Its register stays the newest target while
            // elements are appended, and ends up as the value of the expression.
            _fs->AddInstruction(_OP_NEWOBJ, _fs->PushTarget(), 0, 0, NOT_ARRAY);
            SQInteger apos = _fs->GetCurrentPos(), key = 0;
            Lex();
            while (_token != ']' && !Failed())
            {
                if (_token == SQ_EOB)
                {
                    Error("expression expected");
                    return -1;
                }
                Expression();
                if (_token == ',')
                    Lex();
                SQInteger val = _fs->PopTarget();
                SQInteger array = _fs->TopTarget();
                _fs->AddInstruction(_OP_APPENDARRAY, array, val, AAT_STACK);
                key++;
            }
            _fs->SetIntructionParam(apos, 1, key);
            Lex();
            break;
        }
        case '{':
            _fs->AddInstruction(_OP_NEWOBJ, _fs->PushTarget(), 0, 0, NOT_TABLE);
            Lex();
            // Has to follow the creation of the object with no other instruction in between,
            // because the method takes the last position as the one to patch with the slot count.
            ParseTableOrClass(',', '}');
            break;
        case TK_FUNCTION:
            FunctionExp(_token);
            break;
        case '@':
            FunctionExp(_token, true);
            break;
        case TK_CLASS:
            Lex();
            ClassExp();
            break;
        case '-':
            Lex();
            switch (_token)
            {
            case TK_INTEGER:
                // A minus before a number literal is folded into the constant, so -5 is loaded as
                // one value. For anything else a negate instruction is emitted.
                EmitLoadConstInt(-_lex._nvalue, -1);
                Lex();
                break;
            case TK_FLOAT:
                EmitLoadConstFloat(-_lex._fvalue, -1);
                Lex();
                break;
            default:
                UnaryOP(_OP_NEG);
            }
            break;
        case '!':
            Lex();
            UnaryOP(_OP_NOT);
            break;
        case '~':
            Lex();
            if (_token == TK_INTEGER)
            {
                EmitLoadConstInt(~_lex._nvalue, -1);
                Lex();
                break;
            }
            UnaryOP(_OP_BWNOT);
            break;
        case TK_TYPEOF:
            Lex();
            UnaryOP(_OP_TYPEOF);
            break;
        case TK_RESUME:
            Lex();
            UnaryOP(_OP_RESUME);
            break;
        case TK_CLONE:
            Lex();
            UnaryOP(_OP_CLONE);
            break;
        case TK_MINUSMINUS:
        case TK_PLUSPLUS:
            PrefixIncDec(_token);
            break;
        case TK_DELETE:
            DeleteExpr();
            break;
        case '(':
            Lex();
            CommaExpr();
            Expect(')');
            break;
        case TK___LINE__:
            EmitLoadConstInt(_lex._currentline, -1);
            Lex();
            break;
        case TK___FILE__:
            _fs->AddInstruction(_OP_LOAD, _fs->PushTarget(), _fs->GetConstant(_sourcename));
            Lex();
            break;
        default:
            Error("expression expected");
            return -1;
        }
        _es.etype = EXPR;
        return -1;
    }
    // The operand is a prefixed expression, so member accesses and calls bind tighter than the
    // operator: -a.b negates the member.
    void UnaryOP(int op)
    {
        PrefixedExpr();
        if (Failed())
            return;
        SQInteger src = _fs->PopTarget();
        _fs->AddInstruction(op, _fs->PushTarget(), src);
    }
    // Expects the function and its "this" as the two newest targets and the token after '(' as the
    // current one. With a in register 1, f(a, 3) may have f in 2 and "this" in 3; a is copied to
    // 4, 3 goes to 5, and the call gets base 3 and count 3.
    void FunctionCallArgs()
    {
        SQInteger nargs = 1; // this
        while (_token != ')' && !Failed())
        {
            if (_token == SQ_EOB)
            {
                Error("expression expected");
                return;
            }
            Expression();
            MoveIfCurrentTargetIsLocal();
            nargs++;
            if (_token == ',')
            {
                Lex();
                // Checked directly after the comma, since the loop condition would otherwise
                // accept a trailing comma before ')'.
                if (_token == ')')
                {
                    Error("expression expected, found ')'");
                    return;
                }
            }
        }
        Lex();
        if (Failed())
            return;
        for (SQInteger i = 0; i < (nargs - 1); i++)
            _fs->PopTarget();
        SQInteger stackbase = _fs->PopTarget();
        SQInteger closure = _fs->PopTarget();
        _fs->AddInstruction(_OP_CALL, _fs->PushTarget(), closure, stackbase, nargs);
    }
    // Parses the slots of a table, a class or an attribute list. The separator tells them apart:
    // ',' for tables and attributes, ';' for classes, which alone may have attributes and static
    // members. The object itself must be the newest target.
    void ParseTableOrClass(int separator, int terminator)
    {
        SQInteger tpos = _fs->GetCurrentPos(), nkeys = 0;
        while (_token != terminator && !Failed())
        {
            bool hasattrs = false;
            bool isstatic = false;
            if (separator == ';')
            {
                if (_token == TK_ATTR_OPEN)
                {
                    _fs->AddInstruction(_OP_NEWOBJ, _fs->PushTarget(), 0, 0, NOT_TABLE);
                    Lex();
                    ParseTableOrClass(',', TK_ATTR_CLOSE);
                    hasattrs = true;
                }
                if (_token == TK_STATIC)
                {
                    isstatic = true;
                    Lex();
                }
            }
            switch (_token)
            {
            case TK_FUNCTION:
            case TK_CONSTRUCTOR:
            {
                int tk = _token;
                Lex();
                SQObjectPtr id =
                    tk == TK_FUNCTION ? Expect(TK_IDENTIFIER) : SQObjectPtr(SQStr(_vm->_ss, "constructor"));
                Expect('(');
                if (Failed())
                    return;
                _fs->AddInstruction(_OP_LOAD, _fs->PushTarget(), _fs->GetConstant(id));
                CreateFunction(id);
                // CreateFunction has just added the finished function to the end of the list, so
                // the last index belongs to it. No other function may be added in between.
                _fs->AddInstruction(_OP_CLOSURE, _fs->PushTarget(), (SQInteger)_fs->_functions.size() - 1, 0);
                break;
            }
            case '[':
                Lex();
                CommaExpr();
                Expect(']');
                Expect('=');
                Expression();
                break;
            case TK_STRING_LITERAL:
                if (separator == ',')
                {
                    _fs->AddInstruction(_OP_LOAD, _fs->PushTarget(),
                                        _fs->GetConstant(Expect(TK_STRING_LITERAL)));
                    Expect(':');
                    Expression();
                    break;
                }
                // fallthrough
            default:
            {
                SQObjectPtr id = Expect(TK_IDENTIFIER);
                if (Failed())
                    return;
                _fs->AddInstruction(_OP_LOAD, _fs->PushTarget(), _fs->GetConstant(id));
                Expect('=');
                Expression();
            }
            }
            if (Failed())
                return;
            if (_token == separator)
                Lex();
            nkeys++;
            // Popped in reverse order: value, key and, if present, the attribute table that was
            // pushed before both. The attribute register is not an operand of the instruction; the
            // flag alone says that there is one.
            SQInteger val = _fs->PopTarget();
            SQInteger key = _fs->PopTarget();
            SQInteger attrs = hasattrs ? _fs->PopTarget() : -1;
            (void)attrs;
            unsigned char flags =
                (hasattrs ? NEW_SLOT_ATTRIBUTES_FLAG : 0) | (isstatic ? NEW_SLOT_STATIC_FLAG : 0);
            SQInteger table = _fs->TopTarget();
            if (separator == ',')
                _fs->AddInstruction(_OP_NEWSLOT, 0xFF, table, key, val);
            else
                _fs->AddInstruction(_OP_NEWSLOTA, flags, table, key, val);
        }
        // Only tables get the slot count patched in. For a class the same operand of the creating
        // instruction holds the register of the base class and must not be overwritten.
        if (separator == ',')
            _fs->SetIntructionParam(tpos, 1, nkeys);
        Lex();
    }
    void LocalDeclStatement()
    {
        SQObjectPtr varname;
        Lex();
        if (_token == TK_FUNCTION)
        {
            Lex();
            varname = Expect(TK_IDENTIFIER);
            Expect('(');
            if (Failed())
                return;
            // The closure is built before the name is declared, so inside the body the name does
            // not refer to this new local.
            CreateFunction(varname, false);
            _fs->AddInstruction(_OP_CLOSURE, _fs->PushTarget(), (SQInteger)_fs->_functions.size() - 1, 0);
            _fs->PopTarget();
            _fs->PushLocalVariable(varname);
            return;
        }
        do
        {
            varname = Expect(TK_IDENTIFIER);
            if (Failed())
                return;
            if (_token == '=')
            {
                Lex();
                // The initial value is parsed before the name exists, so in "local x = x" the
                // right side means an earlier x.
                Expression();
                if (Failed())
                    return;
                // If the value is a temporary, the new target gets the same register and no move
                // is needed. If it is another local, the value is copied, so that the two
                // variables stay independent.
                SQInteger src = _fs->PopTarget();
                SQInteger dest = _fs->PushTarget();
                if (dest != src)
                    _fs->AddInstruction(_OP_MOVE, dest, src);
            }
            else
            {
                _fs->AddInstruction(_OP_LOADNULLS, _fs->PushTarget(), 1);
            }
            // Freeing the temporary and declaring the local straight away gives the name to the
            // register that already holds the value.
            _fs->PopTarget();
            _fs->PushLocalVariable(varname);
            if (_token == ',')
                Lex();
            else
                break;
        } while (!Failed());
    }
    // Compiles one branch, with or without braces, in a way that the token after it is known when
    // the caller looks for "else".
    void IfBlock()
    {
        if (_token == '{')
        {
            SQScope old;
            BeginScope(old);
            Lex();
            Statements();
            Expect('}');
            EndScope(old);
        }
        else
        {
            Statement();
            if (_lex._prevtoken != '}' && _lex._prevtoken != ';')
                OptionalSemicolon();
        }
    }
    void IfStatement()
    {
        SQInteger jmppos;
        bool haselse = false;
        Lex();
        Expect('(');
        CommaExpr();
        Expect(')');
        if (Failed())
            return;
        _fs->AddInstruction(_OP_JZ, _fs->PopTarget());
        SQInteger jnepos = _fs->GetCurrentPos();
        IfBlock();
        SQInteger endifblock = _fs->GetCurrentPos();
        if (_token == TK_ELSE)
        {
            haselse = true;
            SQScope old;
            BeginScope(old);
            _fs->AddInstruction(_OP_JMP);
            jmppos = _fs->GetCurrentPos();
            Lex();
            IfBlock();
            EndScope(old);
            _fs->SetIntructionParam(jmppos, 1, _fs->GetCurrentPos() - jmppos);
        }
        // Without "else" the failed test lands right after the block. With it, the jump that ends
        // the first branch must be skipped too: with the test at 3, the block ending at 6 and the
        // jump at 7, the distance is 4 and the target is 8.
        _fs->SetIntructionParam(jnepos, 1, endifblock - jnepos + (haselse ? 1 : 0));
    }
    void WhileStatement()
    {
        // Position of the last instruction before the condition, so jmppos + 1 is where the
        // condition starts. It may be -1 when the loop opens the function.
        SQInteger jmppos = _fs->GetCurrentPos();
        const SQInteger condline = _fs->_lastline;
        Lex();
        Expect('(');
        CommaExpr();
        Expect(')');
        if (Failed())
            return;
        Breakable b = BeginBreakable();
        const SQInteger cond = _fs->PopTarget();
        // a condition that is one constant true (while (true), while (1)) is loaded once on entry (and
        // by continue) but never tested: the jump back skips it
        const SQInteger condpos = _fs->GetCurrentPos();
        bool always = false;
        // A condition made of one instruction that loads a nonzero constant into the tested
        // register can be dropped as a test. Loads of 0 or false do not qualify and are tested as
        // usual.
        if (condpos >= 0 && condpos == jmppos + 1)
        {
            const SQInstruction& in = _fs->_instructions[(size_t)condpos];
            always = in._arg0 == cond && in._arg1 != 0 && (in.op == _OP_LOADBOOL || in.op == _OP_LOADINT);
        }
        SQInteger jzpos = -1;
        if (always)
            _fs->SnoozeOpt();
        else
        {
            _fs->AddInstruction(_OP_JZ, cond);
            jzpos = _fs->GetCurrentPos();
        }
        const SQInteger bodypos = _fs->GetCurrentPos() + 1;
        SQScope old;
        BeginScope(old);
        Statement();
        EndScope(old);
        // as in for loops, the condition is tested again at the bottom rather than jumped up to
        if (always || !_fs->RepeatConditionBelow(jmppos + 1, jzpos, bodypos, condline))
            _fs->AddInstruction(_OP_JMP, 0, (always ? condpos : jmppos) - _fs->GetCurrentPos() - 1);
        // Patched after the code at the bottom was emitted, so that the exit lands behind the
        // whole loop.
        if (!always)
            _fs->SetIntructionParam(jzpos, 1, _fs->GetCurrentPos() - jzpos);
        EndBreakable(b, jmppos);
    }
    void DoWhileStatement()
    {
        Lex();
        SQInteger jmptrg = _fs->GetCurrentPos();
        Breakable b = BeginBreakable();
        SQScope old;
        BeginScope(old);
        Statement();
        EndScope(old);
        Expect(TK_WHILE);
        // A "continue" resumes at the condition, so the position is taken after the body and
        // before the condition is parsed.
        SQInteger continuetrg = _fs->GetCurrentPos();
        Expect('(');
        CommaExpr();
        Expect(')');
        if (Failed())
            return;
        // When the condition fails, a distance of 1 skips the jump back and leaves the loop.
        _fs->AddInstruction(_OP_JZ, _fs->PopTarget(), 1);
        // The position is read before the jump is appended, hence the extra -1. With the last
        // instruction at 20 and jmptrg 5 the operand is -16; the jump sits at 21, so it lands on
        // 22 - 16 = 6, the first instruction of the body.
        _fs->AddInstruction(_OP_JMP, 0, jmptrg - _fs->GetCurrentPos() - 1);
        EndBreakable(b, continuetrg);
    }
    // The step expression is written before the body in the source but runs after it. Its
    // instructions are therefore compiled in place, cut out, and appended again once the body is
    // done.
    void ForStatement()
    {
        Lex();
        SQScope old;
        BeginScope(old);
        Expect('(');
        if (_token == TK_LOCAL)
            LocalDeclStatement();
        else if (_token != ';')
        {
            CommaExpr();
            _fs->PopTarget();
        }
        Expect(';');
        _fs->SnoozeOpt();
        SQInteger jmppos = _fs->GetCurrentPos();
        SQInteger jzpos = -1;
        const SQInteger condline = _fs->_lastline;
        if (_token != ';')
        {
            CommaExpr();
            _fs->AddInstruction(_OP_JZ, _fs->PopTarget());
            jzpos = _fs->GetCurrentPos();
        }
        Expect(';');
        _fs->SnoozeOpt();
        SQInteger expstart = _fs->GetCurrentPos() + 1;
        if (_token != ')')
        {
            CommaExpr();
            _fs->DiscardTarget();
        }
        Expect(')');
        if (Failed())
            return;
        _fs->SnoozeOpt();
        SQInteger expend = _fs->GetCurrentPos();
        SQInteger expsize = (expend - expstart) + 1;
        std::vector<SQInstruction> exp;
        if (expsize > 0)
        {
            // Moving the code is possible because jumps inside it are relative to their own
            // position. The resize afterwards makes the body start where the step had been.
            for (SQInteger i = 0; i < expsize; i++)
                exp.push_back(_fs->_instructions[expstart + i]);
            _fs->_instructions.resize((size_t)expstart);
            // Line records that pointed into the removed code are pulled back to the position
            // where the body will start, so they do not refer to later instructions.
            while (!_fs->_lineinfos.empty() && _fs->_lineinfos.back()._op > expstart - 1)
                _fs->_lineinfos.back()._op = expstart;
        }
        Breakable b = BeginBreakable();
        const SQInteger bodypos = _fs->GetCurrentPos() + 1;
        Statement();
        // Taken before the step is appended, so "continue" runs the step and then the test.
        SQInteger continuetrg = _fs->GetCurrentPos();
        if (expsize > 0)
        {
            for (SQInteger i = 0; i < expsize; i++)
                _fs->AddInstruction(exp[i]);
        }
        // the condition is tested again at the bottom, jumping back into the body while it holds, rather
        // than jumping up to it
        if (jzpos <= 0 || !_fs->RepeatConditionBelow(jmppos + 1, jzpos, bodypos, condline))
            _fs->AddInstruction(_OP_JMP, 0, jmppos - _fs->GetCurrentPos() - 1, 0);
        if (jzpos > 0)
            _fs->SetIntructionParam(jzpos, 1, _fs->GetCurrentPos() - jzpos);
        EndScope(old);
        EndBreakable(b, continuetrg);
    }
    void ForEachStatement()
    {
        SQObjectPtr idxname, valname;
        Lex();
        Expect('(');
        valname = Expect(TK_IDENTIFIER);
        if (_token == ',')
        {
            idxname = valname;
            Lex();
            valname = Expect(TK_IDENTIFIER);
        }
        else
        {
            // The '@' cannot appear in a name read by the lexer, so this hidden variable cannot
            // clash with one from the script. The same holds for the iterator below.
            idxname = SQStr(_vm->_ss, "@INDEX@");
        }
        Expect(TK_IN);
        if (Failed())
            return;
        SQScope old;
        BeginScope(old);
        CommaExpr();
        Expect(')');
        if (Failed())
            return;
        SQInteger container = _fs->TopTarget();
        // Index, value and iterator are declared one after the other and so occupy consecutive
        // registers. The loop instructions get just the first of them.
        SQInteger indexpos = _fs->PushLocalVariable(idxname);
        _fs->AddInstruction(_OP_LOADNULLS, indexpos, 1);
        SQInteger valuepos = _fs->PushLocalVariable(valname);
        _fs->AddInstruction(_OP_LOADNULLS, valuepos, 1);
        SQInteger itrpos = _fs->PushLocalVariable(SQObjectPtr(SQStr(_vm->_ss, "@ITERATOR@")));
        _fs->AddInstruction(_OP_LOADNULLS, itrpos, 1);
        SQInteger jmppos = _fs->GetCurrentPos();
        _fs->AddInstruction(_OP_FOREACH, container, 0, indexpos);
        SQInteger foreachpos = _fs->GetCurrentPos();
        _fs->AddInstruction(_OP_POSTFOREACH, container, 0, indexpos);
        Breakable b = BeginBreakable();
        Statement();
        _fs->AddInstruction(_OP_JMP, 0, jmppos - _fs->GetCurrentPos() - 1);
        // Both loop instructions are patched with a distance measured from the first one. For the
        // second it is therefore not counted from its own successor, which is why the later passes
        // treat a range of positions around its target as reached.
        _fs->SetIntructionParam(foreachpos, 1, _fs->GetCurrentPos() - foreachpos);
        _fs->SetIntructionParam(foreachpos + 1, 1, _fs->GetCurrentPos() - foreachpos);
        EndBreakable(b, foreachpos - 1);
        _fs->PopTarget();
        EndScope(old);
    }
    // Compiles the cases in order, testing the switch value against one after the other. The value
    // stays the newest target until the end so that each test can read it. Only break targets are
    // registered, so a "continue" inside belongs to the enclosing loop.
    void SwitchStatement()
    {
        Lex();
        Expect('(');
        CommaExpr();
        Expect(')');
        Expect('{');
        if (Failed())
            return;
        SQInteger expr = _fs->TopTarget();
        bool bfirst = true;
        SQInteger tonextcondjmp = -1;
        SQInteger skipcondjmp = -1;
        SQInteger nbreaks = (SQInteger)_fs->_unresolvedbreaks.size();
        _fs->_breaktargets.push_back(0);
        _fs->_loopstacksize.push_back(_fs->GetStackSize());
        while (_token == TK_CASE && !Failed())
        {
            if (!bfirst)
            {
                // Lets the body of the previous case fall through into the next body by jumping
                // over the next test. The failed test of the previous case is then patched to land
                // behind this jump, on the new test.
                _fs->AddInstruction(_OP_JMP, 0, 0);
                skipcondjmp = _fs->GetCurrentPos();
                _fs->SetIntructionParam(tonextcondjmp, 1, _fs->GetCurrentPos() - tonextcondjmp);
            }
            Lex();
            Expression();
            Expect(':');
            if (Failed())
                return;
            SQInteger trg = _fs->PopTarget();
            SQInteger eqtarget = trg;
            bool local = _fs->IsLocal(trg);
            // The comparison writes its result to eqtarget. If the case value is a named local, a
            // separate temporary is used, otherwise the variable would be overwritten by the
            // boolean.
            if (local)
                eqtarget = _fs->PushTarget();
            _fs->AddInstruction(_OP_EQ, eqtarget, trg, expr);
            _fs->AddInstruction(_OP_JZ, eqtarget, 0);
            if (local)
                _fs->PopTarget();
            // The fall-through jump lands here, on the first instruction of this case's body,
            // after the test.
            if (skipcondjmp != -1)
                _fs->SetIntructionParam(skipcondjmp, 1, (_fs->GetCurrentPos() - skipcondjmp));
            tonextcondjmp = _fs->GetCurrentPos();
            SQScope old;
            BeginScope(old);
            Statements();
            EndScope(old);
            bfirst = false;
        }
        if (tonextcondjmp != -1)
            _fs->SetIntructionParam(tonextcondjmp, 1, _fs->GetCurrentPos() - tonextcondjmp);
        if (_token == TK_DEFAULT)
        {
            Lex();
            Expect(':');
            SQScope old;
            BeginScope(old);
            Statements();
            EndScope(old);
        }
        Expect('}');
        if (Failed())
            return;
        _fs->PopTarget();
        nbreaks = (SQInteger)_fs->_unresolvedbreaks.size() - nbreaks;
        if (nbreaks > 0)
            ResolveBreaks(nbreaks);
        _fs->_breaktargets.pop_back();
        _fs->_loopstacksize.pop_back();
    }
    // Stores a new function in a slot. For "function a::b::c()" the names a and b are read step by
    // step starting from "this", while c stays as the key for the final store.
    void FunctionStatement()
    {
        SQObjectPtr id;
        Lex();
        id = Expect(TK_IDENTIFIER);
        if (Failed())
            return;
        _fs->PushTarget(0);
        _fs->AddInstruction(_OP_LOAD, _fs->PushTarget(), _fs->GetConstant(id));
        if (_token == TK_DOUBLE_COLON)
            Emit2ArgsOP(_OP_GET);
        while (_token == TK_DOUBLE_COLON && !Failed())
        {
            Lex();
            id = Expect(TK_IDENTIFIER);
            if (Failed())
                return;
            _fs->AddInstruction(_OP_LOAD, _fs->PushTarget(), _fs->GetConstant(id));
            if (_token == TK_DOUBLE_COLON)
                Emit2ArgsOP(_OP_GET);
        }
        Expect('(');
        if (Failed())
            return;
        CreateFunction(id);
        _fs->AddInstruction(_OP_CLOSURE, _fs->PushTarget(), (SQInteger)_fs->_functions.size() - 1, 0);
        EmitDerefOp(_OP_NEWSLOT);
        _fs->PopTarget();
    }
    // Parses the class name as a member access that is not read, leaving object and key as
    // targets. ClassExp adds the class as the third, and the store consumes all three.
    void ClassStatement()
    {
        SQExpState es;
        Lex();
        es = _es;
        _es.donot_get = true;
        PrefixedExpr();
        if (Failed())
            return;
        if (_es.etype == EXPR)
        {
            Error("invalid class name");
            return;
        }
        else if (_es.etype == OBJECT || _es.etype == BASE)
        {
            ClassExp();
            EmitDerefOp(_OP_NEWSLOT);
            _fs->PopTarget();
        }
        else
        {
            Error("cannot create a class in a local with the syntax(class <local>)");
            return;
        }
        _es = es;
    }
    // Accepts a literal, with an optional minus before a number, and returns it without emitting
    // code. Constants and enum members use it, so their values cannot be computed expressions.
    SQObjectPtr ExpectScalar()
    {
        SQObjectPtr val;
        switch (_token)
        {
        case TK_INTEGER:
            val = _lex._nvalue;
            break;
        case TK_FLOAT:
            val = _lex._fvalue;
            break;
        case TK_STRING_LITERAL:
            val = SQStr(_vm->_ss, _lex._longstr.data(), (SQInteger)_lex._longstr.size());
            break;
        case TK_TRUE:
        case TK_FALSE:
            val = SQObjectPtr(_token == TK_TRUE);
            break;
        case '-':
            Lex();
            switch (_token)
            {
            case TK_INTEGER:
                val = -_lex._nvalue;
                break;
            case TK_FLOAT:
                val = -_lex._fvalue;
                break;
            default:
                Error("scalar expected : integer,float");
                return val;
            }
            break;
        default:
            Error("scalar expected : integer,float or string");
            return val;
        }
        Lex();
        return val;
    }
    void EnumStatement()
    {
        Lex();
        SQObjectPtr id = Expect(TK_IDENTIFIER);
        Expect('{');
        if (Failed())
            return;
        SQObjectPtr table = SQTable::Create(_vm->_ss, 0);
        SQInteger nval = 0;
        while (_token != '}' && !Failed())
        {
            SQObjectPtr key = Expect(TK_IDENTIFIER);
            if (Failed())
                return;
            SQObjectPtr val;
            if (_token == '=')
            {
                Lex();
                val = ExpectScalar();
            }
            else
            {
                // The counter advances only for members without an explicit value: in { A, B = 10,
                // C } the results are A = 0, B = 10 and C = 1.
                val = nval++;
            }
            _table(table)->NewSlot(key, val);
            if (_token == ',')
                Lex();
        }
        if (Failed())
            return;
        // The enum becomes visible only after it was parsed completely; an error inside it leaves
        // the constant table unchanged.
        _table(_vm->_ss->_consts)->NewSlot(id, table);
        Lex();
    }
    // The protected block runs between a push and a pop of a trap. Both operands of the push are
    // filled in later: the distance to the catch code and the register that receives the
    // exception.
    void TryCatchStatement()
    {
        SQObjectPtr exid;
        Lex();
        _fs->AddInstruction(_OP_PUSHTRAP, 0, 0);
        _fs->_traps++;
        // Break and continue inside the protected block jump past the pop below, so the counts
        // tell them how many traps to remove themselves.
        if (!_fs->_breaktargets.empty())
            _fs->_breaktargets.back()++;
        if (!_fs->_continuetargets.empty())
            _fs->_continuetargets.back()++;
        SQInteger trappos = _fs->GetCurrentPos();
        {
            SQScope old;
            BeginScope(old);
            Statement();
            EndScope(old);
        }
        // The counters go down before the catch block is parsed, because this trap is no longer
        // active while the catch block runs.
        _fs->_traps--;
        _fs->AddInstruction(_OP_POPTRAP, 1, 0);
        if (!_fs->_breaktargets.empty())
            _fs->_breaktargets.back()--;
        if (!_fs->_continuetargets.empty())
            _fs->_continuetargets.back()--;
        _fs->AddInstruction(_OP_JMP, 0, 0);
        SQInteger jmppos = _fs->GetCurrentPos();
        // The jump that skips the catch block is the last instruction here, so the trap leads to
        // the first instruction behind it, which is the start of the catch code.
        _fs->SetIntructionParam(trappos, 1, (_fs->GetCurrentPos() - trappos));
        Expect(TK_CATCH);
        Expect('(');
        exid = Expect(TK_IDENTIFIER);
        Expect(')');
        if (Failed())
            return;
        {
            SQScope old;
            BeginScope(old);
            // The exception variable is a local of the catch block. Its register is known only now
            // and is written back into the instruction that set the trap.
            SQInteger ex_target = _fs->PushLocalVariable(exid);
            _fs->SetIntructionParam(trappos, 0, ex_target);
            Statement();
            _fs->SetIntructionParams(jmppos, 0, (_fs->GetCurrentPos() - jmppos), 0);
            EndScope(old);
        }
    }
    void FunctionExp(int ftype, bool lambda = false)
    {
        (void)ftype;
        Lex();
        Expect('(');
        if (Failed())
            return;
        SQObjectPtr dummy;
        CreateFunction(dummy, lambda);
        _fs->AddInstruction(_OP_CLOSURE, _fs->PushTarget(), (SQInteger)_fs->_functions.size() - 1,
                            ftype == TK_FUNCTION ? 0 : 1);
    }
    // Creates a class from an optional base, an optional attribute table and a body. The current
    // token is the one after "class" and its name. Missing parts are passed as -1.
    void ClassExp()
    {
        SQInteger base = -1;
        SQInteger attrs = -1;
        if (_token == TK_EXTENDS)
        {
            Lex();
            Expression();
            base = _fs->TopTarget();
        }
        if (_token == TK_ATTR_OPEN)
        {
            Lex();
            _fs->AddInstruction(_OP_NEWOBJ, _fs->PushTarget(), 0, 0, NOT_TABLE);
            ParseTableOrClass(',', TK_ATTR_CLOSE);
            attrs = _fs->TopTarget();
        }
        Expect('{');
        if (Failed())
            return;
        // Attributes were pushed last and are popped first. The new class then takes over the
        // first freed register, and its creating instruction is the last one when the body is
        // parsed, as ParseTableOrClass requires.
        if (attrs != -1)
            _fs->PopTarget();
        if (base != -1)
            _fs->PopTarget();
        _fs->AddInstruction(_OP_NEWOBJ, _fs->PushTarget(), base, attrs, NOT_CLASS);
        ParseTableOrClass(';', '}');
    }
    // Leaves object and key unread and consumes both with the delete instruction, whose result
    // becomes the value. Locals and captured variables have no slot to remove, so they are
    // refused.
    void DeleteExpr()
    {
        SQExpState es;
        Lex();
        es = _es;
        _es.donot_get = true;
        PrefixedExpr();
        if (Failed())
            return;
        if (_es.etype == EXPR)
        {
            Error("can't delete an expression");
            return;
        }
        if (_es.etype == OBJECT || _es.etype == BASE)
            Emit2ArgsOP(_OP_DELETE);
        else
        {
            Error("cannot delete an (outer) local");
            return;
        }
        _es = es;
    }
    // The result is the new value. A local is changed in its own register, which also serves as
    // the result, and a captured variable is read, changed and written back through one temporary
    // that keeps the new value.
    void PrefixIncDec(int token)
    {
        SQExpState es;
        SQInteger diff = (token == TK_MINUSMINUS) ? -1 : 1;
        Lex();
        es = _es;
        _es.donot_get = true;
        PrefixedExpr();
        if (Failed())
            return;
        if (_es.etype == EXPR)
        {
            Error("can't '++' or '--' an expression");
            return;
        }
        else if (_es.etype == OBJECT || _es.etype == BASE)
        {
            Emit2ArgsOP(_OP_INC, diff);
        }
        else if (_es.etype == LOCAL)
        {
            SQInteger src = _fs->TopTarget();
            _fs->AddInstruction(_OP_INCL, src, src, 0, diff);
        }
        else if (_es.etype == OUTER)
        {
            SQInteger tmp = _fs->PushTarget();
            _fs->AddInstruction(_OP_GETOUTER, tmp, _es.epos);
            _fs->AddInstruction(_OP_INCL, tmp, tmp, 0, diff);
            _fs->AddInstruction(_OP_SETOUTER, tmp, _es.epos, tmp);
        }
        _es = es;
    }
    // Called with the token after '(' as current. Compiles parameters and body in a new state, and
    // appends the finished function to the list of the enclosing one. The caller must emit the
    // closure instruction that refers to it.
    void CreateFunction(SQObjectPtr& name, bool lambda = false)
    {
        FuncState* funcstate = _fs->PushChildState();
        funcstate->_name = name;
        SQObjectPtr paramname;
        funcstate->AddParameter(SQObjectPtr(SQStr(_vm->_ss, "this")));
        funcstate->_sourcename = _sourcename;
        SQInteger defparams = 0;
        while (_token != ')' && !Failed())
        {
            if (_token == TK_VARPARAMS)
            {
                if (defparams > 0)
                {
                    Error("function with default parameters cannot have variable number of parameters");
                    return;
                }
                funcstate->AddParameter(SQObjectPtr(SQStr(_vm->_ss, "vargv")));
                funcstate->_varparams = true;
                Lex();
                if (_token != ')')
                {
                    Error("expected ')'");
                    return;
                }
                break;
            }
            else
            {
                paramname = Expect(TK_IDENTIFIER);
                if (Failed())
                    return;
                funcstate->AddParameter(paramname);
                if (_token == '=')
                {
                    Lex();
                    Expression();
                    // The default value is compiled into the enclosing function, because _fs has
                    // not been switched yet. Its target stays on the stack, so the register
                    // remains reserved until all parameters have been read.
                    funcstate->AddDefaultParam(_fs->TopTarget());
                    defparams++;
                }
                else
                {
                    // Once a parameter has a default, the ones after it need one too.
                    if (defparams > 0)
                    {
                        Error("expected '='");
                        return;
                    }
                }
                if (_token == ',')
                    Lex();
                else if (_token != ')')
                {
                    Error("expected ')' or ','");
                    return;
                }
            }
        }
        Expect(')');
        if (Failed())
            return;
        for (SQInteger n = 0; n < defparams; n++)
            _fs->PopTarget();
        // From here on code goes into the new function. Scope and expression state are saved with
        // it, since register counts of the two functions have nothing to do with each other.
        FuncState* currchunk = _fs;
        _fs = funcstate;
        SQScope oldscope = _scope;
        _scope.outers = 0;
        _scope.stacksize = _fs->GetStackSize();
        SQExpState oldes = _es;
        if (lambda)
        {
            Expression();
            if (!Failed())
            {
                // The body of a lambda is one expression, whose value is returned. The last
                // operand marks a named local, as in an ordinary return statement.
                SQInteger src = _fs->PopTarget();
                _fs->AddInstruction(_OP_RETURN, 1, src, 0, _fs->IsLocal(src) ? 1 : 0);
            }
        }
        else
        {
            Statement(false);
        }
        _es = oldes;
        _scope = oldscope;
        if (Failed())
        {
            // The enclosing state must be current again even after an error. The unfinished child
            // is not deleted here; its parent does that.
            _fs = currchunk;
            return;
        }
        funcstate->AddLineInfos(_lex._prevtoken == '\n' ? _lex._lasttokenline : _lex._currentline, _lineinfo,
                                true);
        // Ends the body for paths that reach the closing brace without a return statement. The -1
        // becomes the 0xFF operand that stands for no value.
        funcstate->AddInstruction(_OP_RETURN, -1);
        // Releases the parameters and any remaining locals, which writes their debug records. This
        // has to happen before the function is built, as the records are copied there.
        funcstate->SetStackSize(0);
        SQFunctionProto* func = funcstate->BuildProto();
        _fs = currchunk;
        _fs->_functions.push_back(SQObjectPtr(func));
        _fs->PopChildState();
    }
};

} // namespace

// Compiles one source and returns whether it succeeded. out is assigned only on success; after a
// failure the message is in the VM's last error.
bool CompileScript(SQVM* vm, SQLEXREADFUNC rg, SQUserPointer up, const SQChar* sourcename, SQObjectPtr& out,
                   bool raiseerror, bool lineinfo)
{
    Compiler* p = new Compiler(vm, rg, up, sourcename, raiseerror, lineinfo);
    bool ok = p->Compile(out);
    delete p;
    return ok;
}
