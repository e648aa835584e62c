!$CODE_UTF8
!=============================================
! База данных свойств Kvor7QT
! Values at 300 K and 101325 Pa in SI units, from F. P. Incropera, D. P. DeWitt,
! T. L. Bergman, A. S. Lavine, Fundamentals of Heat and Mass Transfer, 6th ed., Wiley, 2007:
! Table A.4 (air), Table A.6 (saturated water), Table A.1 (plain carbon steel).
!=============================================
!
!=============================================
! FLOW PROPERTY
!=============================================
!----------------------------
[F#Water]
!#RusName=Вода
!----------------------------
Dens = 997.0        ! kg/m3: 1 / 1.003E-3
Visc = 8.576E-7     ! m2/s, kinematic: 855E-6 Pa s * 1.003E-3 m3/kg
CP = 4179.0         ! J/(kg K)
Cond = 0.613        ! W/(m K)
Pran = 5.83
BetaT = 2.761E-4    ! 1/K
!----------------------------
[F#Air]
!#RusName=Воздух
!----------------------------
Dens = 1.1614       ! kg/m3
Visc = 1.589E-5     ! m2/s, kinematic
CP = 1007.0         ! J/(kg K)
Cond = 0.0263       ! W/(m K)
Pran = 0.707
BetaT = 3.333E-3    ! 1/K, ideal gas: 1 / 300 K
!=============================================
! STRUCT PROPERTY
!=============================================
!----------------------------
[S#Steel]
!#RusName=Сталь углеродистая
!----------------------------
Dens = 7854.0       ! kg/m3
CP = 434.0          ! J/(kg K)
Cond = 60.5         ! W/(m K)
