#!/usr/bin/env python3
"""Writes the sample library of the stand-in app: three recordings, each a record
(<name>.recording.json) beside its transcript document (<name>.transcript.json).

    python3 samples/library/generate.py

The output is committed, so the demo never needs Python; run this again only to change it.
The transcripts keep their words in the turns; the flat word list is left empty to keep the
files small (the pages are made from the turns).
"""
import json
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))
rng = random.Random(20260302)


def turn_id(ordinal):
    return "00000000-0000-4000-8000-%012X" % ordinal


def make_turns(lines, start=1.5, rate=2.6, gap=0.6):
    """lines: (speaker key, text). Words get evenly spread times at about `rate` words a second."""
    turns = []
    t = start
    for ordinal, (speaker, text) in enumerate(lines):
        words = []
        for word in text.split():
            length = max(0.18, len(word) / (rate * 5.0))
            words.append({"text": word, "range": {"start": round(t, 2), "end": round(t + length, 2)},
                          "isOverlap": False})
            t += length + 0.08
        turn = {"id": turn_id(ordinal), "speakerKey": speaker,
                "range": {"start": words[0]["range"]["start"], "end": words[-1]["range"]["end"]},
                "words": words, "hasOverlap": False}
        turns.append(turn)
        t += gap + rng.random() * 0.9
    return turns, t


def document(turns):
    return {"version": 1, "words": [], "turns": turns, "language": "en", "asrModelID": "whisper-large-v3-turbo"}


def write(name, record, turns=None):
    if turns is not None:
        record["transcript"] = name + ".transcript.json"
        with open(os.path.join(HERE, name + ".transcript.json"), "w", encoding="utf-8") as out:
            json.dump(document(turns), out, ensure_ascii=False, separators=(",", ":"))
            out.write("\n")
    with open(os.path.join(HERE, name + ".recording.json"), "w", encoding="utf-8") as out:
        json.dump(record, out, ensure_ascii=False, indent=2)
        out.write("\n")


# 1. A short chat between the user and a colleague.
short_lines = [
    ("S1", "Morning Priya, have you got five minutes before the design review?"),
    ("S2", "Sure. I wanted to ask about the onboarding screens anyway."),
    ("S1", "Great. I think the second screen still asks for too much at once."),
    ("S2", "Agreed. We could move the microphone permission to the moment you first record."),
    ("S1", "That feels right. People understand why we ask when they press the button."),
    ("S2", "I'll mock it up today and share it in the channel before lunch."),
    ("S1", "Perfect. And let's keep the privacy note, it tested really well last week."),
    ("S2", "Yes, the note stays. I'll also shorten the headline a bit."),
    ("S1", "Thanks. See you at the review at ten."),
]
short_turns, short_end = make_turns(short_lines)
write("coffee-with-priya", {
    "id": "6F1C2D3E-4A5B-4C6D-8E7F-0A1B2C3D4E5F",
    "title": "Coffee with Priya",
    "title_is_auto": False,
    "created_at": "2026-03-02T08:45:00Z",
    "duration": round(short_end + 2.0, 1),
    "tags": ["☕ Chats", "Design"],
    "language": "en",
    "device": "MacBook Pro",
    "speakers": [
        {"key": "S1", "ordinal": 1, "name": "Alex", "status": "named", "is_user": True},
        {"key": "S2", "ordinal": 2, "name": "Priya", "status": "named", "is_user": False},
    ],
    "summary": {
        "overview": "Alex and Priya agreed to simplify the onboarding screens before the design review.",
        "key_points": ["The second onboarding screen asks for too much at once",
                       "The microphone permission moves to the first recording"],
        "key_point_details": [[], ["People understand the request when they press the record button"]],
        "decisions": ["Keep the privacy note on the onboarding screens"],
        "action_items": [{"text": "Mock up the new onboarding flow and share it before lunch", "owner": "Priya"},
                         {"text": "Shorten the onboarding headline", "owner": "Priya"}],
        "action_groups": [],
        "made_on": "MacBook Pro",
        "auto_names": [],
        "out_of_date": False,
        "partial": False,
    },
}, short_turns)

# 2. A planning meeting of over an hour with four speakers: two named, one recognised by voice,
#    one the app only guesses.
topics = [
    ("the roadmap", ["search", "sharing", "summaries", "the Windows beta"]),
    ("hiring", ["the second iOS engineer", "the design contractor", "interview loops", "referrals"]),
    ("the budget", ["cloud costs", "the conference trip", "licences", "the test devices"]),
    ("customer feedback", ["speaker names", "export to PDF", "the always-on buffer", "battery use"]),
    ("the launch plan", ["the press kit", "the landing page", "the waitlist", "the launch video"]),
    ("quality", ["crash reports", "the flaky sync tests", "accessibility", "the release checklist"]),
]
openers = [
    "Let's talk about {t}.", "Next on the list is {t}.", "Okay, moving on to {t}.",
    "I want to spend a few minutes on {t}.",
]
sayings = [
    "I think {x} matters most this quarter, and we should say so plainly.",
    "My worry with {x} is that we keep pushing it to the next sprint.",
    "We looked at {x} last week and the numbers were better than expected.",
    "Can we put an owner on {x} today so it doesn't drift?",
    "Honestly, {x} is smaller than it looks once you split it up.",
    "The customers who wrote in about {x} were pretty clear about what they want.",
    "If we do {x} first, the rest of the plan gets a lot easier.",
    "I'd like to see a one-page proposal for {x} before we commit.",
    "We should check {x} against the budget before promising anything.",
    "Let's keep {x} on the list but not make it a launch blocker.",
    "I talked to the support team about {x} and they have good notes.",
    "Do we have data on {x}, or are we guessing?",
    "I can take {x} if someone helps me with the review.",
    "Fine by me, as long as {x} doesn't slip past the end of the month.",
]
agreements = ["Agreed.", "That works for me.", "Makes sense.", "Yes, let's do that.", "Okay, noted.",
              "Sounds good.", "I'm fine with that."]
speakers = ["S1", "S2", "S3", "S4"]
weights = [0.34, 0.28, 0.24, 0.14]
long_lines = [("S1", "Thanks everyone for making the time. This is the third quarter planning session, "
                     "and we have a full agenda, so let's get going.")]
while True:
    for topic, items in topics:
        long_lines.append((rng.choice(speakers[:2]), rng.choice(openers).format(t=topic)))
        for _ in range(26):
            who = rng.choices(speakers, weights)[0]
            if rng.random() < 0.2:
                long_lines.append((who, rng.choice(agreements)))
            else:
                sentences = [rng.choice(sayings).format(x=rng.choice(items)) for _ in range(rng.randint(1, 3))]
                long_lines.append((who, " ".join(sentences)))
    if sum(len(text.split()) for _, text in long_lines) > 8000:
        break
long_lines.append(("S1", "That's everything. Thanks all, I'll send the notes around this afternoon."))
long_turns, long_end = make_turns(long_lines, start=3.0)
assert long_end > 3600, long_end
write("q3-planning-offsite", {
    "id": "0B9E7F5A-1C2D-4E3F-9A8B-7C6D5E4F3A2B",
    "title": "Q3 planning offsite",
    "title_is_auto": True,
    "created_at": "2026-02-26T13:00:00Z",
    "duration": round(long_end + 4.0, 1),
    "tags": ["🗓️ Planning", "Work"],
    "language": "en",
    "device": "MacBook Pro",
    "speakers": [
        {"key": "S1", "ordinal": 1, "name": "Alex", "status": "named", "is_user": True},
        {"key": "S2", "ordinal": 2, "name": "Jordan", "status": "named", "is_user": False},
        {"key": "S3", "ordinal": 3, "name": "Sam", "status": "autoLabelled", "is_user": False},
        {"key": "S4", "ordinal": 4, "name": "", "status": "suggested", "suggested_name": "Morgan",
         "is_user": False},
    ],
    "summary": {
        "overview": "The team walked through the third quarter roadmap, hiring, budget, customer feedback, "
                    "the launch plan and quality, and put owners on the open items.",
        "key_points": ["Search and sharing lead the roadmap; the Windows beta waits for the fourth quarter",
                       "A second iOS engineer is the first hire",
                       "Cloud costs need a review before new spending",
                       "Customers ask most for better speaker names and PDF export"],
        "key_point_details": [["Summaries get a polish pass after search ships"], [],
                              ["Sam checks the current invoices"], []],
        "decisions": ["The launch moves to the second half of September",
                      "Flaky sync tests block the release checklist until fixed"],
        "action_items": [
            {"text": "Write a one-page proposal for search", "owner": "Jordan"},
            {"text": "Review the cloud invoices", "owner": "Sam"},
            {"text": "Open the second iOS engineer role", "owner": "Alex"},
            {"text": "Draft the press kit"},
            {"text": "Fix or quarantine the flaky sync tests", "owner": "Jordan"},
        ],
        "action_groups": [{"title": "Roadmap and hiring", "count": 3}, {"title": "Launch and quality", "count": 2}],
        "made_on": "MacBook Pro",
        "auto_names": ["Sam"],
        "out_of_date": False,
        "partial": True,
    },
}, long_turns)

# 3. Shared by someone else, as a summary only.
write("supplier-call-shared", {
    "id": "C3D4E5F6-A7B8-4C9D-8E0F-1A2B3C4D5E6F",
    "title": "Call with the hardware supplier",
    "title_is_auto": False,
    "created_at": "2026-02-19T16:30:00Z",
    "duration": 1260.0,
    "tags": [],
    "language": "en",
    "speakers": [],
    "summary": {
        "overview": "Maria and the supplier agreed on a delivery date for the new test microphones and "
                    "a price for the second batch.",
        "key_points": ["The first batch arrives in two weeks", "The second batch is 8% cheaper"],
        "decisions": ["Order the second batch after testing the first"],
        "action_items": [{"text": "Test the first batch within a week of delivery", "owner": "Alex"}],
        "made_on": "Maria’s iPhone",
        "written_by": "Maria Lopez",
    },
    "shared_by": "Maria Lopez",
    "summary_only": True,
})
