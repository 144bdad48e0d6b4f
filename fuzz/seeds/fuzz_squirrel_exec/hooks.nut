// Hooks called from native code; each records what it received in "got".
got <- "";
function NoArgs() { got = "none"; }
function OneString(s) { got = "s:" + s; }
function TwoStrings(a, b) { got = a + "|" + b; }
function OneFloat(f) { got = "f:" + f; }
function OneInteger(i) { got = "i:" + i + ":" + typeof i; }
function IntegerAndFloat(i, f) { got = i + "," + f; }
function Integers(a, b) { got = a + "," + b; }
function IntegersAndString(a, b, s) { got = a + "," + b + "," + s; }
function IntegersAndFloat(a, b, f) { got = a + "," + b + "," + f; }
function IntegersFloatAndInteger(a, b, f, c) { got = a + "," + b + "," + f + "," + c; }
function FloatsAndIntegers(f, g, a, b) { got = f + "," + g + "," + a + "," + b; }
function IntegerAndVectors(i, p, q) { got = i + ":" + p[0] + "," + p[1] + "," + p[2] + ":" + q.len(); }
function ReturnsTrue() { return true; }
function ReturnsFalse(...) { return false; }
function ReturnsNothing(...) { }
function ReturnsOne(...) { return 1; }
function Raises(...) { throw "hook failed"; }
function MetaData() { return { id = "x", count = 3, cost = 2.5, hidden = true, list = [1] }; }
function NotATable() { return 7; }
function ThisIsRoot() { got = (this == getroottable()) ? "root" : "other"; }
