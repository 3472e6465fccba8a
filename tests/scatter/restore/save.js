// Loads a table through the host, binds a scatter plot to it, changes what a user changes
// through the control, resizes it, and saves it in the three forms.
// Arguments: DATA.csv OUTPUT-FOLDER
var table = Orrel.load(Orrel.args[0]);
var folder = Orrel.args[1];
var plot = Orrel.create('KvLibrary.KvScatterPlot');
plot.Data = table + ' x y';
Orrel.resize(plot, 900, 700);
plot.SelectorShape = 2;
plot.SelOpPrimary = 3;
plot.SelOpSecondary = 0;
plot.BackgroundColor = '0x202020';
plot.LabelColor = '0xFFCC00';
plot.MissingLabel = 'n/a';
plot.HoverIndicate = true;
plot.GraphicsStyle = 2;
print('files ' + plot.Files);
['bag', 'stream', 'stg'].forEach(function (form) {
    Orrel.save(plot, folder + '/plot.' + form);
});

// The same file again, as a table of a name of its own.
var renamed = Orrel.load(Orrel.args[0], 'renamed');
var second = Orrel.create('KvLibrary.KvScatterPlot');
second.Data = renamed + ' y x';
print('named files ' + second.Files);
Orrel.save(second, folder + '/named.stream');
