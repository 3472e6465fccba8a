// Mouse, keys and the popup menu reach the control's window.
function expect(actual, expected, what) {
    var a = JSON.stringify(actual), e = JSON.stringify(expected);
    if (a !== e) throw new Error(what + ': got ' + a + ', expected ' + e);
}
var ctl = Orrel.create('Orrel.ScriptTest');
Orrel.mouse(ctl, 'down', 10, 20);
Orrel.mouse(ctl, 'move', 30, 40, 'shift');
Orrel.mouse(ctl, 'up', 31, 41, 'ctrl+shift');
Orrel.mouse(ctl, 'dblclick', 5, 6);
expect(ctl.Events, 'down 10 20;move 30 40 shift;up 31 41 shift ctrl;dblclick 5 6', 'mouse');

ctl.ClearEvents();
Orrel.key(ctl, 'a');
Orrel.key(ctl, 'B');
Orrel.key(ctl, 'left', 'shift');
Orrel.key(ctl, 'delete');
Orrel.key(ctl, '+');
expect(ctl.Events, 'key 65;char a;key 66 shift;char B;key 37 shift;key 46;char +', 'keys');

ctl.ClearEvents();
var menu = Orrel.menu(ctl, 50, 60);
expect(menu.map(function (m) { return [m.id, m.text, m.enabled, m.checked]; }),
       [[101, 'Red', true, false], [102, 'Blue', true, false], [0, '', false, false],
        [103, 'Locked', false, false]], 'menu');
expect(ctl.Events, 'rdown 50 60;rup 50 60', 'reading the menu chose nothing');
Orrel.menuItem(ctl, 102);
expect(ctl.Color, 0x0000FF, 'the chosen item ran');
expect(Orrel.menu(ctl, 50, 60)[1].checked, true, 'Blue is checked now');

var refused = 0;
[function () { Orrel.menuItem(ctl, 103); },
 function () { Orrel.menuItem(ctl, 999); },
 function () { Orrel.mouse(ctl, 'wiggle', 1, 1); },
 function () { Orrel.mouse(ctl, 'down', 1, 1, 'alt'); },
 function () { Orrel.key(ctl, 'nokey'); },
 function () { Orrel.menuItem(Orrel.create('Orrel.ScriptTest'), 101); },
].forEach(function (f) { try { f(); } catch (e) { ++refused; } });
expect(refused, 6, 'refused actions');
expect(ctl.Color, 0x0000FF, 'refused items ran nothing');

Orrel.resize(ctl, 200, 100);
Orrel.mouse(ctl, 'move', 150, 90);
expect(Orrel.pump(), 0, 'nothing left to pump');
print('done');
