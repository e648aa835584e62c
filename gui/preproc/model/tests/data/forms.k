!$CODE_UTF8
! Every statement form of casewright's K-file reader (tests of the reader and of kfile-dump).
[Description]
Каверна с подвижной крышкой.

! a comment the description keeps
[Main] ! a header may carry a comment
VariantTitle = "Каверна ! не комментарий" ! a note
  [Main]
A = "x!y" ! note
! a comment line
   ! an indented comment line
Name = 1, 2, 3, &
! a comment between the lines of a statement
4
Key("a,b") = 1
Patch("a,b", Block, 1)
F = MYFORM(a*(b+c), d)
G = TWO(1,2)
X(1 = 2
Y = f(1
After = 7
Key("a,b") = 2
used(UX, UY)
Empty =
modeltur(trKEWall)
Join = 1 + &
       2
Path = "d:/cases/a b.2gr", &
       "c, d"
Long = "abcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghij"
[other]
Name = second
[Macro Variables]
macro(L, H)
L = 2 ! metres
H = L**2 + &
    1
[vf pump]
      REAL FUNCTION PUMP(X)
      PUMP = X
[$$ x]
raw text
[vf y
[VF  Fan ]
