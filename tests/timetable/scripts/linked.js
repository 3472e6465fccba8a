// A time table and a scatter plot of one table: a drag in either selects in both, and an
// undo in either takes the selection back in both.
// Arguments: DATA.csv (day: dates, who: text, amount: numbers)
var events = Orrel.load(Orrel.args[0]);
var table = Orrel.create('KvLibrary.KvTimeTable');
table.Data = events + ' day who';
var plot = Orrel.create('KvLibrary.KvScatterPlot');
plot.Data = events + ' day amount';
var rows = Orrel.table(events);

function selected(what) {
    print(what + ': ' + rows.selected().join(' '));
}

// The scatter plot's upper half holds the larger amounts.
Orrel.mouse(plot, 'down', 5, 5);
Orrel.mouse(plot, 'move', 635, 200);
Orrel.mouse(plot, 'up', 635, 200);
selected('scatter drag');
Orrel.key(table, 'z', 'ctrl');
selected('undone in the time table');

// The time table's left half holds the earlier days.
Orrel.mouse(table, 'down', 40, 40);
Orrel.mouse(table, 'move', 200, 440);
Orrel.mouse(table, 'up', 200, 440);
selected('time table drag');
Orrel.key(plot, 'z', 'ctrl');
selected('undone in the scatter plot');
