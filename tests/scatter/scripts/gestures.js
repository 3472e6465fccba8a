// The wheel zooms about the pointer and a middle drag pans, each one undo step; a menu asked
// for outside the window is empty.
// Arguments: DATA.csv
var plot = Orrel.create('KvLibrary.KvScatterPlot');
plot.Data = Orrel.load(Orrel.args[0]) + ' x y';
Orrel.mouse(plot, 'wheel', 320, 240, 2);
print('zoom ' + plot.ZoomScale.toFixed(4));
Orrel.mouse(plot, 'wheel', 320, 240, -2);
print('back ' + plot.ZoomScale.toFixed(4));
Orrel.mouse(plot, 'mdown', 300, 200);
Orrel.mouse(plot, 'move', 320, 200);
Orrel.mouse(plot, 'move', 340, 200);
Orrel.mouse(plot, 'mup', 340, 200);
print('pan ' + plot.PanX);
Orrel.key(plot, 'z', 'ctrl');
print('undone ' + plot.PanX);
print('outside ' + Orrel.menu(plot, 700, 100).length + ' ' + Orrel.menu(plot, -1, 5).length);
print('inside ' + (Orrel.menu(plot, 320, 240).length > 0));
try {
    Orrel.mouse(plot, 'wheel', 320, 240, 0);
} catch (e) {
    print(e.name);
}
