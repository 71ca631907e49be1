#!/usr/bin/env python3
"""Writes a program's manual page from its --help text, so that the page and the options cannot
part ways: the text before "Usage:" is the description, the usage line the synopsis, every
"Positionals:" and "Options:" entry an item of OPTIONS (its deeper-indented lines kept as lines), and
the paragraphs after them NOTES.

Usage: help_to_man.py HELP-FILE PROGRAM SUMMARY VERSION SEE-ALSO OUTPUT
"""
import os
import re
import sys


def escape(text):
    """Plain text as troff: backslashes kept, a leading dot or quote harmless, and the dashes of
    options real minus signs."""
    text = text.replace("\\", "\\e")
    text = re.sub(r"(?<![\w-])(--?)(?=[\w])", lambda m: m.group(1).replace("-", "\\-"), text)
    return text


def line(text):
    text = escape(text)
    return "\\&" + text if text[:1] in (".", "'") else text


def item_tag(entry):
    """'--vertex X,Y ...' as the bold option with its argument in italics."""
    name, _, argument = entry.partition(" ")
    tag = "\\fB" + escape(name) + "\\fR"
    if argument.strip():
        tag += " \\fI" + escape(argument.strip()) + "\\fR"
    return tag


def parse(lines):
    description, usage, items, notes = [], "", [], []
    part = "description"
    for raw in lines:
        text = raw.rstrip()
        if part == "description":
            if text.startswith("Usage:"):
                usage = text[len("Usage:"):].strip()
                part = "sections"
            else:
                description.append(text)
            continue
        if text in ("Options:", "Positionals:"):
            part = "items"
            continue
        if part == "items":
            if not text:
                part = "after items"
                continue
            if text.startswith("   "):  # a further line of the entry above
                items[-1][1].append(text.strip())
                continue
            columns = re.split(r"\s{2,}", text.strip(), maxsplit=1)
            items.append((columns[0], [columns[1]] if len(columns) > 1 else []))
            continue
        if part == "after items" and not text and not notes:
            continue
        if part in ("after items", "notes"):
            part = "notes"
            notes.append(text)
    return description, usage, items, notes


def paragraphs(lines):
    out, current = [], []
    for text in lines + [""]:
        if text.strip():
            current.append(line(text.strip()))
        elif current:
            out.append(current)
            current = []
    return [".PP\n" + "\n".join(p) for p in out]


def main():
    help_file, program, summary, version, see_also, output = sys.argv[1:7]
    with open(help_file, encoding="utf-8") as f:
        description, usage, items, notes = parse(f.read().splitlines())
    if not usage or not items:
        sys.exit(f"help_to_man.py: {help_file} has no usage line or no options: is it --help output?")
    usage_words = usage.split(None, 1)
    page = [
        f'.TH {program.upper()} 1 "" "Chaos Game Explorer {version}" "User Commands"',
        ".SH NAME",
        f"{escape(program)} \\- {escape(summary)}",
        ".SH SYNOPSIS",
        f".B {escape(usage_words[0])}",
    ]
    if len(usage_words) > 1:
        page.append(line(usage_words[1]))
    page.append(".SH DESCRIPTION")
    page += paragraphs(description)
    page.append(".SH OPTIONS")
    for entry, text in items:
        page += [".TP", item_tag(entry)]
        page.append("\n.br\n".join(line(t) for t in text))
    if any(t.strip() for t in notes):
        page.append(".SH NOTES")
        page += paragraphs(notes)
    page += [".SH SEE ALSO", f".BR {escape(see_also)} (1)"]
    with open(output + ".part", "w", encoding="utf-8") as f:
        f.write("\n".join(page) + "\n")
    os.replace(output + ".part", output)


main()
