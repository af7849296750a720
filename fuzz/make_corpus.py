#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the seed corpora of the fuzz targets (fuzz/corpus/<target>/): a few valid inputs plus
the hostile shapes every reader must survive: deep nesting, huge numbers, invalid UTF-8, NUL
bytes, a byte-order mark and truncated files. Run it again after changing a seed."""
import io
import os
import struct
import zipfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")

def deep(levels, open_="[", close="]"):
    return (open_ * levels + close * levels).encode()

def hostile_json(valid):
    bom = b"\xef\xbb\xbf"
    return {
        "valid": valid,
        "bom": bom + valid,
        "truncated": valid[: len(valid) // 2],
        "nul": valid[:5] + b"\0" + valid[5:],
        "invalid_utf8": valid.replace(b'"', b'"\xff\xc0', 1),
        "deep_array": deep(50000),
        "deep_object": b'{"a":' * 30000 + b"1" + b"}" * 30000,
        "limit": deep(256),
        "over_limit": deep(257),
        "huge_numbers": b'[1e999999, -1e308, 18446744073709551616, 9223372036854775807, 0.0000000001e-400]',
        "long_string": b'["' + b"\\u4e2d" * 20000 + b'"]',
        "empty": b"",
    }

def write(target, files):
    directory = os.path.join(ROOT, target)
    os.makedirs(directory, exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(directory, name), "wb") as f:
            f.write(data)

def package(document, rels=None):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
        if rels is not None:
            z.writestr("_rels/.rels", rels)
        z.writestr("word/document.xml", document)
    return buf.getvalue()

def wav(data, channels=1, rate=16000, bits=16):
    fmt = struct.pack("<HHIIHH", 1, channels, rate, rate * channels * bits // 8, channels * bits // 8, bits)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body

profile = '[{"name": "林晓", "age": 28, "gender": "女性", "sessions": [{"session_id": "s1", "messages": [{"role": "user", "content": "你好", "timestamp": "2026-03-01T10:00:00", "analysis": null}]}], "scale_scores": {"PHQ-9": 12}, "belief_intensity": 8, "defense_level": 7, "insight_count": 0}]'.encode()
store = hostile_json(profile)
store["age_huge"] = b'[{"name": "x", "age": 1e300, "belief_intensity": 18446744073709551615}]'
store["therapies"] = '["叙事疗法", "正念"]'.encode()

# Stores in the layout the stores write (two-space indent).
laid_out = ('[\n  {\n    "name": "林晓",\n    "age": 28,\n    "scale_scores": {\n      "PHQ-9": 12\n    },\n'
            '    "sessions": [\n      {\n        "round": 1,\n        "timestamp": "2026-03-01T11:00:00",\n'
            '        "messages": [\n          {\n            "speaker": "来访者",\n            "content": "你好\\n",\n'
            '            "analysis": {"technique": "共情"},\n            "timestamp": "2026-03-01T10:00:00"\n'
            '          }\n        ],\n        "summary": "",\n        "state_after": {}\n      }\n    ]\n  },\n'
            '  {\n    "name": "周一",\n    "gender": "男性"\n  },\n  {}\n]').encode()
store.update({
    "laid_out": laid_out,
    "windows_line_ends": laid_out.replace(b"\n", b"\r\n"),
    "laid_out_bom": b"\xef\xbb\xbf" + laid_out,
    "duplicate_member": laid_out.replace(b'"age": 28', b'"age": "x", "age": 28'),
    "unknown_member": laid_out.replace(b'"gender"', b'"nickname": 1, "gender"'),
    "missing_comma": laid_out.replace(b"  },\n  {}", b"  }\n  {}"),
})
write("fuzz_store_reader", store)

settings = '{"deepseek_key": "sbx1:AAAA", "baidu_app_id": "1", "baidu_api_key": "", "baidu_secret_key": "", "font_preset": "中", "pane_sashes": {"main": 700}, "endpoints": {"deepseek": "http://127.0.0.1:1"}}'.encode()
cfg = hostile_json(settings)
cfg["deep_sashes"] = b'{"pane_sashes": {"main": ' + deep(50000) + b"}}"
cfg["wrong_types"] = b'{"font_preset": 3, "pane_sashes": [1], "endpoints": "x", "deepseek_key": 1e999}'
cfg["legacy_clear_key"] = b'{"deepseek_key": "sk-plain"}'
write("fuzz_settings_reader", cfg)

summary = '这一轮来访者开始信任咨询师。\n{"belief_intensity": 6, "defense_level": 5, "insight_gained": true}'.encode()
replies = hostile_json(summary)
replies["analysis"] = '分析如下：```json\n{"技术": "开放式提问", "评分": 8}\n```'.encode()
replies["huge_levels"] = b'{"belief_intensity": 1e300, "defense_level": -9223372036854775809, "insight_gained": 1}'
replies["deep_in_text"] = "前文".encode() + deep(40000) + "后文".encode()
write("fuzz_model_replies", replies)

doc_ns = b'<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>'
good_doc = b'<?xml version="1.0" encoding="UTF-8"?>' + doc_ns + "<w:p><w:r><w:t>姓名：李华</w:t></w:r></w:p>".encode() + b"</w:body></w:document>"
deep_doc = doc_ns + b"<w:p>" + b"<w:hyperlink>" * 20000 + b"<w:r><w:t>x</w:t></w:r>" + b"</w:hyperlink>" * 20000 + b"</w:p></w:body></w:document>"
good = package(good_doc)
write("fuzz_docx_reader", {
    "valid": good,
    "truncated": good[: len(good) // 2],
    "deep_xml": package(deep_doc),
    "deep_rels": package(good_doc, b"<a>" * 20000),
    "bom_xml": package(b"\xef\xbb\xbf" + good_doc),
    "invalid_utf8": package(good_doc.replace("李华".encode(), b"\xff\xfe\xc0")),
    "nul": package(good_doc.replace(b"<w:t>", b"<w:t>\0")),
    "empty": b"",
})

pcm = struct.pack("<8h", 0, 1000, -1000, 32767, -32768, 5, -5, 0)
good_wav = wav(pcm)
write("fuzz_wav_reader", {
    "valid": good_wav,
    "stereo": wav(pcm, channels=2),
    "truncated": good_wav[:30],
    "huge_sizes": good_wav[:4] + struct.pack("<I", 0xFFFFFFFF) + good_wav[8:40] + struct.pack("<I", 0xFFFFFFFF) + pcm,
    "zero_channels": wav(pcm, channels=0),
    "nul": b"\0" * 64,
    "empty": b"",
})

token = b'{"access_token": "24.abc", "expires_in": 2592000}'
http = hostile_json(token)
http["token_huge_life"] = b'{"access_token": "t", "expires_in": 1e300}'
http["token_int_max"] = b'{"access_token": "t", "expires_in": 9223372036854775807}'
http["token_negative"] = b'{"access_token": "t", "expires_in": -1e300}'
http["asr_reply"] = '{"err_no": 0, "err_msg": "success.", "result": ["你好"]}'.encode()
http["tts_refusal"] = b'{"err_no": 502, "err_msg": "token invalid"}'
http["chat_reply"] = '{"choices": [{"message": {"role": "assistant", "content": "你好"}}]}'.encode()
write("fuzz_http_replies", http)
