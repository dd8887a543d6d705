"""One item of each ordinary type, made by the stand-in's seeded account
generator and completed with every property the client reads, in the shapes
the service sends: contact entries (ACCT, FONE, ADDR and an "Email" sub-item
of a kind the client keeps as it came), checklist entries (CITM), dates
(DATE, DTIM), a repeat rule (FREQ) and the TrackingNumber item (TNUM) a
product names. Prints one JSON object: type code -> item, plus "TNUM".
"""

import json
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools", "standin"))
import account  # noqa: E402

CODES = {"Note": "NOTE", "GeneralList": "CLST", "Task": "TASK", "Appointment": "EVNT", "Recipe": "RCPE",
         "Movie": "MOVI", "TVShow": "SHOW", "Book": "BOOK", "Wine": "WINE", "Restaurant": "REST",
         "Business": "BIZN", "Product": "PROD", "Person": "CNTC", "Bookmark": "BMRK", "File": "FILE",
         "Photo": "FOTO", "Video": "VDEO"}


def main(seed):
    acct = account.account_t(len(account.TYPES), seed)
    rng = random.Random(seed)
    sub = lambda t, p, **top: dict({"uuid": account.wrap_id(account.ident(rng)), "type": "/Type(%s)/" % t,
                                    "properties": p}, **top)
    when = lambda: account.wrap_date(account.BASE_TIME + rng.randint(0, 10 ** 10))
    out = {}
    for item in acct.items.values():
        kind = item["type"][6:-2]
        code = CODES.get(kind)
        if code is None:
            continue
        p = item["properties"]
        p["flagged"] = rng.random() < 0.5
        if kind in ("Person", "Business", "Restaurant"):
            # An "Email" sub-item is a kind the client does not edit.
            others = [sub("Email", {"address": "someone%d@example.org" % rng.randint(0, 99)})]
            p["contactInfo"] = [
                sub("Phone", {"type": "Work Phone", "number": "+1 555 %04d" % rng.randint(0, 9999)}),
                sub("Account", {"label": "Home Email", "username": "someone@example.org", "type": "Email"}),
                sub("Account", {"label": "ICQ IM", "username": "icq%d" % rng.randint(0, 99), "type": "IM",
                                "provider": "ICQ"}),
                sub("Address", {"text": "1 Main St\nSpringfield"}, name="Home Address"),
            ] + others
            p["neighborhood"] = "Old Town"
        if kind == "Restaurant":
            p.update({"price": "$$", "menuUrl": "https://menu.example/%d" % rng.randint(0, 99),
                      "hasNewMenuFile": False, "cuisines": ["Thai", "Fusion"]})
        if kind == "Person":
            p.update({"company": "Acme", "title": "Engineer"})
        if kind == "Task":
            p.update({"hasDueDate": True, "description": "due soon", "complete": False})
            p.pop("frequency", None)
        if kind == "Appointment":
            p["toDate"] = sub("DateTimeObject", {"date": when()})
            p["frequency"] = sub("Frequency", {"repeat": "Weekly", "repeatEvery": 2, "repeatOnMo": True,
                                               "repeatOnTh": True})
            p.update({"where": "Room 4", "note": "bring notes", "allDay": False, "hasDescription": True})
        if kind == "Recipe":
            p.update({"servings": "4", "course": "Main", "cuisine": "Italian", "mainIngredient": "Pasta",
                      "ingredientsText": "pasta\nsalt", "preparationText": "boil", "prepTime": 15,
                      "cookTime": 1, "totalTime": 2, "prepPeriod": "min", "cookPeriod": "hour",
                      "totalPeriod": "hour", "sourceAdapted": True})
        if kind == "Movie":
            p.update({"plot": "a plot", "rating": "PG", "releaseDate": when(), "awards": ["Best"],
                      "cast": ["A", "B"], "directors": ["C"], "producers": [], "writers": ["D"]})
        if kind == "TVShow":
            p.update({"plot": "a plot", "rating": "TV-14", "season": "3", "awards": [], "cast": ["A"],
                      "directors": ["C"], "producers": ["P"], "writers": []})
        if kind == "Book":
            p.update({"description": "a book", "author": "Herbert", "price": "9.99", "publicationDate": "1965",
                      "format": "Paperback", "cover": "", "level": "Adult", "pages": 412,
                      "genres": ["SF", {"name": "not text"}]})
        if kind == "Wine":
            p.update({"label": "Reserve", "region": "Rioja", "varietal": "Tempranillo", "vineyard": "V",
                      "vintage": "2015", "wineType": "Red", "price": 12.5})
        if kind == "Product":
            # The generator's product names its TrackingNumber item.
            out["TNUM"] = acct.items[account.bare_id(p["trackingNumber"])]
            p.update({"category": "Tools", "description": "a drill", "manufacturer": "M", "model": "X1",
                      "price": "49"})
        if kind == "Bookmark":
            p.update({"url": "https://example.org/ä", "hasDescription": True, "rich": False, "text": "why"})
        if kind == "Note":
            p["rich"] = True
        if kind in ("File", "Photo", "Video"):
            p.update({"description": "a %s" % kind.lower(), "url": "https://files.example/%s/ünï" % kind})
        if kind in ("File", "Photo"):
            p.update({"size": 1234, "mimeType": "image/png" if kind == "Photo" else "text/plain"})
        out[code] = item
    return out


if __name__ == "__main__":
    print(json.dumps(main(int(sys.argv[1]) if len(sys.argv) > 1 else 30), ensure_ascii=False))
