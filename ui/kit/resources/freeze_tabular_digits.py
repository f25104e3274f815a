#!/usr/bin/python3
"""Writes a copy of an OpenType font whose plain digits 0-9 are its tabular digits.

Figures in the app line up in columns only when every digit has the same width. Qt of this
generation cannot switch on the "tnum" feature per font, so the build bakes it in: the
character map of each digit points at the glyph the font's "tnum" substitution would pick.
Only the ten digits change (not the tabular comma or colon, which look loose in prose), and
the copy gets a family name of its own so it never stands in for the installed original.

    freeze_tabular_digits.py SOURCE.otf TARGET.otf "Family Name"
"""
import sys

from fontTools.ttLib import TTFont


def tabular_digit_map(font):
    gsub = font["GSUB"].table
    mapping = {}
    for record in gsub.FeatureList.FeatureRecord:
        if record.FeatureTag != "tnum":
            continue
        for index in record.Feature.LookupListIndex:
            lookup = gsub.LookupList.Lookup[index]
            for sub in lookup.SubTable:
                if lookup.LookupType == 7:
                    sub = sub.ExtSubTable
                mapping.update(getattr(sub, "mapping", {}) or {})
    return mapping


def main():
    source, target, family = sys.argv[1:4]
    font = TTFont(source)
    mapping = tabular_digit_map(font)
    digits = range(ord("0"), ord("9") + 1)
    changed = 0
    for table in font["cmap"].tables:
        for code in digits:
            glyph = table.cmap.get(code)
            if glyph in mapping:
                table.cmap[code] = mapping[glyph]
                changed += 1
    if changed == 0:
        sys.exit(f"{source}: no tabular digits to bake in")

    names = font["name"]
    style = names.getDebugName(17) or names.getDebugName(2) or "Regular"
    for record in list(names.names):
        if record.nameID in (1, 3, 4, 6, 16, 17, 21, 22):
            names.removeNames(nameID=record.nameID)
    postscript = family.replace(" ", "") + "-" + style.replace(" ", "")
    for name_id, text in ((1, family), (2, style), (3, postscript), (4, f"{family} {style}"),
                          (6, postscript), (16, family), (17, style)):
        names.setName(text, name_id, 3, 1, 0x409)
    if "CFF " in font:
        cff = font["CFF "].cff
        cff.fontNames = [postscript]
        top = cff.topDictIndex[0]
        top.FamilyName = family
        top.FullName = f"{family} {style}"
    font.save(target)


if __name__ == "__main__":
    main()
