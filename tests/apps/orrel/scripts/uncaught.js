// Ends with an error the script does not catch.
var ctl = Orrel.create('Orrel.ScriptTest');
print('before');
ctl.Count = -5;
print('never');
