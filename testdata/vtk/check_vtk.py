#!/usr/bin/python3
"""Reads a legacy VTK file with VTK's own reader and prints what it found, one item a line:

    check_vtk.py FILE [--cells]

    form ASCII|BINARY
    title <header line>
    dataset UNSTRUCTURED_GRID|POLYDATA
    points <n>
    p <x> <y> <z>
    cells <n>
    c <vtk cell type> <point count> <point ids...>
    celldata <array count>   /  pointdata <array count>
    array <name> <components> <tuples>
    v <values of one tuple>
    vol <volume of a cell by vtkCellSizeFilter>, one line per cell, only with --cells
    valid 1|0 <state> <whether vtkCellValidator finds the cell valid, and its ValidityState bits:
        1 wrong number of points, 2 intersecting edges, 4 intersecting faces, 8 noncontiguous
        edges, 16 nonconvex, 32 faces oriented incorrectly>, one line per cell, only with --cells

Numbers are printed with %.9g. Exits with status 1 when the reader reports an error or a
warning, so a file VTK cannot read fully never passes as read.
"""
import os
import sys

import vtk


def fmt(x):
    return "%.9g" % x


def main():
    cells = len(sys.argv) == 3 and sys.argv[2] == "--cells"
    if len(sys.argv) != 2 and not cells:
        print("usage: check_vtk.py FILE [--cells]", file=sys.stderr)
        return 2
    problems = []
    out_window = vtk.vtkStringOutputWindow()
    vtk.vtkOutputWindow.SetInstance(out_window)

    reader = vtk.vtkDataSetReader()
    reader.SetFileName(sys.argv[1])
    reader.ReadAllScalarsOn()
    reader.ReadAllVectorsOn()
    reader.AddObserver("ErrorEvent", lambda *a: problems.append("error"))
    reader.AddObserver("WarningEvent", lambda *a: problems.append("warning"))
    reader.Update()
    data = reader.GetOutput()
    text = out_window.GetOutput()
    if problems or data is None or text:
        print("reader problem: %s %s" % (",".join(problems), text.strip()), file=sys.stderr)
        return 1

    lines = []
    lines.append("form " + {1: "ASCII", 2: "BINARY"}.get(reader.GetFileType(), "?"))
    lines.append("title " + (reader.GetHeader() or ""))
    lines.append("dataset " + ("UNSTRUCTURED_GRID" if reader.IsFileUnstructuredGrid()
                               else "POLYDATA" if reader.IsFilePolyData() else "OTHER"))
    n = data.GetNumberOfPoints()
    lines.append("points %d" % n)
    for i in range(n):
        lines.append("p " + " ".join(fmt(c) for c in data.GetPoint(i)))
    m = data.GetNumberOfCells()
    lines.append("cells %d" % m)
    ids = vtk.vtkIdList()
    for i in range(m):
        data.GetCellPoints(i, ids)
        k = ids.GetNumberOfIds()
        line = "c %d %d %s" % (data.GetCellType(i), k, " ".join(str(ids.GetId(j)) for j in range(k)))
        lines.append(line.rstrip())
    for label, attrs in (("celldata", data.GetCellData()), ("pointdata", data.GetPointData())):
        na = attrs.GetNumberOfArrays()
        lines.append("%s %d" % (label, na))
        for a in range(na):
            arr = attrs.GetArray(a)
            nc = arr.GetNumberOfComponents()
            nt = arr.GetNumberOfTuples()
            lines.append("array %s %d %d" % (arr.GetName(), nc, nt))
            for t in range(nt):
                lines.append("v " + " ".join(fmt(arr.GetComponent(t, c)) for c in range(nc)))
    if cells:
        sizes = vtk.vtkCellSizeFilter()
        sizes.SetInputData(data)
        sizes.Update()
        arr = sizes.GetOutput().GetCellData().GetArray("Volume")
        for i in range(m):
            lines.append("vol " + fmt(arr.GetValue(i)))
        validator = vtk.vtkCellValidator()
        validator.SetInputData(data)
        # the validator prints each invalid cell on the standard output: not into ours
        sys.stdout.flush()
        saved = os.dup(1)
        with open(os.devnull, "w") as null:
            os.dup2(null.fileno(), 1)
            validator.Update()
        os.dup2(saved, 1)
        os.close(saved)
        states = validator.GetOutput().GetCellData().GetArray("ValidityState")
        for i in range(m):
            state = states.GetValue(i)
            lines.append("valid %d %d" % (1 if state == 0 else 0, state))
    print("\n".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main())
