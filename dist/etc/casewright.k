!$CODE_UTF8
! The template case of casewright: the predefined names that its dialogs offer, one section per
! list. A statement is <name> = <value>, "<caption>": the dialog shows the name and the caption
! and takes the name and the value. The sections [FSMODEL <function>] hold the parameter lines
! of a porous zone whose interface is the internal function <function>.
[REAL SPEDAT]
[INT SPEDAT]
[VEC SPEDAT]
[CHAR SPEDAT]
[LOG SPEDAT]
[USER FIELD]
[USER SCALAR]
