"""The demo account: what a person keeps, for every user type, in four
notebooks ("Home", "Work", "Kitchen", "Travel") and outside them.

Each type has an item that fills every property its type reads (sub-items
included), one that carries only what the type needs (a title, and the
dates of events and alarms), and a few more. Item times lie in the year
before `start` (the stand-in's start); due dates, events and alarms fall
around it, from some weeks back to some weeks ahead, so that the lists' age
groups, due dates and alerts show something. Identifiers and ages come from
the seeded stream: the same seed and start day give the same account.

`bulk` adds a notebook "Archive" with that many generated items of every
type (the same item model), for paging through a long notebook.
"""

import datetime
import uuid as uuidlib

DAY = 86400000
HOUR = 3600000
MINUTE = 60000
WEEKDAYS = ["Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"]


def wrap_id(text):
    return "/UUID(%s)/" % text


def wrap_date(ms):
    return "/Date(%d)/" % ms


class maker_t:
    def __init__(self, account, rng, start):
        self.account = account
        self.rng = rng
        self.start = start
        # Midnight (UTC) of the start day: events fall on whole days from it.
        self.day = start // DAY * DAY
        self.taken = set()
        self.notebooks = {}

    # -- values

    def ident(self):
        return str(uuidlib.UUID(int=self.rng.getrandbits(128), version=4))

    def on(self, days, hour=0, minute=0):
        """An instant `days` after the start day at a time of day (UTC)."""
        return self.day + days * DAY + hour * HOUR + minute * MINUTE

    def weekday(self, name, weeks=0, hour=0, minute=0):
        """The next such weekday after the start day, `weeks` later."""
        today = datetime.datetime.fromtimestamp(self.day / 1000, datetime.timezone.utc).weekday()
        ahead = (WEEKDAYS.index(name) - today - 1) % 7 + 1
        return self.on(ahead + 7 * weeks, hour, minute)

    def sub(self, kind, props, name=None):
        s = {"uuid": wrap_id(self.ident()), "type": "/Type(%s)/" % kind}
        if name:
            s["name"] = name
        s["properties"] = props
        return s

    def date(self, ms, kind="DateObject"):
        return self.sub(kind, {"date": wrap_date(ms)})

    def rule(self, repeat, every=1, **more):
        props = {"repeat": repeat}
        if every > 1:
            props["repeatEvery"] = every
        props.update(more)
        return self.sub("Frequency", props)

    def entries(self, *pairs):
        """Checklist entries: (text, done)."""
        return [self.sub("CheckListItem", {"complete": True} if done else {}, name=text) for text, done in pairs]

    def phone(self, label, number):
        return self.sub("Phone", {"type": label, "number": number})

    def email(self, label, address):
        return self.sub("Account", {"label": label, "username": address, "type": "Email"})

    def website(self, label, address):
        return self.sub("Account", {"label": label, "username": address, "type": "Website"})

    def im(self, label, name, provider):
        return self.sub("Account", {"label": label, "username": name, "type": "IM", "provider": provider})

    def address(self, label, text):
        return self.sub("Address", {"text": text}, name=label)

    def note_attachment(self, text):
        return self.sub("Note", {"isAttachment": True, "rich": True, "text": text, "metadata": {"size": len(text)}})

    def link_attachment(self, name, url, description):
        return self.sub("Hyperlink", {"isAttachment": True, "url": url, "description": description}, name=name)

    def tracking(self, number):
        text = self.ident()
        self.account.tracking.append((text, number))
        return wrap_id(text)

    # -- items

    def _time(self, days_ago):
        """A time `days_ago` before the start, unique among the account's."""
        when = self.start - int(days_ago * DAY) - self.rng.randint(1, 6 * 60) * MINUTE
        while when in self.taken:
            when += 1
        self.taken.add(when)
        return when

    def item(self, kind, name, props, age, notebooks=(), tags=(), flagged=False, edited=None, deleted=False):
        """An item first made `age` days before the start and last changed
        `edited` days before it (the same day when None)."""
        text = self.ident()
        created = self._time(age)
        modified = self._time(edited) if edited is not None else created + self.rng.randint(1, 50) * 1000
        while modified in self.taken or modified >= self.start:
            modified = (modified + 1) if modified < self.start else created + 1
        self.taken.add(modified)
        props = dict(props)
        if notebooks:
            props["workbooks"] = [self.notebooks[n] for n in notebooks]
        if tags:
            props["tags"] = list(tags)
        if flagged:
            props["flagged"] = True
        self.account.items[text] = {"uuid": wrap_id(text), "type": "/Type(%s)/" % kind, "name": name,
                                    "created": wrap_date(created), "modified": wrap_date(modified),
                                    "deleted": deleted, "properties": props}
        return text

    def notebook(self, name, theme, accent, age):
        self.notebooks[name] = self.item("Workbook", name, {"theme": theme, "accent": accent}, age)
        return self.notebooks[name]


def fill(account, rng, start, bulk=0):
    """Adds the demo items to `account`; returns the notebooks' identifiers
    in display order."""
    m = maker_t(account, rng, start)
    order = [m.notebook("Home", "paper", "blue", 360), m.notebook("Work", "plain", "red", 355),
             m.notebook("Kitchen", "wood", "red", 340), m.notebook("Travel", "dots", "blue", 300)]
    origin = account.origin

    # -- notes
    m.item("Note", "Apps to try", {
        "rich": True,
        "text": "<p>Things people keep recommending:</p><ul><li><b>Paperboat</b> for reading later</li>"
                "<li>Tally, a habit counter</li><li>A <i>proper</i> podcast player</li></ul>"
                "<p>Ask Priya which budget app she uses.</p>",
        "attachments": [m.note_attachment("<p>Priya said: &quot;the green one&quot;.</p>"),
                        m.link_attachment("Review of reading apps", origin + "/files/reading-apps.html?size=2048",
                                          "The comparison Tom sent")]},
        40, ("Home",), ("ideas", "reading"), flagged=True, edited=3)
    m.item("Note", "Meeting notes: spring planning", {
        "rich": True,
        "text": "<p><b>Present:</b> Ana, Tom, Lee</p><ol><li>Launch moves to the second week of May</li>"
                "<li>Lee drafts the customer letter</li><li>Budget review on Friday</li></ol>"},
        12, ("Work",), ("work",), edited=11)
    m.item("Note", "Wi-Fi password for guests", {"rich": False, "text": "Network: Lindenhof\nPassword: blue-kettle-42"},
           200, ("Home",))
    m.item("Note", "Gift ideas", {}, 25)
    m.item("Note", "Things Mia said", {"rich": True, "text": "<p>&quot;Clouds are just sky pillows.&quot;</p>"},
           150, tags=("family",), edited=90)

    # -- checklists
    m.item("GeneralList", "Packing for Lisbon", {
        "items": m.entries(("Passport", True), ("Phone charger", True), ("Sunscreen", False),
                           ("Walking shoes", False), ("Adapter plug", False), ("Book for the flight", True)),
        "attachments": [m.link_attachment("Airline baggage rules", origin + "/files/baggage.html?size=900",
                                          "Cabin bag: 8 kg")]},
        20, ("Travel",), ("travel",), flagged=True, edited=1)
    m.item("GeneralList", "Groceries", {
        "items": m.entries(("Oat milk", False), ("Lemons", False), ("Butter", True), ("Eggs", False),
                           ("Coffee beans", False))}, 2, ("Kitchen", "Home"), ("home",), edited=0.2)
    m.item("GeneralList", "Before the release", {
        "items": m.entries(("Freeze the branch", True), ("Update the changelog", False),
                           ("Tell support", False))}, 9, ("Work",), ("work",))
    m.item("GeneralList", "Books to lend", {}, 60)

    # -- tasks
    m.item("Task", "Renew passport", {
        "hasDueDate": True, "date": m.date(m.on(9)), "description": "Photo booth at the station first; "
        "the form wants the old passport number.", "complete": False,
        "attachments": [m.note_attachment("<p>Office opens 8:30, closed Wednesdays.</p>")]},
        30, ("Travel",), ("home",), flagged=True, edited=4)
    m.item("Task", "Pay the electricity bill", {"hasDueDate": True, "date": m.date(m.on(-2))}, 14, ("Home",))
    m.item("Task", "Send the quarterly report", {"hasDueDate": True, "date": m.date(m.on(1)),
                                                 "description": "Figures from Lee, slides from Ana"},
           6, ("Work",), ("work",))
    m.item("Task", "Fix the bike light", {"description": "It needs a CR2032 battery.", "complete": True},
           45, ("Home",), edited=38)
    m.item("Task", "Call the plumber", {}, 3)

    # -- events
    m.item("Appointment", "Dentist appointment", {
        "date": m.date(m.weekday("Tu", 0, 10, 30)), "toDate": m.date(m.weekday("Tu", 0, 11, 15)),
        "frequency": m.rule("Never"), "where": "Dr. Okafor, 12 Mill Lane", "allDay": False,
        "hasDescription": True, "note": "Bring the insurance card.",
        "attachments": [m.link_attachment("Practice", origin + "/files/practice.html?size=500", "Opening hours")]},
        21, ("Home",), ("health",), flagged=True, edited=5)
    m.item("Appointment", "Team stand-up", {
        "date": m.date(m.on(-30, 9, 15)), "toDate": m.date(m.on(-30, 9, 30)),
        "frequency": m.rule("Weekdays"), "where": "Room 4 or video call"}, 31, ("Work",), ("work",))
    m.item("Appointment", "Lisbon trip", {
        "date": m.date(m.on(24)), "toDate": m.date(m.on(29)), "allDay": True, "where": "Lisbon"},
        50, ("Travel",), ("travel",))
    m.item("Appointment", "Mia's birthday", {
        "date": m.date(m.on(40)), "toDate": m.date(m.on(40)), "allDay": True,
        "frequency": m.rule("Yearly")}, 300, tags=("family",))
    m.item("Appointment", "Book club", {
        "date": m.date(m.on(-6, 19)), "toDate": m.date(m.on(-6, 21)),
        "frequency": m.rule("Monthly", repeatDayOfWeek=True), "where": "Café Linde"}, 120, ("Home",))
    m.item("Appointment", "Parents' evening", {
        "date": m.date(m.weekday("Th", 1, 18)), "toDate": m.date(m.weekday("Th", 1, 19))}, 10)

    # -- alarms
    m.item("Reminder", "Take the bins out", {
        "date": m.date(m.weekday("Mo", 0, 19), "DateTimeObject"),
        "frequency": m.rule("Weekly", repeatOnMo=True), "notes": "Green bin on odd weeks", "enabled": True,
        "attachments": [m.note_attachment("<p>Collection calendar is on the fridge.</p>")]},
        90, ("Home",), ("home",), flagged=True, edited=7)
    m.item("Reminder", "Stretch break", {"date": m.date(m.on(0, 15), "DateTimeObject"),
                                         "frequency": m.rule("Daily"), "notes": "Stand up, look away"},
           15, ("Work",))
    m.item("Reminder", "Water the plants", {"date": m.date(m.on(2, 8), "DateTimeObject"),
                                            "frequency": m.rule("Weekly", 2, repeatOnSa=True), "enabled": False},
           70, ("Home",))
    m.item("Reminder", "Check in for the flight", {"date": m.date(m.on(23, 7), "DateTimeObject")}, 5)

    # -- recipes
    m.item("Recipe", "Lemon tart", {
        "servings": "8", "course": "Dessert", "cuisine": "French", "mainIngredient": "Lemons",
        "ingredientsText": "For the pastry:\n200 g flour\n100 g cold butter\n1 egg yolk\n2 tbsp icing sugar\n"
                           "For the filling:\n4 lemons (zest and juice)\n4 eggs\n150 g sugar\n150 ml cream",
        "preparationText": "1. Rub the butter into the flour, add the yolk and sugar, chill for 30 minutes.\n"
                           "2. Line a 23 cm tin and bake blind at 180 °C for 15 minutes.\n"
                           "3. Whisk eggs, sugar, lemon and cream; pour into the case.\n"
                           "4. Bake at 150 °C until just set, about 30 minutes. Cool before slicing.",
        "prepTime": 45, "prepPeriod": "min", "cookTime": 50, "cookPeriod": "min",
        "totalTime": 2, "totalPeriod": "hour", "sourceAdapted": True,
        "attachments": [m.link_attachment("Grandma's card", origin + "/files/lemon-tart.html?size=700",
                                          "The original, with her notes")]},
        80, ("Kitchen",), ("food",), flagged=True, edited=8)
    m.item("Recipe", "Apple crumble", {
        "servings": "6", "course": "Dessert", "cuisine": "British", "mainIngredient": "Apples",
        "ingredientsText": "6 apples\n150 g flour\n100 g butter\n100 g brown sugar\ncinnamon",
        "preparationText": "Slice the apples into a dish, rub the topping together, bake 35 minutes at 190 °C.",
        "prepTime": 20, "prepPeriod": "min", "cookTime": 35, "cookPeriod": "min"}, 130, ("Kitchen",), ("food",))
    m.item("Recipe", "Weeknight dal", {
        "servings": "4", "cuisine": "Indian", "mainIngredient": "Red lentils",
        "ingredientsText": "250 g red lentils\n1 onion\n2 cloves garlic\n1 tin tomatoes\ncumin, turmeric",
        "cookTime": 30, "cookPeriod": "min"}, 33, ("Kitchen",))
    m.item("Recipe", "Pancakes", {}, 210)

    # -- movies, TV shows, books
    m.item("Movie", "The Grand Budapest Hotel", {
        "plot": "A concierge and his lobby boy are caught up in the theft of a priceless painting.",
        "rating": "R", "releaseDate": wrap_date(1394150400000), "awards": ["Academy Award for Best Score"],
        "cast": ["Ralph Fiennes", "Tony Revolori", "Saoirse Ronan"], "directors": ["Wes Anderson"],
        "producers": ["Jeremy Dawson", "Steven Rales"], "writers": ["Wes Anderson", "Hugo Guinness"],
        "attachments": [m.note_attachment("<p>Watch with Tom &amp; Ana.</p>")]},
        100, ("Home",), ("family",), flagged=True, edited=30)
    m.item("Movie", "Paddington 2", {"plot": "Paddington looks for a present for Aunt Lucy.", "rating": "PG",
                                     "releaseDate": "2017", "cast": ["Ben Whishaw", "Hugh Grant"]},
           170, tags=("family",))
    m.item("Movie", "Spirited Away", {}, 240)
    m.item("TVShow", "Slow Horses", {
        "plot": "Disgraced spies work out their days at Slough House.", "rating": "TV-MA", "season": "3",
        "awards": ["BAFTA nomination"], "cast": ["Gary Oldman", "Kristin Scott Thomas", "Jack Lowden"],
        "directors": ["James Hawes"], "producers": ["Graham Yost"], "writers": ["Will Smith"],
        "attachments": [m.note_attachment("<p>Up to episode 4.</p>")]},
        60, ("Home",), ("family",), flagged=True, edited=2)
    m.item("TVShow", "Bluey", {"season": "2", "cast": ["Dave McCormack"]}, 200, tags=("family",))
    m.item("TVShow", "The Bear", {}, 18)
    m.item("Book", "The Left Hand of Darkness", {
        "description": "An envoy on a winter planet whose people are neither men nor women.",
        "author": "Ursula K. Le Guin", "price": "€11.50", "publicationDate": "1969", "format": "Paperback",
        "cover": "Softcover", "level": "Adult", "pages": 304, "genres": ["Science fiction", "Classic"],
        "attachments": [m.link_attachment("Book club notes", origin + "/files/book-club.html?size=1200",
                                          "Questions for next month")]},
        110, ("Home",), ("reading",), flagged=True, edited=6)
    m.item("Book", "Salt, Fat, Acid, Heat", {"author": "Samin Nosrat", "format": "Hardcover", "pages": 480,
                                             "genres": ["Cooking"]}, 95, ("Kitchen",), ("reading",))
    m.item("Book", "Project Hail Mary", {}, 35)

    # -- wines, restaurants, businesses
    m.item("Wine", "Douro red for Sunday", {
        "vineyard": "Quinta do Crasto", "label": "Flor de Crasto", "varietal": "Touriga Nacional blend",
        "vintage": "2019", "wineType": "Red", "region": "Douro, Portugal", "price": 12.9,
        "attachments": [m.note_attachment("<p>Lovely with the lamb.</p>")]},
        75, ("Kitchen",), ("food",), flagged=True, edited=20)
    m.item("Wine", "Sancerre", {"varietal": "Sauvignon Blanc", "wineType": "White", "region": "Loire",
                                "price": 22.0}, 140, ("Kitchen",))
    m.item("Wine", "The bubbly from the wedding", {}, 330)
    m.item("Restaurant", "Taberna da Rua", {
        "neighborhood": "Alfama", "price": "$$", "cuisines": ["Portuguese", "Seafood"],
        "menuUrl": origin + "/files/taberna-menu.html?size=3000", "hasNewMenuFile": True,
        "contactInfo": [m.phone("Work Phone", "+351 21 886 0000"), m.email("Work Email", "reservas@taberna.example"),
                        m.website("Work Website", "https://taberna.example/"),
                        m.address("Work Address", "Rua dos Remédios 12\n1100-441 Lisboa")],
        "attachments": [m.note_attachment("<p>Book a table by the window.</p>")]},
        45, ("Travel",), ("food", "travel"), flagged=True, edited=10)
    m.item("Restaurant", "Pho Saigon", {"neighborhood": "Station Road", "price": "$", "cuisines": ["Vietnamese"],
                                        "contactInfo": [m.phone("Work Phone", "+44 20 7946 0123")]},
           160, ("Home",), ("food",))
    m.item("Restaurant", "The place by the lake", {}, 260)
    m.item("Business", "Green Leaf Garage", {
        "neighborhood": "Eastfield",
        "contactInfo": [m.phone("Work Phone", "+44 20 7946 0456"), m.phone("Work Fax", "+44 20 7946 0457"),
                        m.email("Work Email", "service@greenleaf.example"),
                        m.website("Work Website", "https://greenleaf.example/"),
                        m.address("Work Address", "4 Foundry Yard\nEastfield")],
        "attachments": [m.note_attachment("<p>MOT due in March.</p>")]},
        150, ("Home",), ("home",), flagged=True, edited=40)
    m.item("Business", "Print shop on Vine Street", {"contactInfo": [m.phone("Work Phone", "+44 20 7946 0789")]},
           85, ("Work",))
    m.item("Business", "Locksmith", {}, 190)

    # -- products
    m.item("Product", "Noise-cancelling headphones", {
        "category": "Electronics", "description": "For the train; the grey ones.", "manufacturer": "Sonora",
        "model": "QH-700", "price": "€249", "trackingNumber": m.tracking("1Z999AA10123456784"),
        "attachments": [m.link_attachment("Order confirmation", origin + "/files/order-5531.html?size=800",
                                          "Order 5531")]},
        8, ("Home",), ("home",), flagged=True, edited=1)
    m.item("Product", "Standing desk", {"category": "Furniture", "manufacturer": "Fjord", "price": "€420",
                                        "trackingNumber": m.tracking("JD014600006281234567")}, 28, ("Work",))
    m.item("Product", "Cast-iron pan", {"category": "Kitchen", "description": "26 cm"}, 220, ("Kitchen",))
    m.item("Product", "Birthday present for Tom", {}, 12)

    # -- people
    m.item("Person", "Ana Ferreira", {
        "company": "Northwind Studio", "title": "Project lead",
        "contactInfo": [m.phone("Mobile Phone", "+44 7700 900123"), m.phone("Work Phone", "+44 20 7946 0001"),
                        m.email("Work Email", "ana@northwind.example"), m.email("Home Email", "ana.f@mail.example"),
                        m.im("Gtalk IM", "ana.ferreira", "Gtalk"),
                        m.website("Home Website", "https://anaferreira.example/"),
                        m.address("Home Address", "22 Elm Row\nEdinburgh EH7 4AA")],
        "attachments": [m.note_attachment("<p>Met at the design meetup.</p>")]},
        300, ("Work",), ("work", "family"), flagged=True, edited=14)
    m.item("Person", "Dr. Okafor", {"title": "Dentist", "contactInfo": [m.phone("Work Phone", "+44 20 7946 0999"),
                                                                        m.address("Work Address", "12 Mill Lane")]},
           250, ("Home",), ("health",))
    m.item("Person", "Grandma", {"contactInfo": [m.phone("Home Phone", "+44 1632 960111")]}, 340, tags=("family",))
    m.item("Person", "Sam from the climbing gym", {}, 16)

    # -- bookmarks
    m.item("Bookmark", "Train times to the coast", {
        "url": "https://trains.example/timetable?from=home&to=coast", "rich": True, "hasDescription": True,
        "text": "<p>The <b>8:12</b> is the fast one.</p>",
        "attachments": [m.note_attachment("<p>Return tickets are cheaper after 9:30.</p>")]},
        65, ("Travel",), ("travel",), flagged=True, edited=9)
    m.item("Bookmark", "Bread baking forum", {"url": "https://bread.example/forum", "rich": False,
                                              "hasDescription": True, "text": "Good sourdough threads"},
           180, ("Kitchen",), ("food",))
    m.item("Bookmark", "Useful apps list", {"url": "https://apps.example/best-of-the-year"}, 22)

    # -- files, photos, videos (kept by the stand-in's file storage)
    m.item("File", "Tenancy agreement.pdf", {
        "description": "Signed copy, renewed until next autumn",
        "url": origin + "/files/tenancy-agreement.pdf?size=48213",
        "attachments": [m.note_attachment("<p>Landlord: Mr. Hughes, 0161 496 0000.</p>")]},
        230, ("Home",), ("home",), flagged=True, edited=100)
    m.item("File", "Expenses March.xlsx", {"description": "Submit by the 5th",
                                           "url": origin + "/files/expenses-march.xlsx?size=18040"},
           40, ("Work",), ("work",))
    m.item("File", "Boarding pass.pdf", {"url": origin + "/files/boarding-pass.pdf?size=9200"}, 4, ("Travel",))
    m.item("Photo", "Sunset at Cabo da Roca", {
        "description": "The evening before the rain", "url": origin + "/photos/cabo-da-roca.jpg",
        "attachments": [m.note_attachment("<p>Bus 403 from Sintra.</p>")]},
        280, ("Travel",), ("travel",), flagged=True, edited=270)
    m.item("Photo", "Whiteboard after the workshop", {"description": "Keep for the retro",
                                                      "url": origin + "/photos/whiteboard.png"}, 13, ("Work",))
    m.item("Photo", "Mia's drawing", {"url": origin + "/photos/drawing.jpg"}, 55, tags=("family",))
    m.item("Video", "How to fold a fitted sheet", {
        "description": "Finally", "url": origin + "/files/fitted-sheet.mp4?size=120000",
        "attachments": [m.note_attachment("<p>Corners into corners.</p>")]},
        190, ("Home",), ("home",), flagged=True, edited=185)
    m.item("Video", "Knife skills", {"description": "Julienne at 4:10",
                                     "url": origin + "/files/knife-skills.mp4?size=90000"}, 115, ("Kitchen",))
    m.item("Video", "Conference talk", {"url": origin + "/files/talk.mp4?size=250000"}, 27, ("Work",))

    # A few deleted items, as an account has them.
    m.item("Note", "Old shopping list", {"rich": False, "text": "milk"}, 100, ("Home",), edited=95, deleted=True)
    m.item("Task", "Return the library book", {"complete": True}, 70, edited=60, deleted=True)

    if bulk > 0:
        order.append(m.notebook("Archive", "plain", "blue", 365))
        _bulk(m, bulk)
    return order


# What the archive holds: a title, and the type's own properties in the
# item model, for each type in turn.
ARCHIVE = [
    ("Note", "Old note", lambda m, n: {"rich": True, "text": "<p>Kept for the record, no. %d.</p>" % n}),
    ("GeneralList", "Old list", lambda m, n: {"items": m.entries(("First thing", n % 2 == 0), ("Second thing", False))}),
    ("Task", "Done task", lambda m, n: {"hasDueDate": True, "date": m.date(m.on(-n % 300 - 1)), "complete": True}),
    ("Appointment", "Past meeting", lambda m, n: {"date": m.date(m.on(-n % 300 - 1, 10)),
                                                  "toDate": m.date(m.on(-n % 300 - 1, 11))}),
    ("Reminder", "Old alarm", lambda m, n: {"date": m.date(m.on(-n % 300 - 1, 9), "DateTimeObject"),
                                            "enabled": False}),
    ("Recipe", "Recipe card", lambda m, n: {"servings": str(2 + n % 6), "cookTime": 10 + n % 50, "cookPeriod": "min"}),
    ("Movie", "Film seen", lambda m, n: {"rating": "PG", "releaseDate": str(1950 + n % 70)}),
    ("TVShow", "Series seen", lambda m, n: {"season": str(1 + n % 9)}),
    ("Book", "Book read", lambda m, n: {"author": "Various", "pages": 100 + n % 400}),
    ("Wine", "Bottle", lambda m, n: {"wineType": "Red" if n % 2 else "White", "price": 5.0 + n % 30}),
    ("Restaurant", "Restaurant visited", lambda m, n: {"price": "$" * (1 + n % 4),
                                                       "contactInfo": [m.phone("Work Phone", "+44 20 7946 %04d" % n)]}),
    ("Business", "Shop", lambda m, n: {"contactInfo": [m.address("Work Address", "%d High Street" % (1 + n % 200))]}),
    ("Product", "Receipt", lambda m, n: {"price": "€%d" % (1 + n % 300), "trackingNumber": m.tracking("AR%08d" % n)}),
    ("Person", "Old contact", lambda m, n: {"contactInfo": [m.email("Home Email", "old%d@mail.example" % n)]}),
    ("Bookmark", "Old link", lambda m, n: {"url": "https://archive.example/%d" % n}),
    ("File", "Scan", lambda m, n: {"url": "%s/files/scan-%d.pdf?size=%d" % (m.account.origin, n, 1000 + n)}),
    ("Photo", "Photo", lambda m, n: {"url": "%s/photos/archive-%d.jpg" % (m.account.origin, n)}),
    ("Video", "Clip", lambda m, n: {"url": "%s/files/clip-%d.mp4?size=%d" % (m.account.origin, n, 5000 + n)}),
]


def _bulk(m, count):
    for n in range(count):
        kind, title, props = ARCHIVE[n % len(ARCHIVE)]
        m.item(kind, "%s %d" % (title, n // len(ARCHIVE) + 1), props(m, n), 1 + (n * 7) % 360, ("Archive",))
