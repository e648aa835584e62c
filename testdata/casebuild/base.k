!$CODE_UTF8
! The smallest case that casebuild compiles to its end.
[Description]
Smallest case
[Macro Variables]
[Main]
PrefixResFiles = base
TypeMesh = 1
[Special Data]
[Parall]
[User Data]
[Internal Sources]
