#!/usr/bin/env python3
# Plot of an eddystat result. eddystat writes this script beside its DAT table from the
# template script/les-plot.py of the install folder, filling in the table's name, the titles
# and the kind of plot.
#
# The DAT table: a line of column titles in double quotes separated by tabs, then one row of
# numbers per point separated by tabs; the first column is the abscissa.
#
#   python3 <this script>          draws the plot into <table>.png beside the table and shows
#                                  it when a display is there
import csv
import os
import sys

# (a blank on either side, so that a text may begin or end with a quote)
DATA = r""" %FData% """.strip()
TITLE = """ %Title% """.strip()
XLABEL = """ %Xlabel% """.strip()
FLABEL = """ %Flabel% """.strip()
# 1 curves, 2 a signal with its smoothed form, 3 a probability density, 4 a spectrum
PTYPE = %Ptype%


def table_path():
    """The table: as named from the working folder, else beside this script."""
    if os.path.exists(DATA):
        return DATA
    return os.path.join(os.path.dirname(os.path.abspath(__file__)), os.path.basename(DATA))


def read_table(path):
    with open(path, newline="", encoding="utf-8") as f:
        rows = [r for r in csv.reader(f, delimiter="\t") if r]
    titles = rows[0]
    columns = [list(c) for c in zip(*[[float(v) for v in r] for r in rows[1:]])]
    return titles, columns


def main():
    import matplotlib

    if not os.environ.get("DISPLAY") and sys.platform.startswith("linux"):
        matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    path = table_path()
    titles, columns = read_table(path)
    if not columns:
        sys.exit(f"{path}: the table holds no row")
    x, curves = columns[0], columns[1:]
    fig, ax = plt.subplots(figsize=(9, 5.5))
    if PTYPE == 3:
        width = (x[1] - x[0]) if len(x) > 1 else 1.0
        ax.bar(x, curves[0], width=0.96 * width, label=titles[1])
        for k, y in enumerate(curves[1:], start=2):
            ax.plot(x, y, label=titles[k])
    elif PTYPE == 4:
        for k, y in enumerate(curves, start=1):
            pairs = [(a, b) for a, b in zip(x, y) if a > 0 and b > 0]
            if pairs:
                ax.loglog(*zip(*pairs), label=titles[k])
    elif PTYPE == 2:
        ax.plot(x, curves[0], color="0.6", label=titles[1])
        for k, y in enumerate(curves[1:], start=2):
            ax.plot(x, y, linewidth=2, label=titles[k])
    else:
        for k, y in enumerate(curves, start=1):
            ax.plot(x, y, label=titles[k])
    ax.set_title(TITLE)
    ax.set_xlabel(XLABEL)
    ax.set_ylabel(FLABEL)
    ax.grid(True, which="both", alpha=0.3)
    if len(curves) > 1:
        ax.legend()
    fig.tight_layout()
    png = os.path.splitext(path)[0] + ".png"
    fig.savefig(png, dpi=120)
    print(png)
    if matplotlib.get_backend().lower() != "agg":
        plt.show()


if __name__ == "__main__":
    main()
