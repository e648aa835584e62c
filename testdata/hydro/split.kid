[PARALL]
TYPESPLIT,0,1
[MAIN]
VARTITLE,0,"Split on up to 4 processes"
NX,0,10
NY,0,10
