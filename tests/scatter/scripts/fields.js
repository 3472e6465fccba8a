// The fields a scatter plot takes: two for Data, no more; any numeric field for the glyph
// sizes, named bare or after its table; a field of another table refused.
// Arguments: DATA.csv (x, y: numbers; kind: text)
var table = Orrel.load(Orrel.args[0]);
var plot = Orrel.create('KvLibrary.KvScatterPlot');
plot.Data = table + ' x y';
function attempt(what, put) {
    try {
        put();
        print(what + ' taken');
    } catch (e) {
        print(what + ' refused ' + e.hresult + ' ' + e.message);
    }
}
attempt('three fields', function () { plot.Data = table + ' x y kind'; });
print('data ' + plot.Data);
attempt('integer size', function () { plot.GlyphSizeField = 'x'; });
print('size ' + plot.GlyphSizeField);
attempt('table and field', function () { plot.GlyphSizeField = table + ' y'; });
print('size ' + plot.GlyphSizeField);
attempt('other table', function () { plot.GlyphSizeField = 'elsewhere y'; });
attempt('text size', function () { plot.GlyphSizeField = 'kind'; });
print('size ' + plot.GlyphSizeField);
