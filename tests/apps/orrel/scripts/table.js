// Orrel.table over a small CSV: fields, types, values, selection, state, focus and colour.
function expect(actual, expected, what) {
    var a = JSON.stringify(actual), e = JSON.stringify(expected);
    if (a !== e) throw new Error(what + ': got ' + a + ', expected ' + e);
}
var name = Orrel.load(Orrel.args[0] + '/cases.csv');
expect(name, 'cases', 'table name');
expect(Orrel.load(Orrel.args[0] + '/cases.csv'), 'cases', 'loading again answers the same table');
var t = Orrel.table(name);
expect(t.length, 4, 'length');
expect(t.fields, ['name', 'weight', 'year'], 'fields');
expect([t.type('name'), t.type('weight'), t.type('year')], [4, 1, 2], 'types');
expect([t.value('name', 0), t.value('weight', 2), t.value('year', 3)], ['alpha', 3.25, 2004],
       'values');
expect([t.value('weight', 1), t.value('year', 2)], [null, null], 'missing values');

expect(t.selected(), [], 'nothing selected at first');
t.select([3, 1]);
expect(t.selected(), [1, 3], 'selected');
expect([t.state(0), t.state(1), t.state(2), t.state(3)], [1, 2, 1, 2], 'states');
t.select([]);
expect(t.selected(), [], 'selection replaced');

expect(t.focus, -1, 'no focus case');
t.focus = 2;
expect(t.focus, 2, 'focus');
expect(Orrel.table(name).focus, 2, 'another object sees the same table');
t.focus = -1;
expect(t.focus, -1, 'focus cleared');
expect(t.color(0), null, 'no colour of its own');

var failures = [
    function () { t.select([4]); },
    function () { t.select([0.5]); },
    function () { var a = []; a.length = 500000000; t.select(a); },
    function () { t.value('height', 0); },
    function () { t.state(-1); },
    function () { t.focus = 9; },
    function () { Orrel.table('nope'); },
    function () { Orrel.load(Orrel.args[0] + '/missing.csv'); },
];
for (var i = 0; i < failures.length; ++i) {
    var failed = false;
    try { failures[i](); } catch (e) { failed = true; }
    expect(failed, true, 'failure ' + i);
}
expect(t.selected(), [], 'failed calls changed nothing');
expect(t.focus, -1, 'failed calls left the focus');
print('done');
