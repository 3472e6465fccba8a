// Save and restore a control through each form, and pictures in each format.
function expect(actual, expected, what) {
    var a = JSON.stringify(actual), e = JSON.stringify(expected);
    if (a !== e) throw new Error(what + ': got ' + a + ', expected ' + e);
}
var dir = Orrel.args[1];
var ctl = Orrel.create('Orrel.ScriptTest');
['bag', 'stream', 'stg'].forEach(function (form) {
    ctl.Text = 'saved as ' + form;
    ctl.Count = 7;
    ctl.Real = 0.1;
    ctl.Flag = true;
    ctl.Color = 0x00FF00;
    Orrel.save(ctl, dir + '/control.' + form);
    ctl.Text = 'changed';
    ctl.Count = 1;
    ctl.Real = 2;
    ctl.Flag = false;
    ctl.Color = 0;
    var fresh = Orrel.create('Orrel.ScriptTest');
    Orrel.restore(fresh, dir + '/control.' + form);
    expect([fresh.Text, fresh.Count, fresh.Real, fresh.Flag, fresh.Color],
           ['saved as ' + form, 7, 0.1, true, 0x00FF00], form);
});

var failed = [];
[function () { Orrel.save(ctl, dir + '/control.txt'); },
 function () { Orrel.restore(ctl, dir + '/absent.bag'); },
 function () { Orrel.save(Orrel.create('Orrel.ScriptTest.Plain'), dir + '/plain.bag'); },
].forEach(function (f) { try { f(); failed.push(false); } catch (e) { failed.push(true); } });
expect(failed, [true, true, true], 'refused saves');
expect(ctl.Text, 'changed', 'a failed restore changed nothing');

ctl.Color = 0x3366CC;
Orrel.savePicture(ctl, dir + '/drawn.png');
Orrel.savePicture(ctl, dir + '/drawn.svg');
var plain = Orrel.create('Orrel.ScriptTest.Plain');
plain.Color = 0xFF0000;
Orrel.resize(plain, 120, 80);
Orrel.savePicture(plain, dir + '/window.png');
var e = null;
try { Orrel.savePicture(plain, dir + '/window.pdf'); } catch (x) { e = x; }
expect(e !== null && e.hresult === -2147467263, true, 'no vector picture without a draw function');
print('done');
