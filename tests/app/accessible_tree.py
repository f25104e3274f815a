"""Reads the running app's accessibility tree on the AT-SPI bus and checks what a screen reader
finds there; the window checks under Xvfb call it between their keys.

    accessible_tree.py overview          the overview's figures and the rail's page tabs
    accessible_tree.py apps              the Apps page's table: rows and cells with their texts
    accessible_tree.py named             no button, check box or text field without a name,
                                         no combo box without a label
    accessible_tree.py window NAME       a window of the app named NAME is showing
    accessible_tree.py no-window NAME    none is
    accessible_tree.py menu ITEM         a popup menu with the item ITEM is showing
    accessible_tree.py no-menu           none is
    accessible_tree.py focused           prints the focused object as "ROLE|NAME"
    accessible_tree.py table-rows        prints the Apps table's rows as
                                         "ROW|NAME|EXPANDED|SELECTED|FOCUSED" (1 or 0)

Each check waits up to ten seconds for the tree to show what it looks for (a loaded machine)
and exits 1 with what it found otherwise.
"""
import re
import sys
import time

import pyatspi

APP = "Vellicor"


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def app():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        child = desktop.getChildAtIndex(i)
        if child is not None and child.name == APP:
            return child
    return None


def showing(acc):
    return acc.getState().contains(pyatspi.STATE_SHOWING)


def walk(acc, depth=0):
    """Every object under `acc` (tables' cells left out), depth first."""
    yield acc
    if depth > 60 or acc.getRoleName() == "table":
        return
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, depth + 1)


def windows():
    root = app()
    if root is None:
        return []
    return [root.getChildAtIndex(i) for i in range(root.childCount)]


def showing_windows():
    return [w for w in windows() if w is not None and showing(w)]


def until(check, what):
    """Runs `check` until it returns None (passed) or ten seconds are over."""
    problem = "no app on the bus"
    for _ in range(100):
        try:
            problem = check()
        except Exception as error:  # the tree changes under a walk
            problem = f"{type(error).__name__}: {error}"
        if problem is None:
            return
        time.sleep(0.1)
    fail(f"{what}: {problem}")


def main_window():
    for w in showing_windows():
        if w.getRoleName() == "frame":
            return w
    return None


def check_overview():
    frame = main_window()
    if frame is None:
        return "no main window"
    objects = list(walk(frame))
    # The hero's CPU figure: named "CPU", its value a percentage.
    figures = [o for o in objects if o.name == "CPU" and o.getRoleName() == "panel"]
    if not figures:
        return "no CPU figure"
    if not re.fullmatch(r"\d+(\.\d+)?\s?%", figures[0].description):
        return f'the CPU figure reads "{figures[0].description}"'
    # The rail: a page tab for each page, focusable, one of them selected.
    tabs = [o for o in objects if o.getRoleName() == "page tab"]
    names = [t.name for t in tabs]
    for page in ("Overview", "Apps", "CPU", "Developer", "Agents", "History"):
        if page not in names:
            return f"no page tab {page} among {names}"
    if not all(t.getState().contains(pyatspi.STATE_FOCUSABLE) for t in tabs):
        return "a page tab that cannot take the focus"
    selected = [t.name for t in tabs if t.getState().contains(pyatspi.STATE_SELECTED)]
    if selected != ["Overview"]:
        return f"selected page tabs {selected}"
    # The CPU card: a button named for its metric, its figure as the description.
    cards = [o for o in objects if o.getRoleName() == "push button" and o.name == "CPU"]
    if not cards or not re.match(r"\d+(\.\d+)?\s?%", cards[0].description):
        return "no CPU card with its figure"
    charts = [o for o in objects if o.getRoleName() == "chart" and o.name == "CPU"]
    if not charts or not charts[0].description:
        return "no CPU chart with a summary"
    return None


def apps_table():
    frame = main_window()
    if frame is None:
        return None
    for o in walk(frame):
        if o.getRoleName() == "table" and o.name == "Apps":
            return o
    return None


def check_apps():
    table = apps_table()
    if table is None:
        return "no table named Apps"
    cells = table.queryTable()
    if cells.nColumns != 7:
        return f"{cells.nColumns} columns"
    headers = [cells.getColumnDescription(c) for c in range(cells.nColumns)]
    if headers[:3] != ["APP", "CPU", "MEMORY"]:
        return f"columns {headers}"
    if cells.nRows < 1:
        return "no rows"
    rows = []
    for r in range(cells.nRows):
        rows.append([cells.getAccessibleAt(r, c).name for c in range(cells.nColumns)])
    names = [row[0] for row in rows]
    if APP not in names:
        return f"no row for {APP} among {names}"
    row = rows[names.index(APP)]
    if not re.fullmatch(r"\d+(\.\d+)?\s?%", row[1]):
        return f"{APP}'s CPU cell reads {row[1]!r}"
    if not re.fullmatch(r"[\d.,]+\s?(B|KB|MB|GB)", row[2]):
        return f"{APP}'s memory cell reads {row[2]!r}"
    first = cells.getAccessibleAt(0, 0)
    if not first.getState().contains(pyatspi.STATE_EXPANDABLE):
        return "an app's first cell is not expandable"
    if first.getRoleName() != "table cell":
        return f"a cell's role is {first.getRoleName()}"
    return None


def labelled(acc):
    for relation in acc.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            for i in range(relation.getNTargets()):
                if relation.getTarget(i).name.strip():
                    return True
    return False


def check_named():
    unnamed = []
    checked = 0
    for w in showing_windows():
        for o in walk(w):
            role = o.getRoleName()
            if role in ("push button", "toggle button", "check box", "radio button", "text",
                        "password text", "spin button", "combo box", "page tab") and showing(o):
                checked += 1
                if not o.name.strip():
                    unnamed.append(f"{role} in {w.name!r} ({o.description!r})")
                # A combo box's name is its value: its label comes from the label that
                # names it.
                if role == "combo box" and not labelled(o):
                    unnamed.append(f"combo box {o.name!r} in {w.name!r} without a label")
    if not checked:
        return "no controls at all"
    return f"unnamed: {unnamed}" if unnamed else None


def check_window(name, present):
    def check():
        names = [w.name for w in showing_windows()]
        if (name in names) != present:
            return f"showing windows {names}"
        return None
    return check


def check_menu(item, present):
    def check():
        menus = [w for w in showing_windows() if w.getRoleName() == "popup menu"]
        items = [o.name for m in menus for o in walk(m) if o.getRoleName() == "menu item"]
        if (item in items if present else menus):
            return None if present else f"a menu shows with {items}"
        return f"menu items {items}" if present else None
    return check


def focused():
    for w in showing_windows():
        for o in walk(w):
            if o.getState().contains(pyatspi.STATE_FOCUSED):
                return o
    return None


def main():
    what = sys.argv[1]
    if what == "overview":
        until(check_overview, "the overview")
    elif what == "apps":
        until(check_apps, "the Apps table")
    elif what == "named":
        until(check_named, "names")
    elif what in ("window", "no-window"):
        until(check_window(sys.argv[2], what == "window"), f"the window {sys.argv[2]}")
    elif what == "menu":
        until(check_menu(sys.argv[2], True), f"a menu with {sys.argv[2]}")
    elif what == "no-menu":
        until(check_menu("", False), "no menu")
    elif what == "focused":
        o = focused()
        print(f"{o.getRoleName()}|{o.name}" if o is not None else "|")
    elif what == "table-rows":
        table = apps_table()
        if table is None:
            fail("no Apps table")
        cells = table.queryTable()
        for r in range(cells.nRows):
            cell = cells.getAccessibleAt(r, 0)
            state = cell.getState()
            print(f"{r}|{cell.name}|{int(state.contains(pyatspi.STATE_EXPANDED))}|"
                  f"{int(state.contains(pyatspi.STATE_SELECTED))}|"
                  f"{int(state.contains(pyatspi.STATE_FOCUSED))}")
    else:
        fail(f"unknown check {what}")


if __name__ == "__main__":
    main()
