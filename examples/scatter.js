// A scatter plot of the sample cars: drag a rectangle over part of it, count what the drag
// selected, and save a picture with the selection highlighted.
// Usage: orrel run examples/scatter.js [OUTPUT-FOLDER]   (default: out)
var folder = Orrel.args.length > 0 ? Orrel.args[0] : 'out';
var cars = Orrel.load('examples/data/cars.csv');
var plot = Orrel.create('KvLibrary.KvScatterPlot');
plot.Data = cars + ' Horsepower Miles_per_Gallon';
plot.ColorBy = cars + ' Origin';
plot.TrendLine = 1;

// Cars of high power and low mileage lie to the lower right.
Orrel.mouse(plot, 'down', 380, 300);
Orrel.mouse(plot, 'move', 600, 400);
Orrel.mouse(plot, 'up', 600, 460);
var selected = Orrel.table(cars).selected();
print('selected ' + selected.length + ' of ' + Orrel.table(cars).length + ' cars');

var picture = folder + '/cars-selection.png';
Orrel.savePicture(plot, picture);
print(picture);
