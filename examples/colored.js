// Scatter plots coloured by a category: every car takes the colour of its Origin and every
// penguin that of its Species. A scatter plot draws a case in its own colour while the case
// is selected (unselected cases are grey), so all cases are selected before each picture.
// Usage: orrel run examples/colored.js [OUTPUT-FOLDER]   (default: out)
var folder = Orrel.args.length > 0 ? Orrel.args[0] : 'out';

function colored(file, fields, colorBy, trend, picture) {
    var table = Orrel.load(file);
    var plot = Orrel.create('KvLibrary.KvScatterPlot');
    Orrel.resize(plot, 800, 600);
    plot.Data = table + ' ' + fields;
    plot.ColorBy = table + ' ' + colorBy;
    plot.TrendLine = trend;
    var all = [];
    for (var i = 0; i < Orrel.table(table).length; ++i) {
        all.push(i);
    }
    Orrel.table(table).select(all);
    var path = folder + '/' + picture;
    Orrel.savePicture(plot, path);
    print(path);
}

colored('examples/data/cars.csv', 'Horsepower Miles_per_Gallon', 'Origin', 1, 'cars.png');
colored('examples/data/penguins.csv', '"Beak Length (mm)" "Beak Depth (mm)"', 'Species', 0,
        'penguins.svg');
