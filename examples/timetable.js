// A time table of the sample stocks beside a scatter plot of the same table: every month's
// price of each company is an event on the time axis, in the company's row, inside its
// sector's group, sized by the price. Dragging over the scatter plot's highest prices selects
// the same months in the time table, which draws them in colour.
// Usage: orrel run examples/timetable.js [OUTPUT-FOLDER]   (default: out)
var folder = Orrel.args.length > 0 ? Orrel.args[0] : 'out';
var stocks = Orrel.load('examples/data/stocks.csv');

var table = Orrel.create('KvLibrary.KvTimeTable');
Orrel.resize(table, 900, 520);
table.Data = stocks + ' date symbol';
table.Group = 'sector';
table.Size = 'price';
table.ColorBy = stocks + ' symbol';

var plot = Orrel.create('KvLibrary.KvScatterPlot');
plot.Data = stocks + ' date price';
Orrel.mouse(plot, 'down', 100, 10);
Orrel.mouse(plot, 'move', 630, 120);
Orrel.mouse(plot, 'up', 630, 120);
print('selected ' + Orrel.table(stocks).selected().length + ' of ' +
      Orrel.table(stocks).length + ' months');

var picture = folder + '/stocks-timetable.png';
Orrel.savePicture(table, picture);
print(picture);
