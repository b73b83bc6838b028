#!/usr/bin/env python3
"""Builds the seed corpora in fuzz/corpus/ from the test fixtures: the raw string literals of the tests
that read the same input, the JSON fixture files, and a few whole frames and forms. Run it again
after the fixtures change; the corpora are kept in the tree."""
import hashlib
import json
import pathlib
import re

ROOT = pathlib.Path(__file__).resolve().parent.parent
CORPUS = ROOT / "fuzz" / "corpus"
RAW = re.compile(r'R"\((.*?)\)"', re.S)
PLAIN = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
RECORD_READERS = 10  # fuzz_records.cpp: the first byte picks one of this many readers


def literals(path, plain=False):
    text = (ROOT / path).read_text(encoding="utf-8")
    found = RAW.findall(text)
    if plain:
        found += [s.replace("\\n", "\n").replace('\\"', '"') for s in PLAIN.findall(text)]
    return found


def json_values(paths):
    out = []
    for path in paths:
        for literal in literals(path):
            try:
                json.loads(literal)
                out.append(literal)
            except ValueError:
                pass
    return out


def write(target, data):
    folder = CORPUS / target
    folder.mkdir(parents=True, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    (folder / hashlib.sha1(data).hexdigest()[:16]).write_bytes(data)


def main():
    record_sources = ["tests/core/tst_records.cpp", "tests/messaging/tst_im_api.cpp",
                      "tests/messaging/tst_message_pipeline.cpp", "tests/messaging/tst_conversation_stores.cpp"]
    records = json_values([p for p in record_sources if (ROOT / p).exists()])
    records += [(ROOT / "tests/chat_list/fixtures/islands.json").read_text(encoding="utf-8")]
    message = '{"messageId":"m1","conversationId":"c1","conversationSeq":3,"messageType":"TEXT",' \
              '"displayPayload":{"text":"hi"},"quotedMessage":{"messageId":"m0","quoteState":"AVAILABLE"}}'
    records += ['{"items":[%s],"hasMore":true,"nextCursor":"3"}' % message, "[%s]" % message]
    for literal in records:
        for reader in range(RECORD_READERS):
            write("fuzz_records", bytes([reader]) + literal.encode("utf-8"))

    event = {"eventId": "e1", "conversationId": "c1", "eventType": "MESSAGE_ACCEPTED", "eventVersion": 1,
             "payload": {"message": json.loads(message)}}
    frames = [json.dumps({"type": "ready", "payload": {"data": {"heartbeatIntervalMs": 25000}}}),
              json.dumps({"type": "event", "msgId": "s-1", "payload": {"event": "im.outbox", "data": event}}),
              json.dumps({"type": "pong", "msgId": "s-2"})]
    frames += json_values(["tests/messaging/tst_realtime_client.cpp", "tests/devserver/tst_devserver_realtime.cpp"])
    for frame in frames:
        write("fuzz_realtime_frames", frame)
    write("fuzz_realtime_frames", "\0".join(frames))

    for literal in literals("tests/chat_costume/tst_costume_codec.cpp", plain=True):
        if "type" in literal or literal.startswith("{"):
            write("fuzz_costume_codec", literal)
            write("fuzz_costume_codec", literal.replace("'", '"'))  # the test writes JSON with ' for "

    for literal in literals("tests/chat_messages/tst_markdown.cpp", plain=True):
        if literal.strip():
            write("fuzz_markdown", literal)

    bodies = [s for path in ["tests/devserver/tst_devserver_badinput.cpp", "tests/devserver/tst_devserver_im.cpp"]
              for s in literals(path, plain=True) if s.lstrip().startswith(("{", "["))]
    entry = {"conversationId": "c1", "senderParticipantId": "p1", "senderEndpointId": "e1", "clientMessageId": "k1",
             "messageType": "TEXT", "payloadSchema": "text.v1", "payload": {"text": "hi"}}
    image = dict(entry, messageType="IMAGE", payloadSchema="image.v1",
                 payload={"image": {"url": "http://127.0.0.1/a.png", "objectKey": "a.png", "width": 4, "height": 3}})
    bodies += [json.dumps(entry), json.dumps({"messages": [entry, image]})]
    for body in bodies:
        write("fuzz_devserver_json", body)

    for literal in literals("tests/core/tst_invitations.cpp", plain=True):
        if literal.strip():
            write("fuzz_invite_code", literal)

    boundary = "----kelo7MA4YWxkTrZu0gW"
    form = ("--{b}\r\nContent-Disposition: form-data; name=\"key\"\r\n\r\nuploads/a.png\r\n"
            "--{b}\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.png\"\r\n"
            "Content-Type: image/png\r\n\r\n\x89PNG\r\n\x1a\n\r\n--{b}--\r\n").format(b=boundary)
    write("fuzz_devserver_multipart", "multipart/form-data; boundary=%s\n%s" % (boundary, form))
    write("fuzz_devserver_multipart", "multipart/form-data; boundary=\"%s\"\n%s" % (boundary, form))


if __name__ == "__main__":
    main()
