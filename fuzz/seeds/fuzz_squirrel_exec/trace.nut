// Raises an error two calls below the top level.
function g()
{
    throw "boom";
}
function f()
{
    g();
}
f();
