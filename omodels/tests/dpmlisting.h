// The particle model's settings block as the listing shows it: the parts the tests of the
// set-up and of the run share.
#pragma once

#include <string>
#include <vector>

namespace omtest {

using Lines = std::vector<std::string>;

inline Lines operator+(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The settings block up to its tenth item: n particles, the inlet "Inlet", the default tracking
// settings.
inline Lines settingsHead(const std::string& n) {
  return {"",
          "  ----(LDPM: Дискретная Двухфазная Модель)----",
          "  1.Число частиц............................= " + n,
          "  2.Входной патч............................= Inlet",
          "  3.SigmaG..................................= 1.000000E+10  ",
          "  4.We_ReBound_MIN..........................= -1.00000  ",
          "  5.We_ReBound_MAX..........................= 1.000000E+10  ",
          "  6.We_SPLASH...............................= 8.000000E+10  ",
          "  7.dpmMaxTime..............................= 100000.  сек",
          "  8.dpmMaxTrackStep.........................= -1",
          "  9.dpmCriDTIME.............................= 100000.  ",
          " 10.IsUseGravForce..........................=    T "};
}

// The size-group items of NoPartInGroup n and the volume fraction v (as listed).
inline Lines groupItems(const std::string& n, const std::string& v) {
  return {" 11.Учет турбулентных пульсаций.............=    F ",
          " 12.Объемная доля частиц на входе...........= " + v + "  ",
          " 13.Число частиц в группе...................= " + n,
          " 14.Средний Диаметр Частицы.................= 1.000000E-04  м",
          " 15.Rosin-Rammler коэффициент...............= 4.52000  ",
          " 16.Плотность частицы.......................= 1000.00  кг/м^3"};
}

// The table of five Rosin-Rammler groups about 1e-4 m (Coef_Rosin 4.52).
inline const Lines kFiveGroups = {"",
                                  "  -(Распределение объемной фракции по диаметрам)-",
                                  " - # ----  DPART, мкм --- VolFrac --- VolFrac/DeltaDT",
                                  "   1   31.42      2.7917E-02  9.8654E-04",
                                  "   2   59.72      0.1965      6.9431E-03",
                                  "   3   88.02      0.4434      1.5670E-02",
                                  "   4   116.3      0.2966      1.0480E-02",
                                  "   5   144.6      3.5616E-02  1.2586E-03",
                                  "Сумма VolFrac ........=  1.000    "};

}  // namespace omtest
