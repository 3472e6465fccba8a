// A Tessera and a scatter plot of one table: a click on a Tessera cell selects its cases in
// both; a drag over the scatter plot shows in the Tessera's cells; indicate reads the detail
// of either view under a point.
var t = Orrel.load(Orrel.args[0]);
var table = Orrel.table(t);
var tessera = Orrel.create('KvLibrary.KvTessera');
Orrel.resize(tessera, 400, 300);
tessera.Data = t + ' team who';
tessera.ColumnOrder = 0;
tessera.RowOrder = 0;

// The grid fills the window under a line of titles; find the cell of blue team and ann.
var found = null;
for (var y = 0; y < 300 && !found; y += 4) {
    for (var x = 0; x < 400 && !found; x += 4) {
        var lines = Orrel.indicate(tessera, x, y);
        if (lines.length > 0 && lines[0] === 'red-cy') {
            found = [x, y];
            print('indicated: ' + lines.join(' | '));
        }
    }
}
Orrel.mouse(tessera, 'down', found[0], found[1]);
Orrel.mouse(tessera, 'up', found[0], found[1]);
print('cell click: ' + table.selected().join(' '));

var plot = Orrel.create('KvLibrary.KvScatterPlot');
plot.Data = t + ' day amount';
var detail = [];
for (var y = 0; y < 480 && detail.length === 0; y += 2) {
    for (var x = 0; x < 640 && detail.length === 0; x += 2) {
        detail = Orrel.indicate(plot, x, y);
    }
}
print('scatter detail: ' + (detail.length > 0 ? 'yes' : 'no'));

table.select([2, 4]);
print('after a selection: ' + Orrel.indicate(tessera, found[0], found[1]).join(' | '));
print('nothing there: ' + Orrel.indicate(tessera, -10, -10).length);
