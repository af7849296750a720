#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The anchor of the store benchmarks: Python's json on the same clients.json.

  store_anchor.py generate PATH PROFILES   write the generated store (20 rounds x 60 messages
                                           per profile), as json.dumps(..., ensure_ascii=False,
                                           indent=2) writes it
  store_anchor.py time PATH REPEATS        median json.load and dumps+write times (also with an
                                           fsync before the rename), one JSON line
  store_anchor.py peak PATH                one json.load in this process: its peak RSS (KiB)
"""
import json
import os
import resource
import statistics
import sys
import tempfile
import time

ROUNDS = 20
MESSAGES = 60
LINE = ("最近工作压力很大，晚上总是睡不着，脑子里一直在想白天开会时领导说的话，"
        "觉得自己做什么都不够好，同事们好像也在背后议论我，我不知道该怎么办才好。"
        "周末回家也静不下心来，和家人说话时总是走神，连最喜欢的事情都提不起兴趣。")


def profile(p):
    sessions = []
    for r in range(1, ROUNDS + 1):
        messages = [{
            "speaker": "来访者" if m % 2 else "咨询师",
            "content": LINE + str(m),
            "analysis": None,
            "timestamp": "2026-03-01T10:%02d:00.123456" % m,
        } for m in range(MESSAGES)]
        sessions.append({
            "round": r,
            "timestamp": "2026-03-01T11:00:00.000000",
            "messages": messages,
            "summary": "来访者讨论了工作压力与睡眠问题。",
            "state_after": {"belief_intensity": 7, "defense_level": 6, "insight_gained": False},
        })
    return {
        "name": "来访者%d" % p,
        "age": 20 + p % 40,
        "gender": "女性",
        "personality_traits": "温和、内向，容易焦虑",
        "emotion_state": "近期因工作压力感到疲惫和焦虑",
        "speaking_style": "语速中等，会停顿思考，语气柔和",
        "common_actions": "会不自觉地搓手指，低头",
        "scale_scores": {"PHQ-9": p % 27, "GAD-7": p % 21, "PCL-5": p % 80},
        "sessions": sessions,
        "belief_intensity": 8,
        "defense_level": 7,
        "insight_count": 0,
    }


def generate(path, profiles):
    data = [profile(p) for p in range(profiles)]
    with open(path, "w", encoding="utf-8") as f:
        f.write(json.dumps(data, ensure_ascii=False, indent=2))


def load(path):
    with open(path, "r", encoding="utf-8") as f:
        return json.load(f)


def save(path, data, durable=False):
    # Atomic like the program's save: a temporary file beside the target, then a rename; durable
    # also flushes it to the disk first, as the program's QSaveFile does.
    directory = os.path.dirname(os.path.abspath(path))
    fd, tmp = tempfile.mkstemp(dir=directory)
    with os.fdopen(fd, "w", encoding="utf-8") as f:
        f.write(json.dumps(data, ensure_ascii=False, indent=2))
        if durable:
            f.flush()
            os.fsync(f.fileno())
    os.replace(tmp, path)


def timed(fn, repeats):
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        fn()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def main():
    command = sys.argv[1]
    path = sys.argv[2]
    if command == "generate":
        generate(path, int(sys.argv[3]))
    elif command == "time":
        repeats = int(sys.argv[3])
        data = load(path)
        copy = path + ".anchor-save"
        load_s = timed(lambda: load(path), repeats)
        save_s = timed(lambda: save(copy, data), repeats)
        durable_s = timed(lambda: save(copy, data, durable=True), repeats)
        os.remove(copy)
        print(json.dumps({"load_s": load_s, "save_s": save_s, "save_fsync_s": durable_s}))
    elif command == "peak":
        start = time.perf_counter()
        data = load(path)
        load_s = time.perf_counter() - start
        print(json.dumps({"profiles": len(data), "load_s": load_s,
                          "peak_kb": resource.getrusage(resource.RUSAGE_SELF).ru_maxrss}))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
