// Drives a scatter plot of a small table as a user would: binds two fields, drags a
// rectangle over the upper right, reads the selection back from the pool, saves and restores
// the control's properties, and saves a picture.
// Arguments: DATA.csv OUTPUT-FOLDER
var table = Orrel.load(Orrel.args[0]);
var folder = Orrel.args[1];
var plot = Orrel.create('KvLibrary.KvScatterPlot');
plot.Data = table + ' x y';
plot.PointSize = 2.5;
plot.TrendLine = 1;
plot.XTransform = 0;

Orrel.mouse(plot, 'down', 350, 2);
Orrel.mouse(plot, 'move', 636, 200);
Orrel.mouse(plot, 'up', 636, 200);
print('selected ' + Orrel.table(table).selected().join(' '));

Orrel.save(plot, folder + '/plot.bag');
var copy = Orrel.create('KvLibrary.KvScatterPlot');
Orrel.restore(copy, folder + '/plot.bag');
print('restored ' + copy.Data + ' ' + copy.PointSize + ' ' + copy.TrendLine + ' ' +
      copy.ShowUnselected);

plot.TrendLine = 0;
Orrel.savePicture(plot, folder + '/plot.png');
print('saved');
