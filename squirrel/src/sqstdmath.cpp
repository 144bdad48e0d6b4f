// Math library: single-precision functions over the C library, rand/srand and the constants.
#include "sqstdmath.h"

#include <cmath>
#include <cstdlib>

namespace
{

// Results are rounded to single precision, the width of script floats.
template <float (*F)(float)> SQInteger Unary(HSQUIRRELVM v)
{
    // Slot 1 holds the environment object, so the argument is in slot 2. The ".n" mask has already
    // ensured a number, and an integer is converted.
    SQFloat f = 0;
    sq_getfloat(v, 2, &f);
    sq_pushfloat(v, F(f));
    return 1;
}

template <float (*F)(float, float)> SQInteger Binary(HSQUIRRELVM v)
{
    SQFloat a = 0, b = 0;
    sq_getfloat(v, 2, &a);
    sq_getfloat(v, 3, &b);
    sq_pushfloat(v, F(a, b));
    return 1;
}

// In these wrappers the float parameter picks the float overload. Input outside the domain raises
// no script error: sqrt(-1) gives NaN.
float Sqrt(float x)
{
    return std::sqrt(x);
}
float Sin(float x)
{
    return std::sin(x);
}
float Cos(float x)
{
    return std::cos(x);
}
float Tan(float x)
{
    return std::tan(x);
}
float Asin(float x)
{
    return std::asin(x);
}
float Acos(float x)
{
    return std::acos(x);
}
float Atan(float x)
{
    return std::atan(x);
}
float Log(float x)
{
    return std::log(x);
}
float Log10(float x)
{
    return std::log10(x);
}
float Exp(float x)
{
    return std::exp(x);
}
// The result stays a float: floor(2.7) gives 2.0, not the integer 2.
float Floor(float x)
{
    return std::floor(x);
}
float Ceil(float x)
{
    return std::ceil(x);
}
float Fabs(float x)
{
    return std::fabs(x);
}
float Atan2(float y, float x)
{
    return std::atan2(y, x);
}
float Pow(float x, float y)
{
    return std::pow(x, y);
}

SQInteger MathSrand(HSQUIRRELVM v)
{
    SQInteger seed = 0;
    if (SQ_FAILED(sq_getinteger(v, 2, &seed)))
        return sq_throwerror(v, "invalid param");
    // The cast keeps the low 32 bits, so 4294967297 seeds like 1. The generator state belongs to
    // the C library, not to the VM.
    std::srand((unsigned int)seed);
    return 0;
}

SQInteger MathRand(HSQUIRRELVM v)
{
    sq_pushinteger(v, std::rand());
    return 1;
}

// The argument is cut to a 32-bit int first, as scripts expect; the absolute value of INT_MIN still
// fits the 64-bit result.
SQInteger MathAbs(HSQUIRRELVM v)
{
    SQInteger n = 0;
    sq_getinteger(v, 2, &n);
    // Only the low 32 bits count: 4294967295 becomes -1, so the result is 1.
    const long long i = (int)(unsigned int)(unsigned long long)n;
    sq_pushinteger(v, i < 0 ? -i : i);
    return 1;
}

// The count is exact and includes slot 1, so it must agree with the slots the function reads. In
// the mask '.' accepts any type and 'n' an integer or float.
const SQRegFunction kMathFunctions[] = {
    {"sqrt", Unary<Sqrt>, 2, ".n"},     {"sin", Unary<Sin>, 2, ".n"},   {"cos", Unary<Cos>, 2, ".n"},
    {"asin", Unary<Asin>, 2, ".n"},     {"acos", Unary<Acos>, 2, ".n"}, {"log", Unary<Log>, 2, ".n"},
    {"log10", Unary<Log10>, 2, ".n"},   {"tan", Unary<Tan>, 2, ".n"},   {"atan", Unary<Atan>, 2, ".n"},
    {"atan2", Binary<Atan2>, 3, ".nn"}, {"pow", Binary<Pow>, 3, ".nn"}, {"floor", Unary<Floor>, 2, ".n"},
    {"ceil", Unary<Ceil>, 2, ".n"},     {"exp", Unary<Exp>, 2, ".n"},   {"srand", MathSrand, 2, ".n"},
    {"rand", MathRand, 1, nullptr},     {"fabs", Unary<Fabs>, 2, ".n"}, {"abs", MathAbs, 2, ".n"},
};

} // namespace

// Expects the target table on top of the stack and leaves it there.
extern "C" SQRESULT sqstd_register_mathlib(HSQUIRRELVM v)
{
    for (const SQRegFunction& f : kMathFunctions)
    {
        sq_pushstring(v, f.name, -1);
        sq_newclosure(v, f.f, 0);
        sq_setparamscheck(v, f.nparamscheck, f.typemask);
        sq_setnativeclosurename(v, -1, f.name);
        // With key and closure pushed, the table lies at -3. Both are popped here, so the
        // closure's name and parameter check must be set before.
        sq_newslot(v, -3, SQFalse);
    }
    sq_pushstring(v, "RAND_MAX", -1);
    sq_pushinteger(v, RAND_MAX);
    sq_newslot(v, -3, SQFalse);
    sq_pushstring(v, "PI", -1);
    sq_pushfloat(v, (SQFloat)M_PI);
    sq_newslot(v, -3, SQFalse);
    return SQ_OK;
}
