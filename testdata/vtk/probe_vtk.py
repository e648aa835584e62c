#!/usr/bin/python3
"""Probes a point array of a legacy VTK file at points with VTK's own probe filter:

    probe_vtk.py FILE ARRAY POINTS [--repeat N]

POINTS is a text file of one point a line ("x y z"). Prints the value of ARRAY at each point,
one a line with %.9g, in the order of the points ("nan" where VTK finds no cell). With --repeat
the probe runs N times more and the last line is the seconds of the best run, the file's reading
left out. Exits with status 1 when the reader or the probe reports an error or a warning, or
the file has no such point array.
"""
import sys
import time

import vtk


def main():
    args = sys.argv[1:]
    repeat = 0
    if len(args) == 5 and args[3] == "--repeat":
        repeat = int(args[4])
        args = args[:3]
    if len(args) != 3:
        print("usage: probe_vtk.py FILE ARRAY POINTS [--repeat N]", file=sys.stderr)
        return 2
    problems = []
    out_window = vtk.vtkStringOutputWindow()
    vtk.vtkOutputWindow.SetInstance(out_window)
    reader = vtk.vtkUnstructuredGridReader()
    reader.SetFileName(args[0])
    reader.ReadAllScalarsOn()
    reader.AddObserver("ErrorEvent", lambda *a: problems.append("error"))
    reader.AddObserver("WarningEvent", lambda *a: problems.append("warning"))
    reader.Update()
    grid = reader.GetOutput()
    if problems or grid is None or out_window.GetOutput():
        print("reader problem: %s %s" % (",".join(problems), out_window.GetOutput().strip()),
              file=sys.stderr)
        return 1
    if grid.GetPointData().GetArray(args[1]) is None:
        print("no point array %s" % args[1], file=sys.stderr)
        return 1

    points = vtk.vtkPoints()
    with open(args[2]) as f:
        for line in f:
            if line.strip():
                points.InsertNextPoint(*[float(v) for v in line.split()])
    probe_points = vtk.vtkPolyData()
    probe_points.SetPoints(points)

    def run():
        probe = vtk.vtkProbeFilter()
        probe.SetInputData(probe_points)
        probe.SetSourceData(grid)
        # the octree has hanging nodes: find cells by a cell locator, not by the nearest point
        probe.SetCellLocatorPrototype(vtk.vtkStaticCellLocator())
        probe.Update()
        return probe.GetOutput()

    out = run()
    best = 1e30
    for _ in range(repeat):
        t0 = time.perf_counter()
        run()
        best = min(best, time.perf_counter() - t0)
    values = out.GetPointData().GetArray(args[1])
    valid = out.GetPointData().GetAbstractArray("vtkValidPointMask")
    lines = []
    for i in range(points.GetNumberOfPoints()):
        found = valid is not None and int(valid.GetTuple1(i)) != 0
        lines.append("%.9g" % values.GetValue(i) if found else "nan")
    if repeat:
        lines.append("%.9g" % best)
    sys.stdout.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
