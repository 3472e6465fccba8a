// A Tessera of the sample cars, Origin by Cylinders, beside a scatter plot of the same table:
// each cell's bubble counts its cars in grey and the selected ones in colour. Dragging over
// the scatter plot's most economical cars selects them; the Tessera shows where they come
// from, and its detail text reads one cell as a hover would.
// Usage: orrel run examples/tessera.js [OUTPUT-FOLDER]   (default: out)
var folder = Orrel.args.length > 0 ? Orrel.args[0] : 'out';
var cars = Orrel.load('examples/data/cars.csv');

var tessera = Orrel.create('KvLibrary.KvTessera');
Orrel.resize(tessera, 640, 420);
tessera.Data = cars + ' Origin Cylinders';
tessera.ShowGrid = true;

var plot = Orrel.create('KvLibrary.KvScatterPlot');
plot.Data = cars + ' Weight_in_lbs Miles_per_Gallon';
Orrel.mouse(plot, 'down', 60, 10);
Orrel.mouse(plot, 'move', 330, 200);
Orrel.mouse(plot, 'up', 330, 200);
print('selected ' + Orrel.table(cars).selected().length + ' of ' + Orrel.table(cars).length +
      ' cars');

var bubbles = folder + '/cars-tessera.png';
Orrel.savePicture(tessera, bubbles);
print(bubbles);

// The cell of the first origin and the first cylinder count, as a screen reader reads it.
print(Orrel.indicate(tessera, 60, 40).join(' | '));
Orrel.indicate(tessera, -1, -1);

tessera.DisplayMethod = 3;
tessera.WeightBy = 'Horsepower';
var spines = folder + '/cars-tessera-spines.png';
Orrel.savePicture(tessera, spines);
print(spines);

// The same table in three dimensions: blocks, then the surface over the selected cars.
tessera.WeightBy = '';
tessera.ThreeD = true;
tessera.DisplayMethod = 1;
var blocks = folder + '/cars-tessera-3d.png';
Orrel.savePicture(tessera, blocks);
print(blocks);
tessera.DisplayMethod = 4;
tessera.RotateZ = -40;
var surface = folder + '/cars-tessera-surface.png';
Orrel.savePicture(tessera, surface);
print(surface);
