"""The published solutions the side-by-side bench checks both codes against.

Ghia, Ghia & Shin (1982), J. Comput. Phys. 48:387-411, Tables I and II: the centre-line
velocities of the lid-driven square cavity at Re 100 (lid speed 1, side 1), as in
../shared/reference/ghia1982_cavity_u_re100.csv and ghia1982_cavity_v_re100.csv (the same
values as core/runtests/ghia_re100.h).

de Vahl Davis (1983), Int. J. Numer. Meth. Fluids 3:249-264, Table of the benchmark solution
for the differentially heated square cavity at Ra 1e5 (Pr 0.71, adiabatic top and bottom,
velocities scaled by alpha/L): the mean Nusselt number of the hot wall, the largest horizontal
velocity on the vertical mid-line and its height, the largest vertical velocity on the
horizontal mid-line and its abscissa. ../shared/reference/devahldavis1983_heated_cavity.csv holds
the rows of Ra 1e3 and 1e4 only; the Ra 1e5 row below is the paper's.
"""

# Table I: u on x = 0.5, (y, u).
GHIA_U100 = [
    (1.0000, 1.00000), (0.9766, 0.84123), (0.9688, 0.78871), (0.9609, 0.73722),
    (0.9531, 0.68717), (0.8516, 0.23151), (0.7344, 0.00332), (0.6172, -0.13641),
    (0.5000, -0.20581), (0.4531, -0.21090), (0.2813, -0.15662), (0.1719, -0.10150),
    (0.1016, -0.06434), (0.0703, -0.04775), (0.0625, -0.04192), (0.0547, -0.03717),
    (0.0000, 0.00000),
]

# Table II: v on y = 0.5, (x, v).
GHIA_V100 = [
    (1.0000, 0.00000), (0.9688, -0.05906), (0.9609, -0.07391), (0.9531, -0.08864),
    (0.9453, -0.10313), (0.9063, -0.16914), (0.8594, -0.22445), (0.8047, -0.24533),
    (0.5000, 0.05454), (0.2344, 0.17527), (0.2266, 0.17507), (0.1563, 0.16077),
    (0.0938, 0.12317), (0.0781, 0.10890), (0.0703, 0.10091), (0.0625, 0.09233),
    (0.0000, 0.00000),
]

# Ra 1e5: Nu_avg, u_max, y at u_max, v_max, x at v_max.
DVD_RA1E5 = {"Nu": 4.519, "umax": 34.73, "yumax": 0.855, "vmax": 68.59, "xvmax": 0.066}
