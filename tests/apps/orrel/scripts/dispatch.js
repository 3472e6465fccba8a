// Properties, methods, values both ways and failures of a control driven by name.
function expect(actual, expected, what) {
    var a = JSON.stringify(actual), e = JSON.stringify(expected);
    if (a !== e) throw new Error(what + ': got ' + a + ', expected ' + e);
}
function failure(f) {
    try { f(); } catch (e) { return e; }
    throw new Error('no failure');
}

var ctl = Orrel.create('Orrel.ScriptTest');
expect(String(ctl), '[object Orrel.ScriptTest]', 'toString');

// Property round trips, each type.
ctl.Text = 'Zürich 東京 😀';
expect(ctl.Text, 'Zürich 東京 😀', 'Text');
ctl.count = 42;
expect(ctl.Count, 42, 'Count by another case');
ctl.Real = 0.1;
expect(ctl.Real, 0.1, 'Real');
ctl.Real = 3;
expect(ctl.Real, 3, 'Real from an integer');
ctl.Flag = true;
expect(ctl.Flag, true, 'Flag');
ctl.Text = null;
expect(ctl.Text, '', 'Text from null');
expect(ctl.Name, 'script test control', 'read-only Name');
expect(['text' in ctl, 'Add' in ctl, 'Nothing' in ctl], [true, true, false], 'in');

// Methods.
expect(ctl.Add(2, 3), 5, 'Add integers');
expect(ctl.Add(2.5, 3), 5.5, 'Add reals');
expect(ctl.Add(2147483648, 1), 2147483649, 'past 32 bits the number is a double');
expect(ctl.Echo([1, 'two', [3.5, true], null]), [1, 'two', [3.5, true], null], 'Echo array');
expect(ctl.Echo(-0.0) === 0, true, 'Echo -0');
expect(ctl.Sum([1, 2, 3.5]), 6.5, 'Sum');
expect(ctl.Echo(undefined), undefined, 'Echo undefined');

// A method without a result of its own hands back what it writes through its last argument
// (a VARIANT* it fills, an [out] value) when the script leaves that argument out.
expect(ctl.Range(3), [0, 1, 2], 'Range hands back the array it fills');
expect(ctl.Range(0), [], 'an empty array');
expect(ctl.Range(2, null), undefined, 'given the argument, the call gives nothing back');
expect(ctl.Square(7), 49, 'Square hands back its [out] long');

// Objects: the same object is the same wrapper, and goes back as itself.
expect(ctl.Self === ctl, true, 'Self is the same wrapper');
expect(ctl.Same(ctl, ctl.Self), true, 'a wrapper goes back as VT_DISPATCH');
var other = Orrel.create('orrel.scripttest.plain');
expect(ctl.Same(ctl, other), false, 'two controls differ');

// Failures: message and hresult.
var e = failure(function () { ctl.Count = -1; });
expect([e.message, e.hresult], ['Count must not be negative', -2147024809], 'refused put');
e = failure(function () { ctl.Fail(); });
expect([e.message, e.hresult], ['the test control failed on purpose', -2147216844], 'exception');
e = failure(function () { return ctl.Nothing; });
expect(e.hresult, -2147352570, 'unknown name');
expect(e.message.indexOf("'Nothing' is not a member") === 0, true, 'unknown name message');
e = failure(function () { ctl.Name = 'x'; });
expect([e.message, e.hresult], ['Name: 0x80020003 (member not found)', -2147352573], 'read-only');
e = failure(function () { ctl.Add(1); });
expect([e.message, e.hresult], ['Add: 0x8002000E (wrong number of arguments)', -2147352562],
       'argument count');
e = failure(function () { ctl.Echo(); });
expect(e.hresult, -2147352562, 'a method with a result of its own needs every argument');
e = failure(function () { ctl.Range(); });
expect(e.hresult, -2147352562, 'only the last argument is handed back');
e = failure(function () { other.Range(3); });
expect(e.hresult, -2147352562, 'without type information every argument is passed');
e = failure(function () { ctl.Add(1, 'x'); });
expect([e.message, e.hresult], ['Add: argument 2: 0x80020005 (type mismatch)', -2147352571],
       'argument type');
e = failure(function () { ctl.Echo(function () {}); });
expect(e instanceof TypeError, true, 'a function is refused');
e = failure(function () { ctl.Echo({a: 1}); });
expect(e instanceof TypeError, true, 'a plain object is refused');
var deep = []; deep[0] = deep;
e = failure(function () { ctl.Echo(deep); });
expect(e instanceof TypeError, true, 'a self-containing array is refused');
var tricky = [1, 2];
Object.defineProperty(tricky, 1, { get: function () { throw new Error('getter'); } });
e = failure(function () { ctl.Echo(tricky); });
expect(e.message, 'getter', 'a throwing element getter');
e = failure(function () { Orrel.create('KvLibrary.KvTessera'); });
expect([e.message, e.hresult], ['no control is registered for KvLibrary.KvTessera', -2147221164],
       'unregistered class');
e = failure(function () { Orrel.resize({}, 10, 10); });
expect(e instanceof TypeError, true, 'not a control');

print('done');
