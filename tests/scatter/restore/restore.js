// In a process that loaded nothing: restores each saved form into a new scatter plot, prints
// what came back and saves the restored control as a bag, whose extent the caller reads.
// Arguments: SAVED-FOLDER
var folder = Orrel.args[0];
['bag', 'stream', 'stg'].forEach(function (form) {
    var plot = Orrel.create('KvLibrary.KvScatterPlot');
    Orrel.restore(plot, folder + '/plot.' + form);
    print(form + ': ' + [plot.Data, plot.SelectorShape, plot.SelOpPrimary, plot.SelOpSecondary,
                         plot.BackgroundColor, plot.LabelColor, plot.MissingLabel,
                         plot.HoverIndicate, plot.GraphicsStyle].join('|'));
    Orrel.save(plot, folder + '/again-' + form + '.bag');
});

var named = Orrel.create('KvLibrary.KvScatterPlot');
Orrel.restore(named, folder + '/named.stream');
print('named: ' + named.Data + ' from ' + named.Files);
