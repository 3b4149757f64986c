#!/usr/bin/env python3
"""Pacing of the shipped balance tables: plays a first session with a simple player and prints
the timeline (purchases that matter, tutorial goals, income) so that resources/data/README.md
can be checked against the numbers.

    tools/pacing.py [--hours H] [--data DIR] [--all] [--milestones FILE] [--series FILE]

--milestones and --series write the same JSON lines as the game's options of those names, so
tools/pacing-report.sh can set the model beside the measured play.

The shop floor follows the game's rules (guest interval, kind choice, queue limit, making time,
staff profit, manager and courier circuits with their capacities, level-up rewards). What the
scene decides is assumed and named below (SCENE). The player is passive apart from buying: no
door taps, speed-ups, videos, flying pigs or double income, so a real player is faster.

Standard library only.
"""

import argparse
import csv
import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_DATA = os.path.join(HERE, "..", "resources", "data")

# Scene geometry and clip lengths are scene data; these are the assumptions of this tool.
SCENE = {
    "guest_walk": 6.0,        # seconds from the spawner to a counter's queue
    "order_overhead": 1.0,    # begin + end clips; an order takes MadeTime - 1 + this
    "boss_first_leg": 6.0,    # units from the treasury to counter 0
    "boss_between": 3.0,      # units between neighbouring counters
    "cat_leg": 6.0,           # units entry -> treasury and treasury -> exit
    "cat_spawn_leg": 6.0,     # units from a new courier's creation point to the entry
    "cat_loading": 8.0,       # 7.5 s loading show plus the rest of the last conveyor pass
}

COUNTERS = 6
KINDS = 6
TREASURY_CAP = 1200
COURIER_CAP = 1200
SECURITY_CAP = 600
SECOND_COURIER_LEVEL = 250
CURVE_MAX = 1250
START_COINS = 100.0
SAVE_FOR_UNLOCK = 180  # seconds of income a player is willing to save for an unlock


def read_table(data_dir, name):
    path = os.path.join(data_dir, name)
    with open(path, newline="", encoding="utf-8-sig") as f:
        rows = list(csv.reader(f))
    header = [h.strip() for h in rows[0]]
    table = {}
    for r in rows[1:]:
        if not r or not r[0].strip():
            continue
        table[r[0].strip()] = {header[k]: r[k].strip() for k in range(1, min(len(r), len(header)))}
    return table


class Balance:
    def __init__(self, data_dir):
        t = read_table(data_dir, "TreasuryData.csv")
        f = read_table(data_dir, "FlayingCatData.csv")
        w = read_table(data_dir, "WorkbenchData.csv")
        c = read_table(data_dir, "CommodityData.csv")
        n = read_table(data_dir, "NumberData.csv")
        curve = lambda row: (float(row["Powx"]), float(row["Powy"]), float(row["Coefficient"]))
        self.treasury = curve(t["NeedCoin"])
        self.courier = curve(f["NeedCoin"])
        self.counters = []
        for i in range(1, COUNTERS + 1):
            row = w["Workbench%dCoin" % i]
            self.counters.append({
                "coin": curve(row), "unlock": float(row["Unclock"]),
                "c": int(float(row["ProfitCoefficient"])), "limit": int(float(row["UpperLimit"]))})
        up = c["CommodityUpgradeTime"]
        self.upgrade_minutes = [float(up["Level%d" % k]) for k in range(6)]
        self.kinds = []
        for i in range(1, KINDS + 1):
            coin, profit = c["Commodity%dCoin" % i], c["Commodity%dProfit" % i]
            self.kinds.append({
                "coin": [float(coin["Level%d" % k]) for k in range(6)],
                "profit": [int(float(profit["Level%d" % k])) for k in range(6)],
                "time": float(coin["MadeTime"])})
        self.boss_move = int(n["bossMoveTime"]["Value"])
        self.boss_load = int(n["bossLoadingMoney"]["Value"])
        self.cat_move = int(n["FlyCatMoveTime"]["Value"])
        self.shop_value = float(n["ShopExp"]["Value"])
        self.shop_exp = curve(n["ShopExp"])
        self.offline = float(n["OfflineReward"]["Value"])
        self._curves = {}

    @staticmethod
    def pow_curve(info, lv):
        bottom, power, coef = info
        return coef * bottom ** (lv / power)

    def growth(self, lv, c):
        if c not in self._curves:
            values, price = [], float(c)
            band = lambda x: x // 25 if x <= 149 else 6 + (x - 150) // 50
            for x in range(1, CURVE_MAX + 1):
                g = band(x)
                step = c * 3 ** g if g <= 6 else c * 729 * 5 ** (g - 6)
                if band(x + 1) != g:
                    step = 2 * price + 3 * step
                values.append(price)
                price += step
            self._curves[c] = values
        return self._curves[c][lv - 1]

    def security_price(self, lv):
        return 200 * 10 ** (lv / 30)

    def interval(self, lv):
        return 1.7 - 0.01 * (lv // 6)

    def boss_trip(self, lv):
        return 3 - 0.01 * (lv // self.boss_move)

    def boss_pause(self, lv):
        return 2 - 0.01 * (lv // self.boss_load)

    def cat_trip(self, lv):
        return 3 - 0.01 * (lv // self.cat_move)

    def capacity(self, lv):
        return self.growth(lv, 60)


def band_starts():
    return list(range(25, 150, 25)) + list(range(150, CURVE_MAX + 1, 50))


class Shop:
    def __init__(self, bal):
        self.b = bal
        self.t = 0.0
        self.coins = START_COINS
        self.counter = [1, 0, 0, 0, 0, 0]
        self.kind_of = [0] * COUNTERS
        self.active_from = [SCENE["guest_walk"] + 1.7, 0, 0, 0, 0, 0]
        self.pile = [0.0] * COUNTERS
        self.kind = [0, -1, -1, -1, -1, -1]
        self.upgrading = None  # (kind, end time)
        self.treasury_level = self.courier_level = self.security_level = 1
        self.couriers_wanted = 1
        self.treasury = 0.0
        self.shop_level, self.exp = 1, 0.0
        self.max_exp = bal.pow_curve(bal.shop_exp, 1)
        self.earned = 0.0
        self.served = 0.0
        self.work_levels = 1
        self.levelup_coins = 0.0
        self.rates = None

    # Orders per second per counter: every guest wants one of the unlocked kinds by number
    # (uniformly) and takes a random open counter selling it; a full queue sends it on.
    def order_rates(self, counter=None, kind=None, kind_of=None, security=None):
        counter = counter or self.counter
        kind = kind or self.kind
        kind_of = kind_of or self.kind_of
        lam = 1 / self.b.interval(security or self.security_level)
        unlocked = sum(1 for k in kind if k >= 0)
        rates = [0.0] * COUNTERS
        for want in range(unlocked):
            sellers = [i for i in range(COUNTERS) if counter[i] > 0 and kind_of[i] == want]
            demand = lam / unlocked
            # Water-filling: a counter serves its share up to 1 / order time.
            left = sorted(sellers, key=lambda i: -self.order_time(kind_of[i]))
            while left:
                share = demand / len(left)
                i = left[0]
                take = min(share, 1 / self.order_time(kind_of[i]))
                rates[i] = take
                demand -= take
                left.pop(0)
        return rates

    def order_time(self, k):
        return max(self.b.kinds[k]["time"] - 1, 0) + SCENE["order_overhead"]

    def profit(self, i, counter=None, kind_of=None, kind=None):
        counter = counter or self.counter
        kind_of = kind_of or self.kind_of
        kind = kind or self.kind
        if counter[i] <= 0:
            return 0.0
        k = kind_of[i]
        return self.b.growth(counter[i], self.b.counters[i]["c"]) * self.b.kinds[k]["profit"][max(kind[k], 0)]

    def sales_rate(self, **s):
        rates = self.order_rates(**{k: v for k, v in s.items() if k in ("counter", "kind", "kind_of", "security")})
        p = {k: v for k, v in s.items() if k in ("counter", "kind_of", "kind")}
        return sum(r * self.profit(i, **p) for i, r in enumerate(rates))

    def open_count(self, counter=None):
        return sum(1 for lv in (counter or self.counter) if lv > 0)

    def manager_rate(self, level=None, counter=None):
        level = level or self.treasury_level
        n = self.open_count(counter)
        walk = (2 * SCENE["boss_first_leg"] + 2 * SCENE["boss_between"] * (n - 1)) / (6 / self.b.boss_trip(level))
        return self.b.capacity(level) / (walk + (n + 1) * self.b.boss_pause(level))

    def courier_rate(self, level=None, count=None):
        level = level or self.courier_level
        count = count or self.couriers_wanted
        trip = 2 * SCENE["cat_leg"] / (6 / self.b.cat_trip(level)) + SCENE["cat_loading"]
        return self.b.capacity(level) * min(count / trip, 1 / SCENE["cat_loading"])

    def limits(self, **s):
        """Sales, the manager's and the couriers' rates, each in coins per second."""
        sales = self.sales_rate(**{k: v for k, v in s.items() if k in ("counter", "kind", "kind_of", "security")})
        m = self.manager_rate(s.get("treasury"), s.get("counter"))
        courier = s.get("courier") or self.courier_level
        c = self.courier_rate(courier, 2 if courier >= SECOND_COURIER_LEVEL else 1)
        return sales, m, c

    def income(self, **s):
        """Coins per second reaching the player once the chain has settled."""
        return min(self.limits(**s))

    def worth(self, **s):
        """The player's view of the income: a soft minimum, so that raising one of two limits
        that bind together still counts for something."""
        limits = self.limits(**s)
        if min(limits) <= 0:
            return 0.0
        return sum(x ** -6 for x in limits) ** (-1 / 6)

    def avg_coin(self):
        """The game's own income figure: every open counter's profit per making time."""
        return sum(self.profit(i) / self.b.kinds[self.kind_of[i]]["time"] for i in range(COUNTERS) if self.counter[i] > 0)

    def assign_kinds(self, kind=None, counter=None):
        """Counter i sells kind i when that kind is unlocked, else the best unlocked kind."""
        kind = kind or self.kind
        counter = counter or self.counter
        best = max(k for k in range(KINDS) if kind[k] >= 0)
        return [i if kind[i] >= 0 else best for i in range(COUNTERS)]


def manager(shop):
    b = shop.b
    yield 1.0
    index, pos, load = 1, 0.0, 0.0
    while True:
        lv = shop.treasury_level
        target = 0.0 if index == 0 else SCENE["boss_first_leg"] + SCENE["boss_between"] * (index - 1)
        yield abs(target - pos) / (6 / b.boss_trip(lv))
        pos = target
        yield b.boss_pause(shop.treasury_level)
        cap = b.capacity(shop.treasury_level)
        if index == 0:
            shop.treasury += load
            load, index = 0.0, 1
            continue
        i = index - 1
        take = min(shop.pile[i], cap - load)
        shop.pile[i] -= take
        load += take
        if cap - load <= 0 or index >= shop.open_count():
            index = 0
        else:
            index += 1


class Courier:
    def __init__(self, shop, name):
        self.shop, self.name = shop, name
        self.loading = False
        self.at_dock = False

    def run(self):
        shop, b = self.shop, self.shop.b
        speed = lambda: 6 / b.cat_trip(shop.courier_level)
        yield SCENE["cat_spawn_leg"] / speed()
        while True:
            yield SCENE["cat_leg"] / speed()
            # The front sensor holds a courier behind the one at the treasury.
            while any(c.at_dock for c in shop.couriers if c is not self):
                yield 0.1
            self.at_dock = True
            while shop.treasury <= 0:
                yield 0.1
            self.loading = True
            yield SCENE["cat_loading"]
            cap = b.capacity(shop.courier_level)
            take = min(cap, shop.treasury)
            shop.treasury -= take
            self.loading = False
            self.at_dock = False
            yield SCENE["cat_leg"] / speed()
            shop.coins += take
            shop.earned += take
            if len(shop.couriers) > 1:
                while not any(c.loading for c in shop.couriers):
                    yield 0.1


class Player:
    """Buys what pays back fastest. The tutorial's goals come first once they are affordable, and
    the next unlock is saved for once it costs less than SAVE_FOR_UNLOCK seconds of income."""

    def __init__(self, shop, log):
        self.shop, self.log = shop, log
        self.tutorial = ["counter1", "treasury2", "courier2", "kind0up", "kind1"]

    def candidates(self):
        s, b = self.shop, self.shop.b
        now = s.worth()
        out = []

        def add(name, price, gain, apply):
            if gain > 1e-12 * max(now, 1):
                out.append((price / gain, price, name, apply))

        for i in range(COUNTERS):
            lv = s.counter[i]
            info = b.counters[i]
            if lv == 0 and i > 0 and s.counter[i - 1] == 0:
                continue
            # A player looks ahead to the next band starts (where the curve triples), not only
            # at the next level; a new counter takes orders from the upgraded ones until it has
            # been levelled, so it is judged together with its levels.
            base = max(lv, 1)
            targets = sorted({base + 1} | {t for t in band_starts() if base < t <= min(base + 200, info["limit"])})
            price = info["unlock"] if lv == 0 else 0.0
            level, best = base, None
            for t in targets:
                while level < t:
                    level += 1
                    price += b.pow_curve(info["coin"], level)
                counter = list(s.counter)
                counter[i] = t
                kind_of = s.assign_kinds(counter=counter) if lv == 0 else None
                gain = s.worth(counter=counter, kind_of=kind_of) - now
                if gain > 0 and (best is None or price / gain < best[0]):
                    best = (price / gain, price, t)
            if best is None:
                continue
            if lv == 0:
                out.append((best[0], info["unlock"], "unlock counter %d" % (i + 1), ("unlock", i)))
            else:
                # Buy the first level of the best plan; the next decision looks again.
                out.append((best[0], b.pow_curve(info["coin"], lv + 1), "counter %d to %d" % (i + 1, lv + 1),
                            ("counter", i, 1)))

        for what, level, cap, fn in (("treasury", s.treasury_level, TREASURY_CAP, b.treasury),
                                     ("courier", s.courier_level, COURIER_CAP, b.courier)):
            for step in (1, 10):
                if level + step > cap:
                    continue
                price = sum(b.pow_curve(fn, level + k) for k in range(1, step + 1))
                add("%s to %d" % (what, level + step), price, s.worth(**{what: level + step}) - now,
                    (what, step))

        # When both carriers are full, neither upgrade alone raises the income.
        for step in (1, 10):
            t, c = s.treasury_level + step, s.courier_level + step
            if t <= TREASURY_CAP and c <= COURIER_CAP:
                price = sum(b.pow_curve(b.treasury, s.treasury_level + k) + b.pow_curve(b.courier, s.courier_level + k)
                            for k in range(1, step + 1))
                add("treasury and courier +%d" % step, price, s.worth(treasury=t, courier=c) - now, ("chain", step))

        lv = s.security_level
        step = 6 - lv % 6
        if lv + step <= SECURITY_CAP:
            price = sum(b.security_price(lv + k) for k in range(1, step + 1))
            add("security to %d" % (lv + step), price, s.worth(security=lv + step) - now, ("security", step))

        unlocked = [k for k in range(KINDS) if s.kind[k] >= 0]
        nxt = len(unlocked)
        if nxt < KINDS and s.open_count() > nxt:
            kind = list(s.kind)
            kind[nxt] = 0
            kind_of = s.assign_kinds(kind=kind)
            add("unlock kind %d" % nxt, b.kinds[nxt]["coin"][0], s.worth(kind=kind, kind_of=kind_of) - now,
                ("kind", nxt))
        if s.upgrading is None:
            for k in unlocked:
                if s.kind[k] >= 5:
                    continue
                kind = list(s.kind)
                kind[k] += 1
                minutes = b.upgrade_minutes[kind[k]]
                # A timed upgrade pays only after it ends: count the wait into the payback.
                gain = s.worth(kind=kind) - now
                if gain > 0:
                    price = b.kinds[k]["coin"][kind[k]]
                    out.append((price / gain + minutes * 60, price, "kind %d to level %d" % (k, kind[k]),
                                ("kindup", k)))
        return out

    def next_unlock(self):
        s, b = self.shop, self.shop.b
        options = []
        closed = [i for i in range(COUNTERS) if s.counter[i] == 0]
        if closed:
            i = closed[0]
            options.append((b.counters[i]["unlock"], "unlock counter %d" % (i + 1), ("unlock", i)))
        unlocked = sum(1 for k in s.kind if k >= 0)
        if unlocked < KINDS and s.open_count() > unlocked:
            options.append((b.kinds[unlocked]["coin"][0], "unlock kind %d" % unlocked, ("kind", unlocked)))
        return min(options) if options else None

    def tutorial_goal(self):
        s, b = self.shop, self.shop.b
        while self.tutorial:
            goal = self.tutorial[0]
            done = {"counter1": s.counter[1] > 0, "treasury2": s.treasury_level >= 2,
                    "courier2": s.courier_level >= 2,
                    "kind0up": s.kind[0] >= 1 or (s.upgrading and s.upgrading[0] == 0),
                    "kind1": s.kind[1] >= 0}[goal]
            if not done:
                break
            self.log.append((s.t, "tutorial goal: " + goal))
            self.tutorial.pop(0)
        if not self.tutorial:
            return None
        goal = self.tutorial[0]
        if goal == "counter1":
            return (b.counters[1]["unlock"], "unlock counter 2", ("unlock", 1))
        if goal == "treasury2":
            return (b.pow_curve(b.treasury, 2), "treasury to 2", ("treasury", 1))
        if goal == "courier2":
            return (b.pow_curve(b.courier, 2), "courier to 2", ("courier", 1))
        if goal == "kind0up":
            if s.upgrading:
                return None
            return (b.kinds[0]["coin"][1], "kind 0 to level 1", ("kindup", 0))
        return (b.kinds[1]["coin"][0], "unlock kind 1", ("kind", 1))

    def act(self):
        s = self.shop
        goal = self.tutorial_goal()
        if goal and s.coins >= goal[0]:
            self.buy(goal[0], goal[1], goal[2], tutorial=True)
            return True
        # The unlock buttons light up when affordable, and a player saves for the next one
        # once it is within reach (a few minutes of income).
        unlock = self.next_unlock()
        if unlock and unlock[0] <= s.income() * SAVE_FOR_UNLOCK:
            if s.coins >= unlock[0]:
                self.buy(*unlock)
                return True
            return False
        options = self.candidates()
        if not options:
            return False
        options.sort(key=lambda o: o[0])
        _, price, name, apply = options[0]
        if s.coins >= price:
            self.buy(price, name, apply)
            return True
        return False

    def buy(self, price, name, apply, tutorial=False):
        s, b = self.shop, self.shop.b
        s.coins -= price
        kind, *args = apply
        important = tutorial
        if kind == "unlock":
            i = args[0]
            s.counter[i] = 1
            s.work_levels += 1
            s.kind_of = s.assign_kinds()
            s.active_from[i] = s.t + SCENE["guest_walk"]
            important = True
        elif kind == "counter":
            i, step = args
            s.counter[i] += step
            s.work_levels += step
        elif kind in ("treasury", "courier"):
            step = args[0]
            if kind == "treasury":
                s.treasury_level += step
            else:
                s.courier_level += step
                if s.courier_level >= SECOND_COURIER_LEVEL and s.couriers_wanted < 2:
                    s.couriers_wanted = 2
                    c = Courier(s, "second")
                    s.couriers.append(c)
                    s.spawn(c.run())
                    self.log.append((s.t, "second courier"))
        elif kind == "chain":
            self.buy(price, name, ("treasury", args[0]))
            s.coins += price
            self.buy(0, name, ("courier", args[0]))
            s.purchases.pop()
            return
        elif kind == "security":
            s.security_level += args[0]
        elif kind == "kind":
            s.kind[args[0]] = 0
            s.kind_of = s.assign_kinds()
            important = True
        elif kind == "kindup":
            k = args[0]
            minutes = b.upgrade_minutes[s.kind[k] + 1]
            s.upgrading = (k, s.t + minutes * 60)
            self.log.append((s.t, "start kind %d upgrade to level %d (%s, %s coins)" %
                             (k, s.kind[k] + 1, duration(minutes * 60), short(price))))
            important = False
        s.rates = None
        if important:
            self.log.append((s.t, "%s for %s coins" % (name, short(price))))
        s.purchases.append((s.t, name, price))


def short(x):
    for scale, suffix in ((1e15, "aa"), (1e12, "T"), (1e9, "B"), (1e6, "M"), (1e3, "K")):
        if x / scale >= 1:
            return "%.2f%s" % (x / scale, suffix)
    return "{:,.0f}".format(x)


def duration(seconds):
    seconds = int(round(seconds))
    h, m, s = seconds // 3600, seconds % 3600 // 60, seconds % 60
    return ("%dh%02dm" % (h, m)) if h else ("%dm%02ds" % (m, s)) if m else "%ds" % s


FACILITY_LEVELS = (2, 10, 50, 100, 250, 500)
LAST_SHOP_LEVEL = 20


class MilestoneLog:
    """The game's milestone names (app/Milestones.h), as this model reaches them."""

    def __init__(self):
        self.reached = {}
        self.last = None

    def reach(self, name, t):
        if name not in self.reached:
            self.reached[name] = t

    def observe(self, s, t):
        now = {"counter": list(s.counter), "kind": list(s.kind), "treasury": s.treasury_level,
               "courier": s.courier_level, "security": s.security_level, "couriers": len(s.couriers),
               "shop": s.shop_level, "coins": s.coins, "earned": s.earned,
               "upgrading": s.upgrading[0] if s.upgrading else -1}
        was = self.last
        self.last = dict(now)
        if was is None:
            return
        self.last["coins"] = max(now["coins"], was["coins"])
        if any(now[k] != was[k] for k in ("counter", "kind", "treasury", "courier", "security")) or \
                (now["upgrading"] >= 0 and now["upgrading"] != was["upgrading"]):
            self.reach("first_purchase", t)

        def facility(name, a, b):
            for v in FACILITY_LEVELS:
                if a < v <= b:
                    self.reach("%s_level_%d" % (name, v), t)

        for i in range(COUNTERS):
            a, b = was["counter"][i], now["counter"][i]
            if a < 1 <= b:
                self.reach("counter%d_open" % (i + 1), t)
            facility("counter%d" % (i + 1), a, b)
        for k in range(KINDS):
            a, b = was["kind"][k], now["kind"][k]
            if a < 0 <= b:
                self.reach("kind%d_unlocked" % k, t)
            for v in range(max(a + 1, 1), min(b, 5) + 1):
                self.reach("kind%d_level_%d" % (k, v), t)
        k = now["upgrading"]
        if k >= 0 and k != was["upgrading"]:
            self.reach("kind%d_level_%d_started" % (k, now["kind"][k] + 1), t)
        for v in range(max(was["shop"] + 1, 2), min(now["shop"], LAST_SHOP_LEVEL) + 1):
            self.reach("shop_level_%d" % v, t)
        for name in ("treasury", "courier", "security"):
            facility(name, was[name], now[name])
        if was["couriers"] < 2 <= now["couriers"]:
            self.reach("second_courier", t)
        for name in ("coins", "earned"):
            for e in range(1, 39):
                if was[name] < 10 ** e <= now[name]:
                    self.reach("%s_1e%d" % (name, e), t)


def simulate(bal, hours, dt=0.1, milestones=None, series=None):
    shop = Shop(bal)
    log = []
    shop.purchases = []
    procs = []  # [generator, resume time]
    shop.spawn = lambda g: procs.append([g, shop.t])
    shop.couriers = [Courier(shop, "first")]
    shop.spawn(manager(shop))
    shop.spawn(shop.couriers[0].run())
    player = Player(shop, log)
    checkpoints = [60, 180, 300, 600, 900, 1800, 3600, 7200, 3 * 3600, 4 * 3600, 6 * 3600, 8 * 3600, 12 * 3600]
    checkpoints = [c for c in checkpoints if c <= hours * 3600]
    samples = []
    first_purchase = None
    first_affordable = None
    end = hours * 3600
    next_decision = 0.0
    next_sample = 0.0
    while shop.t < end:
        shop.t += dt
        if shop.rates is None:
            shop.rates = shop.order_rates()
            shop.profits = [shop.profit(i) for i in range(COUNTERS)]
        for i in range(COUNTERS):
            if shop.counter[i] > 0 and shop.t >= shop.active_from[i]:
                got = shop.rates[i] * shop.profits[i] * dt
                shop.pile[i] += got
                shop.served += shop.rates[i] * dt
                shop.exp = min(shop.max_exp, shop.exp + got)
        if shop.exp >= shop.max_exp:
            shop.shop_level += 1
            shop.exp = 0.0
            shop.max_exp = bal.pow_curve(bal.shop_exp, shop.shop_level)
            reward = shop.max_exp * bal.shop_value * 0.01
            shop.coins += reward
            shop.earned += reward
            shop.levelup_coins += reward
        if shop.upgrading and shop.t >= shop.upgrading[1]:
            k = shop.upgrading[0]
            shop.kind[k] += 1
            shop.upgrading = None
            shop.rates = None
            shop.purchases.append((shop.t, "kind %d reaches level %d" % (k, shop.kind[k]), 0))
        for p in procs:
            while p[1] <= shop.t:
                try:
                    p[1] += next(p[0])
                except StopIteration:
                    p[1] = math.inf
        if first_affordable is None and shop.coins >= cheapest_price(shop):
            first_affordable = shop.t
        if shop.t >= next_decision:
            while player.act():
                if first_purchase is None:
                    first_purchase = shop.purchases[0]
            next_decision = shop.t + 1.0
            if milestones is not None:
                milestones.observe(shop, shop.t)
            if series is not None and shop.t >= next_sample:
                series.append({"t": shop.t, "coins": shop.coins, "earned": shop.earned, "income": shop.avg_coin(),
                               "rate": shop.income()})
                next_sample = shop.t + max(5.0, 0.02 * shop.t)
        if checkpoints and shop.t >= checkpoints[0]:
            samples.append(snapshot(shop))
            checkpoints.pop(0)
    return shop, log, samples, first_purchase, first_affordable


def cheapest_price(s):
    b = s.b
    prices = [b.pow_curve(b.treasury, s.treasury_level + 1), b.pow_curve(b.courier, s.courier_level + 1),
              b.security_price(s.security_level + 1)]
    prices += [b.pow_curve(b.counters[i]["coin"], s.counter[i] + 1) for i in range(COUNTERS) if s.counter[i] > 0]
    closed = [i for i in range(COUNTERS) if s.counter[i] == 0]
    if closed:
        prices.append(b.counters[closed[0]]["unlock"])
    if s.upgrading is None:
        prices += [b.kinds[k]["coin"][s.kind[k] + 1] for k in range(KINDS) if 0 <= s.kind[k] < 5]
    return min(prices)


def band_table(bal):
    """Within a band the curve grows by a fixed step; the price grows by a fixed factor."""
    rows = []
    for start, end in ((1, 24), (25, 49), (50, 74), (100, 124), (150, 199), (200, 249), (300, 349), (400, 449),
                       (550, 599)):
        grow = lambda lv: bal.growth(lv + 1, 60) / bal.growth(lv, 60) - 1
        rows.append((start, end, grow(start), grow(end - 1)))
    counter = 2 ** (1 / bal.counters[0]["coin"][1]) - 1
    chain = 2 ** (1 / bal.treasury[1]) - 1
    return rows, counter, chain


def snapshot(s):
    return {"t": s.t, "income": s.income(), "sales": s.sales_rate(), "avg": s.avg_coin(), "coins": s.coins,
            "earned": s.earned, "counters": list(s.counter), "kinds": list(s.kind), "treasury": s.treasury_level,
            "courier": s.courier_level, "security": s.security_level, "shop": s.shop_level, "served": s.served,
            "work_levels": s.work_levels}


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--hours", type=float, default=8)
    ap.add_argument("--data", default=DEFAULT_DATA)
    ap.add_argument("--all", action="store_true", help="also list every purchase and finished kind upgrade")
    ap.add_argument("--milestones", help="write the moments milestones are reached, as JSON lines")
    ap.add_argument("--series", help="write samples of coins and income, as JSON lines")
    args = ap.parse_args()
    bal = Balance(args.data)
    marks = MilestoneLog() if args.milestones else None
    series = [] if args.series else None
    shop, log, samples, first, affordable = simulate(bal, args.hours, milestones=marks, series=series)
    if marks is not None:
        with open(args.milestones, "w", encoding="utf-8") as f:
            for name, t in sorted(marks.reached.items(), key=lambda kv: kv[1]):
                f.write(json.dumps({"milestone": name, "t": t, "seed": "model"}) + "\n")
            f.write(json.dumps({"milestone": "run_end", "t": shop.t, "seed": "model"}) + "\n")
    if series is not None:
        with open(args.series, "w", encoding="utf-8") as f:
            for row in series:
                f.write(json.dumps(row) + "\n")

    print("Pelvora pacing, passive player, %g hours (scene assumptions: %s)" %
          (args.hours, ", ".join("%s=%g" % kv for kv in SCENE.items())))
    print()
    if affordable is not None:
        print("%8s  first purchase affordable" % duration(affordable))
    if first:
        print("%8s  first purchase: %s for %s coins" % (duration(first[0]), first[1], short(first[2])))
    for t, what in log:
        print("%8s  %s" % (duration(t), what))
    if args.all:
        print()
        for t, name, price in shop.purchases:
            print("%8s  %s%s" % (duration(t), name, " for %s" % short(price) if price else ""))
    print()
    print("%8s  %10s %10s %10s %9s  %-23s %-18s %5s %5s %4s %4s" %
          ("time", "income/s", "sales/s", "avgCoin", "offline%", "counter levels", "kind levels",
           "treas", "cour", "sec", "shop"))
    for s in samples:
        offline_share = 100 * s["avg"] / bal.offline / s["income"] if s["income"] > 0 else 0
        print("%8s  %10s %10s %10s %8.0f%%  %-23s %-18s %5d %5d %4d %4d" %
              (duration(s["t"]), short(s["income"]), short(s["sales"]), short(s["avg"]), offline_share,
               ",".join(map(str, s["counters"])), ",".join(map(str, s["kinds"])), s["treasury"], s["courier"],
               s["security"], s["shop"]))
    print()
    last = samples[-1] if samples else snapshot(shop)
    print("after %s: %s coins earned, %s guests served, %d counter levels bought, level-up rewards %s" %
          (duration(last["t"]), short(shop.earned), short(shop.served), shop.work_levels, short(shop.levelup_coins)))
    rows, counter, chain = band_table(bal)
    print("growth per level inside a band (profit and capacity curve, first and last step) against the price:")
    print("  " + ", ".join("%d-%d %+.1f%%..%+.1f%%" % (a, z, 100 * g0, 100 * g1) for a, z, g0, g1 in rows))
    print("  counter price %+.1f%%, treasury and courier price %+.1f%% per level" % (100 * counter, 100 * chain))
    print("kind upgrade durations: " + ", ".join("level %d %s" % (k, duration(m * 60))
                                                 for k, m in enumerate(bal.upgrade_minutes) if k > 0))


if __name__ == "__main__":
    sys.exit(main())
