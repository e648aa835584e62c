#!/usr/bin/env python3
"""An independent transcription of robust locally weighted regression (Cleveland 1979,
"Robust locally weighted regression and smoothing scatterplots", JASA 74, 829-836, and his
published routine), with eddystat's constants: weights 1 closer than 1e-6 of the bandwidth and
0 beyond 0.999999 of it, the slope term when the weighted spread exceeds 1e-7 of the range,
robustness weights 1 below 1e-6 and 0 beyond 0.999999 of six median absolute residuals.

Prints the smoothed values of the 20-point scatter below (f 0.3, 2 iterations, delta 0) with
17 significant digits, as lsLowess_test.cpp keeps them."""

import math


def fit(x, y, xs, nl, nr, rw, userw):
    n = len(x)
    rng = x[-1] - x[0]
    h = max(xs - x[nl], x[nr] - xs)
    w = [0.0] * n
    a = 0.0
    nrt = nl - 1
    j = nl
    while j < n:
        r = abs(x[j] - xs)
        if r <= 0.999999 * h:
            w[j] = 1.0 if r <= 1e-6 * h else (1 - (r / h) ** 3) ** 3
            if userw:
                w[j] *= rw[j]
            a += w[j]
        elif x[j] > xs:
            break
        nrt = j
        j += 1
    if a <= 0:
        return None
    for j in range(nl, nrt + 1):
        w[j] /= a
    if h > 0:
        a = sum(w[j] * x[j] for j in range(nl, nrt + 1))
        b = xs - a
        c = sum(w[j] * (x[j] - a) ** 2 for j in range(nl, nrt + 1))
        if math.sqrt(c) > 1e-7 * rng:
            b /= c
            for j in range(nl, nrt + 1):
                w[j] *= b * (x[j] - a) + 1
    return sum(w[j] * y[j] for j in range(nl, nrt + 1))


def lowess(x, y, f, nsteps):
    n = len(x)
    ns = min(n, max(2, int(n * f)))
    ys = [0.0] * n
    rw = [1.0] * n
    for it in range(nsteps + 1):
        nl, nr = 0, ns - 1
        for i in range(n):  # delta 0: every point fitted
            while nr < n - 1 and x[i] - x[nl] > x[nr + 1] - x[i]:
                nl += 1
                nr += 1
            v = fit(x, y, x[i], nl, nr, rw, it > 0)
            ys[i] = y[i] if v is None else v
        res = [y[k] - ys[k] for k in range(n)]
        if it == nsteps:
            break
        s = sorted(abs(r) for r in res)
        m1 = n // 2  # 0-based of n/2 + 1
        m2 = n - m1 - 1
        cmad = 3 * (s[m1] + s[m2])
        for k in range(n):
            r = abs(res[k])
            rw[k] = 1.0 if r <= 1e-6 * cmad else ((1 - (r / cmad) ** 2) ** 2 if r <= 0.999999 * cmad else 0.0)
    return ys


X = [0.0, 0.3, 0.7, 1.1, 1.6, 2.0, 2.2, 2.9, 3.3, 3.8, 4.0, 4.6, 5.1, 5.5, 6.0, 6.4, 7.1, 7.5, 8.2, 9.0]
Y = [1.2, 0.8, 1.9, 2.6, 2.2, 3.9, 3.1, 4.4, 9.5, 5.0, 5.7, 5.2, 6.9, 6.1, 7.4, 7.0, 8.3, 7.9, 9.6, 9.1]
for v in lowess(X, Y, 0.3, 2):
    print(repr(v))
