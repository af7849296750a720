#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The anchor of the transcript benchmarks: a Tk text widget drawing the same cards.

  tk_anchor.py cards DUMP REPEATS N...  full draw of N cards (median of REPEATS), and one card
                                        appended to 2000; DUMP is what
                                        bench_transcript_sweep --dump-cards writes: the runs and
                                        tags of every card and the tag styles of the transcript
  tk_anchor.py firstpaint [STORE]       a plain Tk window, after json.load of STORE when given
                                        (the program loads its store before its first paint);
                                        prints, at its first paint, the seconds since this
                                        script began and the peak RSS (KiB)

A full draw empties the widget, inserts every card, computes the height of every line (as the
program lays out its whole document) and paints the window.
"""
import json
import resource
import statistics
import sys
import time

START = time.perf_counter()

import tkinter as tk  # noqa: E402  (the import is part of the start-up being measured)


def make_text(root, dump):
    family = dump["font_family"]
    text = tk.Text(root, width=1, height=1, wrap="word", borderwidth=0, highlightthickness=0,
                   background=dump["background"], font=(family, -dump["font_size"]))
    text.pack(fill="both", expand=True)
    root.geometry("%dx%d" % (dump["width"], dump["height"]))
    for name, s in dump["styles"].items():
        options = {}
        if "foreground" in s:
            options["foreground"] = s["foreground"]
        if "background" in s:
            options["background"] = s["background"]
        if "font_size" in s or "bold" in s or "font_families" in s:
            face = s.get("font_families", [family])[0]
            options["font"] = (face, -s.get("font_size", dump["font_size"]),
                               "bold" if s.get("bold") else "normal")
        for key in ("lmargin1", "lmargin2", "rmargin", "spacing1", "spacing3"):
            if key in s:
                options[key] = s[key]
        text.tag_configure(name, **options)
    return text


def insert_cards(text, cards):
    for card in cards:
        args = []
        for run_text, tags in card:
            args.append(run_text)
            args.append(tuple(tags))
        text.insert("end", *args)


def finish(text):
    text.see("end")
    text.count("1.0", "end", "update", "ypixels")
    text.update()


def cards(dump_path, repeats, sizes):
    with open(dump_path, encoding="utf-8") as f:
        dump = json.load(f)
    root = tk.Tk()
    text = make_text(root, dump)
    root.update()
    result = {}
    for n in sizes:
        times = []
        for _ in range(repeats):
            start = time.perf_counter()
            text.delete("1.0", "end")
            insert_cards(text, dump["cards"][:n])
            finish(text)
            times.append(time.perf_counter() - start)
        result["full_draw_%d" % n] = statistics.median(times)
    # One card appended to 2000, as the program's append: insert, lay out, paint.
    base = dump["cards"][:2000]
    text.delete("1.0", "end")
    insert_cards(text, base)
    finish(text)
    extra = dump["cards"][1:3]   # a client and a counsellor card, alternately
    times = []
    for i in range(40):
        start = time.perf_counter()
        insert_cards(text, [extra[i % 2]])
        finish(text)
        times.append(time.perf_counter() - start)
    result["append_2000"] = statistics.median(times)
    root.destroy()
    print(json.dumps(result))


def firstpaint(store):
    data = None
    if store:
        with open(store, encoding="utf-8") as f:
            data = json.load(f)
    root = tk.Tk()
    root.data = data   # kept alive, as the program keeps its records
    root.geometry("1190x700")
    done = []

    def painted(_event):
        if done:
            return
        done.append(True)

        def report():
            print(json.dumps({"first_paint_s": time.perf_counter() - START,
                              "peak_kb": resource.getrusage(resource.RUSAGE_SELF).ru_maxrss}),
                  flush=True)
            root.destroy()
        root.after_idle(report)

    root.bind("<Expose>", painted)
    root.mainloop()


def main():
    if sys.argv[1] == "cards":
        cards(sys.argv[2], int(sys.argv[3]), [int(n) for n in sys.argv[4:]])
    elif sys.argv[1] == "firstpaint":
        firstpaint(sys.argv[2] if len(sys.argv) > 2 else None)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
