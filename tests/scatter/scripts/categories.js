// Reads and sets the category order of a string axis by script: CategoryNames hands back
// the names it writes into its last argument, CategoryOrdering takes an array.
// Arguments: DATA.csv
var table = Orrel.load(Orrel.args[0]);
var plot = Orrel.create('KvLibrary.KvScatterPlot');
plot.Data = table + ' kind y';
print('names ' + plot.CategoryNames(0).join(' '));
print('numeric ' + plot.CategoryNames(1));
plot.CategoryOrdering(0, [2, 0, 1]);
print('order ' + plot.XCategoryOrdering);
plot.XCategoryOrdering = '';
print('sorted ' + plot.XCategoryOrdering);
